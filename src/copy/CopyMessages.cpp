/*
 * Turns errno values and exception texts into lower-case clauses without a full stop, so that each
 * can stand as a song's reason after the colon of a report line.
 */
#include "copy/CopyMessages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace copy {

std::string notCopiedReport(const std::vector<SongLine>& songs, size_t maxLines)
{
    const std::string cr = "\r";
    // The heading counts the whole list, not just the lines shown; an empty list gives "0 songs
    // were not copied:".
    return std::to_string(songs.size()) + (songs.size() == 1 ? " song was" : " songs were") + " not copied:" + cr +
           cr + songLinesText(songs, maxLines);
}

std::string songLinesText(const std::vector<SongLine>& songs, size_t maxLines)
{
    const std::string cr = "\r";
    std::string text;
    const size_t shown = std::min(songs.size(), maxLines);
    for (size_t i = 0; i < shown; ++i)
        text += songs[i].artist + " - " + songs[i].song + ": " + songs[i].reason + cr;
    // With 23 songs and a limit of 20, twenty lines are followed by "... and 3 more."
    if (songs.size() > shown)
        text += "... and " + std::to_string(songs.size() - shown) + " more." + cr;
    return text;
}

std::string readFailure(int error)
{
    // strerror may reuse its buffer on a later call, so its text is copied at once.
    return "its file on the iPod could not be read (" + std::string(std::strerror(error)) + ")";
}

std::string writeFailure(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT: return "the destination drive is full";
    case EROFS: return "the destination drive is read-only";
    case EACCES:
    case EPERM: return "the destination folder may not be written to";
    default: return "it could not be written to the destination (" + std::string(std::strerror(error)) + ")";
    }
}

// `what` must not be null, since it is appended as a C string.
std::string internalFailure(const char* what)
{
    return std::string("an internal failure stopped its copy (") + what + ")";
}

} // namespace copy
