#pragma once

// The playlist read that every database load starts: the device's playlists from the database
// records that MainWindow::ReadPlayLists hands over, then the On-The-Go lists from the device's
// OTGPlaylistInfo and the saved OTGPlaylistInfo_ files (a phone's copied OTGPlaylistInfo only),
// into Module1::aPlaylists and Module1::numOfLists.
//
// The thread builds the table on its own and puts it in place when it is complete, so readers see
// either the last load's lists or this one's, never a half-built table. A newer load or a reset
// of the main window makes a running read stale: it stops at its next yield and puts nothing in
// place.

#include "device/PlaylistReader.h"

#include "platform/files/FolderItemRef.h"
#include "platform/runtime/Thread.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ReadPlaylistsThread : public platform::Thread {
public:
    // `records`: the database image from its second playlist record on. `iTunesFolder`: the
    // device's iPod_Control/iTunes folder, or the temporary folder holding a phone's copies
    // (`isPhone`); nil when neither was there.
    ReadPlaylistsThread(std::shared_ptr<const std::string> records, platform::FolderItemRef iTunesFolder, bool isPhone);

    void Event_Run() override;
    // Reads one On-The-Go file as list `cursor` - 2 and advances the cursor when it adds one.
    // True when the file exists, also when it holds no list.
    bool ReadOTG(const platform::FolderItemRef& file, int& cursor, const std::string& suffix);

    // The largest song count among the lists read so far.
    int32_t maxNumEntries = 0;

    // Counts loads and resets; a thread whose count is no longer the current one is stale.
    static uint64_t currentGeneration();
    static void startNewGeneration();

private:
    bool isStale() const;

    std::shared_ptr<const std::string> m_records;
    platform::FolderItemRef m_folder;
    bool m_isPhone = false;
    uint64_t m_generation = 0;
    std::vector<device::PlaylistEntries> m_lists;
};
