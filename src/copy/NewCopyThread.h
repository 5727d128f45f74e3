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
#include "platform/files/SafeCopy.h"
#include "platform/files/Volumes.h"
#include "platform/runtime/Thread.h"

#include <cstdint>
#include <deque>
#include <map>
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
    // is already under way; returns whether it started one. `wholeFileLimitMiB` is the run's
    // wholeFileLimitMiB.
    static bool startRun(int32_t wholeFileLimitMiB = 10);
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

    // Songs up to this many MiB are copied with the per-file bar hidden, while the next ones are
    // made ready; larger ones, one at a time, move the bar.
    int32_t wholeFileLimitMiB = 10;

    // The gathered songs: rows 0 to copyListPointer - 1 of aCopyList, ten columns as above.
    // Readers take the count from copyListPointer, never from the table's size.
    int32_t copyListPointer = 0;
    platform::Table<std::string> aCopyList;

    // What became of one song of the copy loop that was not copied, for the report at its end.
    struct NotCopied {
        int32_t row = 0;
        std::string reason;
    };
    // The songs of the last copy loop that were meant to be copied and were not, those a cancel
    // or the device leaving stopped among them, in copy-list order.
    const std::vector<NotCopied>& notCopied() const { return m_notCopied; }

    // The copy loop over rows 0 to copyListPointer - 1 into `destination`, as the run does it
    // once the folder is chosen and tested; the progress window must be shown. Public for the
    // benchmark, which measures the loop without the dialogs around it.
    void copySongs(const FolderItemRef& destination);

    // How long the last copy loop spent flushing the destination to its disk at its end.
    double flushSeconds() const { return m_flushSeconds; }

protected:
    bool isSongAlreadyIniTunes(int32_t row);
    FolderItemRef CreateiTunesFolders(const FolderItemRef& folder, int32_t unused);

private:
    // The add-to-iTunes run's state and its steps, defined with the run.
    class AddRun;

    void runSteps();
    void copyOneSong(int32_t row);
    // False, the song settled, when an earlier song of the run had the same source file.
    bool takeSource(int32_t row, const std::string& location, const platform::SourceFileRef& source);
    struct SongTarget;
    SongTarget findTarget(int32_t row, const std::string& location);
    std::string freeName(int32_t row, const platform::OpenFolderRef& folder, const std::string& location,
                         platform::ItemStatus& target);
    void copyFromDevice(int32_t row, const platform::SourceFileRef& source, const platform::OpenFolderRef& folder,
                        const std::string& name, bool targetExists);
    // The song's source on the mounted device; on failure the song is reported and asked about.
    platform::SourceFileRef openSongSource(int32_t row, const std::string& location);
    // Opens (making them when missing) the levels of the folder layout for `row` under `root`.
    // On failure `failedLevel` names the level that could not be opened.
    platform::FolderResult openSongFolder(const platform::OpenFolderRef& root, int32_t row, std::string& failedLevel);
    void copyFromPhone(int32_t row, const std::string& location, const platform::OpenFolderRef& folder,
                       const std::string& name);
    bool askAboutMissingSource(int32_t row, bool notValid);
    // True once the device the songs come from has left during this copy loop (its volume is
    // no longer mounted, or the phone went); asked after a failure, and then kept.
    bool deviceLeft();
    // The song is done with: copied, kept or not copied for a reason.
    void settle(int32_t row);
    void showProgress(int32_t row);
    void reportNotCopied() const;
    void addNotCopied(int32_t row, const std::string& reason);
    void takeResult(int32_t row, const platform::CopyResult& result);
    // Takes the results of the copies still under way, waiting until no more than `files` of
    // them, holding no more than `bytes`, are left.
    void collectCopies(size_t files, int64_t bytes);
    void ensureCopyListRow(int32_t row);

    // The names already given to songs of this run in one folder, compared as that folder's
    // file system compares them.
    struct FolderNames {
        platform::NameComparison comparison;
        std::set<std::string> given;
    };
    FolderNames& namesIn(const platform::OpenFolderRef& folder);

    bool m_addToLibrary = false;
    std::vector<NotCopied> m_notCopied;
    // By copy-list row: the song has an outcome. The rows without one when a cancel or the
    // device leaving ends the loop are reported as stopped by it.
    std::vector<bool> m_settled;
    bool m_deviceLeft = false;
    std::map<std::pair<uint64_t, uint64_t>, FolderNames> m_folderNames;
    // The source files this copy loop has taken on: the device and inode of a mounted device's
    // file, the path of a phone's.
    std::set<std::string> m_sourcesTaken;
    // The chosen folder, opened once per copy loop; every song's folder is opened from it.
    platform::OpenFolderRef m_destination;
    // Small songs are copied while the next ones are prepared: the copies under way, oldest first.
    struct CopyUnderWay {
        int32_t row;
        int64_t bytes;
        platform::CopyJobRef job;
    };
    std::deque<CopyUnderWay> m_underWay;
    int64_t m_bytesUnderWay = 0;
    // The rows copied by this loop, for the report should the final flush fail.
    std::vector<int32_t> m_copiedRows;
    // The root of the mounted device the songs come from, found once per copy loop, and the mount
    // it was found on: a song is read only while that same mount is there.
    FolderItemRef m_deviceRoot;
    platform::MountedVolume m_deviceMount;
    // Whether the run copies from a phone, decided when it starts: a phone that leaves mid-run
    // fails the songs left, rather than sending them to look for a volume that was never there.
    bool m_fromPhone = false;
    // When the overall bar last moved (platform::Microseconds).
    double m_barUpdatedAt = 0;
    double m_flushSeconds = 0;
};
