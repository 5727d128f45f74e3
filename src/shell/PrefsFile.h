#pragma once

// The two layouts of the preferences file, as bytes: "Melodrift v4 Prefs", which the program
// reads and writes, and the older "Melodrift v2 Prefs", which it only reads. Both are big-endian
// runs of fields with no header or checksum, so a reader can only tell a damaged or foreign file
// by what the fields hold: a length that runs past the end, a Boolean byte other than 0 or 1, a
// width text that is not widths. The parsers check all of that before anything is applied, so a
// bad file changes no setting at all.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The location fields hold this when no location is kept.
inline constexpr std::string_view kNoLocation = "nil";

struct PrefsV4 {
    std::string version;
    int16_t left = 0, top = 0, width = 0, height = 0;
    bool copyOverOrig = false;
    bool autoCheckVersion = true;
    int16_t columnCount = 0;
    std::string columnWidths;
    std::string columnFlags; // "T" or "F" per column, column 0 first
    bool isComposerFiltered = false;
    int16_t playListSide = 2;
    bool disableRowShading = false;
    bool changeCharsForPC = true;
    int16_t renameSongsWhenCopied = 2;
    bool onlyIfNewerModDate = false;
    bool disableFreeSpaceCheck = false;
    bool preserveRatings = true;
    std::string quicktimeLocation{kNoLocation}; // an alias record, or "nil"
    bool overwriteTags = true;
    int16_t copyDestFolderType = 2;
    std::string libraryLocation{kNoLocation};
    // The two groups that later versions appended; a file may end before either, and a group
    // that is not there keeps the values below.
    bool dontShowAdd = false;
    bool dontShowClone = false;
    bool enableSupport = true;
    bool dontShowWarning = false;
    enum class Group { Required, Dialogs, Phone };
    bool hasDialogs = true;
    bool hasPhone = true;
    bool has(Group group) const
    {
        return group == Group::Required || (group == Group::Dialogs ? hasDialogs : hasPhone);
    }
};

// The older layout: only the fields that the program still uses; every optional group is
// there only when the file had not ended before it.
struct PrefsV2 {
    int16_t left = 0, top = 0, width = 0, height = 0;
    // The three folder-layout flags in file order; each True sets the layout 2, 3 and 1.
    bool layoutFlag2 = false;
    std::optional<bool> copyOverOrig;             // in every file
    std::optional<bool> autoCheckVersion;         // in every file
    std::optional<bool> isComposerFiltered;       // group A
    std::optional<bool> layoutFlag3;              // group A
    std::optional<int16_t> playListSide;          // group B
    std::optional<bool> disableRowShading;        // group B
    std::optional<bool> changeCharsForPC;         // group C
    std::optional<int16_t> renameSongsWhenCopied; // group D
    std::optional<bool> layoutFlag1;              // group E
    std::optional<bool> onlyIfNewerModDate;       // group F
    std::optional<bool> disableFreeSpaceCheck;    // group F
    std::optional<bool> preserveRatings;          // group H
    std::optional<std::string> quicktimePath;     // group I: a path, or "nil"
    std::optional<bool> overwriteTags;            // group I
};

// A parse either gives the fields or says, for people, what is wrong with the bytes.
template<class T>
struct PrefsParse {
    std::optional<T> prefs;
    std::string problem;
};

// `columns` is the number of song-list columns: a flag text longer than that is damage.
PrefsParse<PrefsV4> parsePrefsV4(std::string_view bytes, int columns);
PrefsParse<PrefsV2> parsePrefsV2(std::string_view bytes);

// The whole current file. Both optional groups are always written, whatever `hasDialogs` and
// `hasPhone` say. A location longer than the field allows is written as "nil".
std::string serializePrefsV4(const PrefsV4& prefs);

} // namespace shell
