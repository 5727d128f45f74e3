/*
 * Turns the results of opening and copying a song's file into reason texts, and gathers the songs
 * that were not added into one message. A run records songs with their reasons and, if the device
 * goes away, how many were left; the text is then built from both records and shown in a message
 * box.
 */
#include "itunes/NotAddedReport.h"

#include "platform/ui/MsgBox.h"

#include <algorithm>

namespace itunes {

std::string sourceFailure(const platform::SourceResult& opened)
{
    switch (opened.outcome) {
    case platform::SourceOutcome::Missing: return copy::kReasonSourceMissing;
    case platform::SourceOutcome::Outside: return copy::kReasonSourceOutside;
    case platform::SourceOutcome::NotAFile: return copy::kReasonSourceNotAFile;
    // Opened shares the path of Unreadable and would also come out as a read failure, so the
    // outcome has to be checked before this is called.
    case platform::SourceOutcome::Opened:
    case platform::SourceOutcome::Unreadable: break;
    }
    return copy::readFailure(opened.error);
}

std::string copyFailure(const platform::CopyResult& copied)
{
    switch (copied.status) {
    case platform::CopyStatus::SourceShort: return copy::kReasonSourceShort;
    case platform::CopyStatus::ReadFailed: return copy::readFailure(copied.error);
    case platform::CopyStatus::NameRefused: return copy::kReasonNameTooLong;
    case platform::CopyStatus::WriteFailed: return copy::writeFailure(copied.error);
    case platform::CopyStatus::TargetTaken: return copy::kReasonNoFreeName;
    // Neither status has a reason of its own; both end in the general copy failure text.
    case platform::CopyStatus::Copied:
    case platform::CopyStatus::Cancelled: break;
    }
    return copy::kReasonCopyFailed;
}

std::string refusal(int32_t error)
{
    return std::string(kReasonRefused) + " (error " + std::to_string(error) + ")";
}

void NotAddedSongs::add(const std::string& artist, const std::string& song, const std::string& reason)
{
    m_songs.push_back({artist, song, reason});
}

void NotAddedSongs::deviceLeft(int32_t songsLeft, int32_t songTotal)
{
    // The first report stands: a later call changes neither number. A negative m_left means that
    // no disconnection was recorded.
    if (m_left >= 0)
        return;
    // Clamping to 0 keeps a negative count from reading as "not disconnected".
    m_left = std::max(songsLeft, 0);
    m_total = songTotal;
}

std::string NotAddedSongs::text(size_t maxLines) const
{
    const std::string cr = "\r";
    std::string text;
    if (m_left >= 0) {
        // The wording follows the total, not the number left: 3 left of 10 gives "3 of the 10
        // songs were".
        text += "The device was disconnected before the run was over: " + std::to_string(m_left) + " of the " +
                std::to_string(m_total) + (m_total == 1 ? " song was" : " songs were") + " not added to iTunes." + cr;
        // The blank line is needed only when a song list follows.
        if (!m_songs.empty())
            text += cr;
    }
    if (m_songs.empty())
        return text;
    // With nothing added the heading gives no count; otherwise it counts the recorded songs,
    // whatever maxLines is.
    if (m_added == 0)
        text += "No song could be added to iTunes:" + cr + cr;
    else
        text += std::to_string(m_songs.size()) + (m_songs.size() == 1 ? " song was" : " songs were") +
                " not added to iTunes:" + cr + cr;
    return text + copy::songLinesText(m_songs, maxLines);
}

void NotAddedSongs::show() const
{
    if (!empty())
        platform::MsgBox(text(), 48, kNotAddedTitle);
}

} // namespace itunes
