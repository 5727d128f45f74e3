#pragma once

// The copy engine's worker: one object per Copy, Backup or Add to iTunes command. Its run
// gathers the selected rows of the visible song list into the copy list, then either hands the
// list to the add-to-iTunes run or asks for a destination folder, tests it and its free space,
// and copies every song under the folder layout and file name of the preferences.
//
// One run at a time: startRun() refuses while another run is under way, and the run's mode (copy
// or add to iTunes) is fixed from Module1::needToAddToLibrary when it is started.

#include "platform/core/Ref.h"
#include "platform/core/Table.h"
#include "platform/files/FolderItemRef.h"
#include "platform/runtime/Thread.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class NewCopyThread : public platform::Thread {
public:
    using FolderItemRef = platform::FolderItemRef;

    // The copy list's columns.
    enum CopyListColumn : int {
        kLocationColumn = 0,
        kArtistColumn = 1,
        kAlbumColumn = 2,
        kComposerColumn = 3,
        kSongColumn = 4,
        kTrackColumn = 5,
        kIdNumberColumn = 6,
        kRatingColumn = 7,
        kLastPlayedColumn = 8,
        kPlayCountColumn = 9,
    };
    static constexpr int kCopyListColumns = 10;

    // `addToLibrary` fixes the run's mode for its whole life.
    explicit NewCopyThread(bool addToLibrary = false);
    ~NewCopyThread() override;

    // Creates a run in the mode Module1::needToAddToLibrary asks for and starts it, unless a run
    // is already under way; returns whether it started one.
    static bool startRun();
    // True from startRun() until the run has ended, whichever way it ends.
    static bool isRunActive();

    void Event_Run() override;

    FolderItemRef CreateEnclosingFolderStructure(const FolderItemRef& destination, int32_t row);
    std::string RenameFiles(const std::string& location, int32_t row);
    void FindSelectedSongs();
    void CheckCharacters();
    std::string RemovePeriod(const std::string& name);

    // The add-to-iTunes run and its helpers; defined with the iTunes library integration.
    void AddToItunesLibraryNew();
    void iTunesFrozen();

    void CopyFileShell(const FolderItemRef& source, const FolderItemRef& destination);

    bool addsToLibrary() const { return m_addToLibrary; }

    // The gathered songs: rows 0 to copyListPointer - 1 of aCopyList, ten columns as above.
    // Readers take the count from copyListPointer, never from the table's size.
    int32_t copyListPointer = 0;
    platform::Table<std::string> aCopyList;

    // What became of one song of the copy loop that was not copied, for the report at its end.
    struct NotCopied {
        int32_t row = 0;
        std::string reason;
    };
    // The songs of the last copy loop that were meant to be copied and were not (a cancel
    // excepted), in copy-list order.
    const std::vector<NotCopied>& notCopied() const { return m_notCopied; }

    // The copy loop over rows 0 to copyListPointer - 1 into `destination`, as the run does it
    // once the folder is chosen and tested; the progress window must be shown. Public for the
    // benchmark, which measures the loop without the dialogs around it.
    void copySongs(const FolderItemRef& destination);

protected:
    bool isSongAlreadyIniTunes(int32_t row);
    FolderItemRef CreateiTunesFolders(const FolderItemRef& folder, int32_t unused);

private:
    void runSteps();
    void copyOneSong(const FolderItemRef& destination, int32_t row);
    FolderItemRef sourceOnDevice(const std::string& location) const;
    enum class FolderCheck { Inside, NotAFolder, Outside };
    // Whether `folder` is an existing folder inside (or equal to) `destination`, resolving links.
    FolderCheck checkFolder(const FolderItemRef& destination, const FolderItemRef& folder);
    bool askAboutMissingSource(int32_t row, bool notValid);
    void showProgress(int32_t row);
    void reportNotCopied() const;
    void ensureCopyListRow(int32_t row);

    bool m_addToLibrary = false;
    std::vector<NotCopied> m_notCopied;
    // Paths written by this run, so that a second song with the same path gets a name of its own.
    std::set<std::string> m_writtenPaths;
    // Folders of this run already found to be folders inside the destination.
    std::set<std::string> m_foldersInside;
    // The root of the mounted device the songs come from, found once per copy loop.
    FolderItemRef m_deviceRoot;
    // When the overall bar last moved (platform::Microseconds).
    double m_barUpdatedAt = 0;
};
