#pragma once

// File copies that cannot be led astray and never stall the window.
//
// Every item is reached through the open handle of its folder, never by a path looked up again
// later: a folder of the destination that is swapped for a link while a run goes, a link planted
// where a song's file should go, or a link on a device pointing at the user's own files cannot
// redirect a read or a write. The bytes are moved by one worker OS thread while the calling
// cooperative thread waits, so the event loop keeps running during a copy from a slow device,
// and a cancel takes effect within one 1 MiB chunk. The look-ups below (opening a source or a
// folder, an item's status, a folder's names) made from a cooperative thread run on another
// worker while that thread waits the same way: on a device that serves one request at a time
// they wait behind the copy's reads, and the window must not wait with them.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// An open folder. Owns its file descriptor.
class OpenFolder {
public:
    OpenFolder(int fd, std::string path, uint64_t device, uint64_t inode);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    int fd() const { return m_fd; }
    // The path the folder had when it was opened; for messages and for the FolderItem world.
    const std::string& path() const { return m_path; }
    // The folder's identity on its device, the same under every spelling of its name.
    uint64_t device() const { return m_device; }
    uint64_t inode() const { return m_inode; }

private:
    int m_fd;
    std::string m_path;
    uint64_t m_device;
    uint64_t m_inode;
};
using OpenFolderRef = std::shared_ptr<const OpenFolder>;

enum class FolderOutcome {
    Opened,
    NotAFolder, // a file, a link or anything else stands under the folder's name
    Failed,     // the system refused (see `error`)
};
struct FolderResult {
    OpenFolderRef folder;
    FolderOutcome outcome = FolderOutcome::Failed;
    int error = 0; // errno
};

// Opens the folder at `absolutePath`, following links: it is the folder the user chose.
FolderResult openFolder(const std::string& absolutePath);
// Opens the folder `name` (one path component) inside `parent`, creating it when it is missing
// and `create` is set. A link under that name is never followed.
FolderResult openSubfolder(const OpenFolderRef& parent, const std::string& name, bool create);

enum class ItemKind { Missing, File, Folder, Link, Other };
struct ItemStatus {
    ItemKind kind = ItemKind::Missing;
    // Whole seconds since 1970 of the item itself (for a link, the link's own time).
    int64_t modificationSeconds = 0;
    int error = 0; // errno when the look-up failed for another reason than a missing item
};
// What stands under `name` in `folder`, without following a link.
ItemStatus itemStatus(const OpenFolderRef& folder, const std::string& name);
// The names of everything in `folder` ("." and ".." left out); empty when it cannot be read.
std::vector<std::string> folderEntries(const OpenFolderRef& folder);

// How the file system under a folder compares names.
struct NameComparison {
    bool ignoresCase = false; // "Song" and "song" are one file
    bool normalises = false;  // a composed and a decomposed "é" are one file
};
// Finds out from the file system's type where it is one formatted for another system (FAT,
// exFAT, NTFS, HFS+), else by making a probe file in `folder` and looking it up under other
// spellings. A folder that cannot be written into compares exactly, as far as anyone can tell.
NameComparison probeNameComparison(const OpenFolderRef& folder);
// The text under which two names are one file for a file system that compares as `how` says.
std::string nameKey(const std::string& name, NameComparison how);

// An open source file. Owns its file descriptor.
class SourceFile {
public:
    SourceFile(int fd, int64_t length, int64_t modificationSeconds);
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    int fd() const { return m_fd; }
    // Length and time (whole seconds since 1970) when it was opened.
    int64_t length() const { return m_length; }
    int64_t modificationSeconds() const { return m_modificationSeconds; }
    // The file itself, whatever path led to it: two paths that reach one file (the same song
    // listed twice, a link, another letter case on a drive that ignores case) give the same pair.
    uint64_t device() const { return m_device; }
    uint64_t inode() const { return m_inode; }

private:
    int m_fd;
    int64_t m_length;
    int64_t m_modificationSeconds;
    uint64_t m_device = 0;
    uint64_t m_inode = 0;
};
using SourceFileRef = std::shared_ptr<const SourceFile>;

