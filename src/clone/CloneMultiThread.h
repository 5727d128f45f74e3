#pragma once

// The clone run: every playlist chosen in the playlist drawer is made again in the music
// library (the library's playlist of that name deleted and created anew), its songs linked to
// the tracks the library holds and copied into the day's folder and added when it lacks them.
// Start it as any thread: std::make_shared<CloneMultiThread>()->Run(). A run that finds another
// library job under way says so and does nothing.

#include "platform/core/Ref.h"
#include "itunes/NotAddedReport.h"

#include "platform/files/FolderItemRef.h"
#include "platform/files/SafeCopy.h"
#include "platform/runtime/Thread.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class AppleScriptMBS;
}
struct ScriptLog;

class CloneMultiThread : public platform::Thread {
public:
    void Event_Run() override;
    void iTunesFrozen();

    // True while a clone run is under way.
    static bool isRunActive();

protected:
    // The reference of the library track that holds song-table row `i`, or "" when none does.
    std::string isSongAlreadyIniTunesClone(int32_t i);
    platform::FolderItemRef CreateiTunesFolders(const platform::FolderItemRef& root, int32_t unused);

private:
    struct Slot {
        platform::AppleScriptMBS& runner;
        const std::string& playlistName;
        int32_t drawerRow;
        int32_t slot;
        const platform::FolderItemRef& root;
        const platform::OpenFolderRef& deviceRoot; // the mounted iPod's volume, opened once
        ScriptLog& log;
        int32_t songTotal;
    };
    enum class SlotEnd { Done, Frozen };
    struct SongRow;
    void runSteps();
    // The playlists chosen in the drawer, as drawer row and song count; their songs are added to
    // `songTotal`.
    std::vector<std::pair<int32_t, int32_t>> choosePlaylists(int32_t& songTotal);
    // Deletes the library's playlist of that name and makes it anew, then clones its songs one
    // slot after the other; `slotsDone` counts those done while the device was there. False when
    // the run has ended here: the library stopped answering or could not read its file.
    bool clonePlaylist(int32_t drawerRow, int32_t count, const platform::FolderItemRef& root,
                       const platform::OpenFolderRef& deviceRoot, ScriptLog& log, int32_t songTotal,
                       int32_t& slotsDone);
    // One song of a playlist; advances m_done for a song it links or adds.
    SlotEnd cloneSong(const Slot& slot);
    SlotEnd linkSong(const Slot& slot, const std::string& reference, const SongRow& song);
    // The song's file put into the day's folder, from a phone or from a mounted device: nothing
    // when `fileToAdd` is ready to be added, else how the slot ends.
    std::optional<SlotEnd> fetchFromPhone(const Slot& slot, int32_t row, const SongRow& song,
                                          platform::FolderItemRef& fileToAdd);
    std::optional<SlotEnd> copyFromDevice(const Slot& slot, int32_t row, const SongRow& song,
                                          platform::FolderItemRef& fileToAdd);
    SlotEnd addSongFile(const Slot& slot, const platform::FolderItemRef& fileToAdd, const SongRow& song);
    SlotEnd notPlaced(const SongRow& song, const std::string& reason);
    void slotStatus(const std::string& playlistName, const std::string& action, int32_t number, int32_t total);
    // True once the device's song and playlist tables are no longer those the run began with: a
    // device that leaves takes them with it (and a new load replaces them), and the run then
    // stops as on a cancel.
    bool tablesGone() const;

    int32_t m_done = 0;
    // Set once a song file was written into the library's folder in this run, which then ends by
    // flushing that drive.
    bool m_wroteFiles = false;
    uint64_t m_tables = 0;
    // The songs not placed, said once at the run's end.
    itunes::NotAddedSongs m_notAdded;
};
