#pragma once

// What an add or clone run could not put into the library, said once at the run's end in one
// window: every song that was meant to be added and was not, with its reason, and, when the
// device left before the run was over, how many songs it took with it.

#include "copy/CopyMessages.h"
#include "platform/files/SafeCopy.h"

#include <cstdint>
#include <string>
#include <vector>

namespace itunes {

inline constexpr const char* kNotAddedTitle = "Songs Not Added";

// Why one song was not added, beyond the copy's own reasons (copy/CopyMessages.h).
inline constexpr const char* kReasonNotFetched = "its file could not be fetched from the device";
inline constexpr const char* kReasonRefused = "iTunes did not take its file";
inline constexpr const char* kReasonNotLinked = "iTunes did not put its track into the playlist";

// The reason for a source that did not open.
std::string sourceFailure(const platform::SourceResult& opened);
// The reason for a copy that did not complete (any status but Copied and Cancelled).
std::string copyFailure(const platform::CopyResult& copied);
// The reason for an add-song script that failed with `error`.
std::string refusal(int32_t error);

class NotAddedSongs {
public:
    void add(const std::string& artist, const std::string& song, const std::string& reason);
    // One more song is in the library: added now, or found there already.
    void added() { ++m_added; }
    // The device left with `songsLeft` of the run's `songTotal` songs not yet handled. Said
    // once, however often it is noticed.
    void deviceLeft(int32_t songsLeft, int32_t songTotal);

    bool empty() const { return m_songs.empty() && m_left < 0; }
    // The window's text; empty when there is nothing to say. It opens by saying that no song could
    // be added when no song of the run is in the library. At most `maxLines` songs are
    // named, then how many more there are. Lines end with a carriage return.
    std::string text(size_t maxLines = 20) const;
    // Shows the text in one message box, when there is anything to say.
    void show() const;

private:
    std::vector<copy::SongLine> m_songs;
    int32_t m_added = 0;
    int32_t m_left = -1;
    int32_t m_total = 0;
};

} // namespace itunes