enum class SourceOutcome {
    Opened,
    Missing,
    Outside,    // a link on the way leads out of the folder it must stay in
    NotAFile,   // a folder, a FIFO, a device: nothing that can be copied as a song
    Unreadable, // the system refused (see `error`)
};
struct SourceResult {
    SourceFileRef file;
    SourceOutcome outcome = SourceOutcome::Unreadable;
    int error = 0;
};
// Opens `relativePath` ("/"-separated) inside the folder `rootPath`, following links only while
// they stay inside it. Opening never blocks (a FIFO is refused, not waited on).
SourceResult openSourceBeneath(const std::string& rootPath, const std::string& relativePath);
// The same inside a root opened once, for a caller that opens many files below it.
SourceResult openSourceBeneath(const OpenFolderRef& root, const std::string& relativePath);
// Opens the file at `absolutePath`, following links. Opening never blocks either.
SourceResult openSource(const std::string& absolutePath);

enum class CopyStatus {
    Copied,
    Cancelled,
    SourceShort, // the source gave fewer bytes than its length (or more: it changed)
    ReadFailed,
    WriteFailed, // writing, flushing or creating the copy failed (see `error`: ENOSPC, EROFS …)
    NameRefused, // the file system refused the final name (see `error`, e.g. ENAMETOOLONG)
    TargetTaken, // with KeepExisting: something appeared under the name meanwhile
};
struct CopyResult {
    CopyStatus status = CopyStatus::WriteFailed;
    int error = 0;
    int64_t bytesCopied = 0;
};

enum class MoveRule {
    Replace,      // the copy replaces whatever file or link stands under the name
    KeepExisting, // the copy never replaces anything; it is dropped when the name is taken
};

struct CopyRequest {
    SourceFileRef source;
    OpenFolderRef folder;
    std::string name;
    MoveRule rule = MoveRule::Replace;
    // Flush the copy to the disk before it takes the name, so that a power cut right after
    // cannot leave a short file where a whole one was.
    bool flushBeforeMove = false;
    // Once the copy has its name, have its bytes start on their way to the disk, on an OS thread
    // of its own: a run of many copies that flushes the drive at its end then finds little left
    // to write, and the copies after it do not wait for the disk meanwhile.
    bool startWriteback = false;
};

// Writes the source into a fresh hidden file in the folder and, once every byte is there, gives
// it the name by one rename (with KeepExisting, where the file system can, into a file without
// any name, which one link names: nothing half-written is ever seen, even after a crash). A
// failed or cancelled copy leaves nothing behind and what stood under the name untouched.
//
// The calling thread waits while yielding (inside a cooperative thread other threads, timers and
// events run; on the main thread the event loop runs). `onProgress`, when given, is called on the
// calling thread with the bytes copied so far after each chunk, and every 20 ms or so while a
// slow chunk is read; returning false cancels the copy before its next chunk.
CopyResult copyFile(const CopyRequest& request, const std::function<bool(int64_t copied)>& onProgress = {});

// The same copy, started on the worker without waiting for it: a caller with many small files
// plans the next while the worker copies the last. Jobs run one after the other, in the order
// they were started.
class CopyJob;
using CopyJobRef = std::shared_ptr<CopyJob>;
class CopyJob {
public:
    static CopyJobRef start(const CopyRequest& request);
    bool finished() const;
    // Stops the copy at its next chunk; what stood under the name stays.
    void cancel();
    // Stops the copy and takes back what it did: a copy still under way never takes its name,
    // and one that has taken it is deleted again (the file it wrote, not one put there since).
    // Never waits; wait() gives Cancelled afterwards.
    void discard();
    // Waits as copyFile does (with `onProgress` likewise) and gives the result.
    CopyResult wait(const std::function<bool(int64_t copied)>& onProgress = {});

    struct State;

private:
    CopyJob();
    std::shared_ptr<State> m_state;
};

// Writes everything that is still in the page cache for the file system holding `folder` to the
// disk (syncfs), on the worker, waiting as copyFile does. Returns 0 or the errno.
int flushFileSystem(const OpenFolderRef& folder);

} // namespace platform
