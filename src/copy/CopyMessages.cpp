#include "copy/CopyMessages.h"

#include <algorithm>

namespace CopyMessages {

std::string notCopiedReport(const std::vector<SongLine>& songs, size_t maxLines)
{
    const std::string cr = "\r";
    std::string text = std::to_string(songs.size()) + (songs.size() == 1 ? " song was" : " songs were") +
                       " not copied:" + cr + cr;
    const size_t shown = std::min(songs.size(), maxLines);
    for (size_t i = 0; i < shown; ++i)
        text += songs[i].artist + " - " + songs[i].song + ": " + songs[i].reason + cr;
    if (songs.size() > shown)
        text += "... and " + std::to_string(songs.size() - shown) + " more." + cr;
    return text;
}

} // namespace CopyMessages
