#pragma once

// The texts the copy engine shows that are built from parts: the wrapper of a caught run-time
// failure, and the report of the songs a copy run could not copy.

#include <string>
#include <vector>

namespace copy {

inline constexpr const char* kManualModePrefix = "iPod must be in Manual Mode. Please follow instructions in Read Me (";

inline constexpr const char* kBusy =
    "Songs are being copied right now. Please wait until that has finished, or cancel it, before you "
    "start another copy.";

inline constexpr const char* kNotCopiedTitle = "Songs Not Copied";

// Why one song was not copied.
inline constexpr const char* kReasonSourceNotValid = "its path on the iPod is not valid";
inline constexpr const char* kReasonSourceMissing = "its file is missing on the iPod";
inline constexpr const char* kReasonSourceOutside = "its path on the iPod is a link that leads off the iPod";
inline constexpr const char* kReasonSourceNotAFile = "what stands at its path on the iPod is not a song file";
inline constexpr const char* kReasonDeviceGone = "the iPod was no longer connected";
inline constexpr const char* kReasonSourceShort = "its file on the iPod ended before its full length was read";
inline constexpr const char* kReasonNoFolder = "its folder could not be created";
inline constexpr const char* kReasonLinkedFolder =
    "a link stands where its folder should be, and links are not followed";
inline constexpr const char* kReasonNameTooLong = "the destination drive refused its name, even cut short";
inline constexpr const char* kReasonNoFreeName = "no free numbered name was left for it";
inline constexpr const char* kReasonNotFlushed = "it could not be written to the destination drive to the end";
inline constexpr const char* kReasonCopyFailed = "the copy failed (the file could not be read, or the disk is full)";
inline constexpr const char* kReasonTargetIsLink =
    "a link stands at its name in the destination folder, and nothing is written through a link";
inline constexpr const char* kReasonCancelled = "the copy was cancelled before it";
// Heads the report of a run the device left.
inline constexpr const char* kDeviceGone = "The iPod was disconnected, so the copy stopped.";

// Why a read of the device or a write to the destination failed, for an errno value.
std::string readFailure(int error);
std::string writeFailure(int error);
// A run-time failure inside one song's copy.
std::string internalFailure(const char* what);

struct SongLine {
    std::string artist;
    std::string song;
    std::string reason;
};

// "3 songs were not copied:" followed by one line per song ("Artist - Song: reason"), at most
// `maxLines` of them and then how many more there are; lines end with a carriage return.
std::string notCopiedReport(const std::vector<SongLine>& songs, size_t maxLines = 20);
// Just the lines: "Artist - Song: reason" for at most `maxLines` songs, then how many more.
std::string songLinesText(const std::vector<SongLine>& songs, size_t maxLines);

} // namespace copy
