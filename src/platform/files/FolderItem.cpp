#include "platform/files/FolderItem.h"

#include "platform/files/BinaryStream.h"
#include "platform/files/DesktopApplications.h"
#include "platform/files/FilesInternal.h"
#include "platform/files/Seams.h"
#include "platform/files/TextInputStream.h"
#include "platform/files/TextOutputStream.h"
#include "platform/files/Volumes.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace platform {

using namespace files;

namespace {

constexpr const char* kTypeAttribute = "user.mac.type";
constexpr const char* kCreatorAttribute = "user.mac.creator";

// readdir promises no order, so the names are sorted bytewise to make an index mean the same item
// from call to call. A folder that cannot be opened gives an empty list.
std::vector<std::string> readSortedEntries(const std::string& folder)
{
    std::vector<std::string> names = readAndCloseEntries(opendir(folder.c_str()));
    std::sort(names.begin(), names.end());
    return names;
}

// The program walks folders as "for i = 1 to Count: Item(i)", which would read and sort the
// folder once per item. The last few listings are kept while the folder is unchanged: while
// nothing went through this layer that adds or removes items (the generation) and the folder's
// own times and identity are what they were (changes made by other programs).
uint64_t g_folderGeneration = 0;

// The names in one folder, together with what must still match for them to be used again. An
// unused slot has an empty path, which stat rejects before the slots are searched.
struct Listing {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    uint64_t generation = 0;
    std::vector<std::string> names;
};

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Guards the generation and the kept listings. It is not recursive, so code that holds it must not
// end a FolderChange or call entryCount or entryAt.
std::mutex g_listingLock;

// Call with g_listingLock held; the reference is valid while it is held.
const std::vector<std::string>& sortedEntries(const std::string& folder)
{
    static std::array<Listing, 4> listings;
    static size_t nextSlot = 0;
    static const std::vector<std::string> none;
    struct stat st;
    // A missing path or one that is not a folder gives the shared empty list and takes no slot.
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return none;
    for (Listing& listing : listings)
        if (listing.path == folder && listing.generation == g_folderGeneration && listing.device == st.st_dev &&
            listing.inode == st.st_ino && sameTime(listing.modified, st.st_mtim) && sameTime(listing.changed, st.st_ctim))
            return listing.names;
    // The slots are refilled in turn, so a fifth folder replaces the one that was filled first,
    // even if that one was used a moment ago.
    Listing& listing = listings[nextSlot];
    nextSlot = (nextSlot + 1) % listings.size();
    // The folder's times come from the stat made before the names are read. If another program
    // changes the folder in between, the next stat differs from the kept times and the folder is
    // read again.
    listing = Listing{folder, st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, g_folderGeneration, readSortedEntries(folder)};
    return listing.names;
}

size_t entryCount(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(g_listingLock);
    return sortedEntries(folder).size();
}

// Returns a copy of the name, since the list may be replaced once the lock is released. The index
// counts from 0; one past the end gives nothing, as can happen when the folder shrinks between
// Count and Item.
std::optional<std::string> entryAt(const std::string& folder, size_t index)
{
    std::lock_guard<std::mutex> guard(g_listingLock);
    const std::vector<std::string>& names = sortedEntries(folder);
    if (index >= names.size())
        return std::nullopt;
    return names[index];
}

// Marks, when the operation that holds it ends, that items may have been added, removed or
// renamed through this layer, so no kept listing is used again.
} // namespace

void files::noteFolderChange()
{
    std::lock_guard<std::mutex> guard(g_listingLock);
    ++g_folderGeneration;
}

namespace {

struct FolderChange {
    FolderChange() = default;
    FolderChange(const FolderChange&) = delete;
    FolderChange& operator=(const FolderChange&) = delete;
    ~FolderChange() { noteFolderChange(); }
};

// renameat2 with RENAME_NOREPLACE where the file system has it; elsewhere a check first, which
// leaves a short race but never replaces an item that was there when we looked.
int renameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL and ENOSYS mean the flag or the call is not supported here. Other failures, EEXIST
    // among them, are final answers and go back to the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat st;
    // lstat also finds a symbolic link whose target is missing, so such a link is not replaced
    // either.
    if (lstat(to.c_str(), &st) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Compares device and inode without following links, so a link and the file it points to count as
// different.
bool sameFile(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return lstat(a.c_str(), &sa) == 0 && lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// A hidden, unused name beside `target` for a copy under way.
std::string temporarySibling(const std::string& target)
{
    static std::mt19937_64 random{std::random_device{}()};
    // 16 hexadecimal digits and the closing NUL.
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    // The base name is cut to 200 bytes so that the whole stays within the usual limit of 255: 1 +
    // 200 + 6 + 16 = 223. Being in the target's folder, the later rename stays on one file system.
    return joinPath(parentPath(target), "." + baseName(target).substr(0, 200) + ".part-" + suffix);
}

// Copies the bytes of `in` to `out`; 0 or the errno of the failure.
int copyBytes(int in, int out)
{
    bool kernelCopy = true;
    std::vector<char> buffer;
    for (;;) {
        if (kernelCopy) {
            // With null offsets the call moves the file positions of both descriptors. If it gives
            // up partway, the loop below goes on from exactly there.
            const ssize_t n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n > 0)
                continue;
            if (n == 0)
                return 0;
            if (errno == EINTR)
                continue;
            // These codes mean that the kernel cannot copy between these two files; the rest goes
            // through a buffer. Other codes end the copy.
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
                return errno;
            kernelCopy = false;
            buffer.resize(1 << 20);
        }
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // write may take fewer bytes than offered, so the rest of the buffer is offered again.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += put;
        }
    }
}

} // namespace

// Returns nil for a path normalisedPath refuses. The item itself need not exist.
FolderItemRef FolderItem::fromPath(const std::string& absolutePath)
{
    std::optional<std::string> path = normalisedPath(absolutePath);
    if (!path)
        return nullptr;
    return makeRef<FolderItem>(std::move(*path));
}

FolderItem::FolderItem(std::string normalisedPath) : m_path(std::move(normalisedPath))
{
    // Assigning to Name renames the item on disk, and reading it works the name out from the
    // current path.
    Name.bind([this] { return nameValue(); }, [this](const std::string& name) { rename(name); });
    // The property's stored value is the fallback that macCode returns when the attribute cannot
    // be read.
    MacType.bind([this] { return macCode(kTypeAttribute, MacType.stored()); },
                 [this](const std::string& code) { setMacCode(kTypeAttribute, code); });
    MacCreator.bind([this] { return macCode(kCreatorAttribute, MacCreator.stored()); },
                    [this](const std::string& code) { setMacCode(kCreatorAttribute, code); });
}

FolderItem::~FolderItem() = default;

bool FolderItem::Exists() const
{
    struct stat st;
    if (lstat(m_path.c_str(), &st) == 0)
        return true;
    // The desktop's own video player stands for the movie player in the Applications folder.
    return isMoviePlayerStandIn(m_path) && desktopHasVideoPlayer();
}

bool FolderItem::Directory() const
{
    struct stat st;
    return stat(m_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FolderItem::isSymbolicLink() const
{
    struct stat st;
    return lstat(m_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Writes the bytes to a temporary sibling, flushes it to the disk and renames it over the path.
// Until the rename the old content stays in place, and a failure before it leaves that content
// untouched.
void FolderItem::replaceContents(const std::string& bytes)
{
    const FolderChange change;
    mode_t mode = 0644;
    struct stat existing;
    if (stat(m_path.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode)) {
            setLastError(AccessDenied);
            return;
        }
        // An existing file passes its permission bits on to the replacement; a new one gets 0644.
        mode = existing.st_mode & 0777;
    }
    const std::string part = temporarySibling(m_path);
    // O_EXCL refuses a name that is already taken, so no other file is overwritten. The file stays
    // private to its owner until the content is complete.
    const int out = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        setLastError(fileErrorFromErrno(errno));
        return;
    }
    int error = 0;
    for (size_t done = 0; done < bytes.size() && error == 0;) {
        const ssize_t n = ::write(out, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno != EINTR)
                error = errno;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    // The new content must be on the disk before the rename makes it the file's.
    if (error == 0 && fsync(out) != 0)
        error = errno;
    // fchmod sets the bits as given, where a mode passed to open would be reduced by the umask.
    if (error == 0)
        fchmod(out, mode);
    // The descriptor is closed after a failure as well, but the first error is the one reported.
    if (::close(out) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(part.c_str(), m_path.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlink(part.c_str());
    setLastError(fileErrorFromErrno(error));
}

// The root has no base name, so its volume name stands in. A simulated volume shows its own name,
// whatever its folder is called.
std::string FolderItem::nameValue() const
{
    if (m_path == "/")
        return rootVolumeName();
    for (const seams::SimulatedVolume& volume : seams::volumeSeam().volumes)
        if (volume.path == m_path)
            return volume.name;
    return baseName(m_path);
}

// Gives the item a new name in the same folder. An item already there is not replaced, and the
// error is then FileInUse, which EEXIST maps to.
void FolderItem::rename(const std::string& newName)
{
    const FolderChange change;
    if (!isValidChildName(newName) || m_path == "/") {
        setLastError(InvalidName);
        return;
    }
    const std::string target = joinPath(parentPath(m_path), newName);
    if (target == m_path) {
        setLastError(NoError);
        return;
    }
    int error = renameNoReplace(m_path, target);
    // A change of letter case only, on a file system that ignores case, finds the item itself
    // under the new name.
    if (error == EEXIST && sameFile(m_path, target))
        error = ::rename(m_path.c_str(), target.c_str()) == 0 ? 0 : errno;
    setLastError(fileErrorFromErrno(error));
    // The path follows the item only after success, so after a failure this object still names the
    // old place.
    if (error == 0)
        m_path = target;
}

FolderItemRef FolderItem::Parent() const
{
    if (m_path == "/")
        return nullptr;
    return makeRef<FolderItem>(parentPath(m_path));
}

// The child need not exist. A name with a slash, or "..", gives nil, so the result lies directly
// in this folder.
FolderItemRef FolderItem::Child(const std::string& name) const
{
    if (!isValidChildName(name))
        return nullptr;
    return makeRef<FolderItem>(joinPath(m_path, name));
}

int FolderItem::Count() const
{
    return static_cast<int>(entryCount(m_path));
}

// The index counts from 1: Item(1) is the first name in sorted order, and Item(Count()) the last.
// Anything outside that range gives nil.
FolderItemRef FolderItem::Item(int index) const
{
    if (index < 1)
        return nullptr;
    const std::optional<std::string> name = entryAt(m_path, static_cast<size_t>(index) - 1);
    if (!name)
        return nullptr;
    return makeRef<FolderItem>(joinPath(m_path, *name));
}

// A folder or a missing item has length 0; for a link the size is that of the file it points to.
int64_t FolderItem::Length() const
{
    struct stat st;
    if (stat(m_path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return 0;
    return static_cast<int64_t>(st.st_size);
}

Ref<Date> FolderItem::ModificationDate() const
{
    struct stat st;
    if (stat(m_path.c_str(), &st) != 0)
        return nullptr;
    return makeRef<Date>(Date::fromUnixTime(st.st_mtim.tv_sec));
}

Ref<Date> FolderItem::CreationDate() const
{
    struct statx sx;
    if (statx(AT_FDCWD, m_path.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0)
        return nullptr;
    std::time_t seconds = static_cast<std::time_t>(sx.stx_mtime.tv_sec);
    // The earlier of birth and modification time is used, because a copy made by CopyFileTo keeps
    // the old modification time but is born later. Modified at 1000 and born at 5000 gives 1000;
    // born at 400 gives 400. Without a recorded birth time the modification time stands.
    if ((sx.stx_mask & STATX_BTIME) && sx.stx_btime.tv_sec < seconds)
        seconds = static_cast<std::time_t>(sx.stx_btime.tv_sec);
    return makeRef<Date>(Date::fromUnixTime(seconds));
}

bool FolderItem::IsReadable() const
{
    return access(m_path.c_str(), R_OK) == 0;
}

bool FolderItem::IsWriteable() const
{
    return access(m_path.c_str(), W_OK) == 0;
}

// Goes by the leading dot alone. The root has an empty base name and counts as visible.
bool FolderItem::Visible() const
{
    const std::string name = baseName(m_path);
    return name.empty() || name[0] != '.';
}

void FolderItem::Delete()
{
    const FolderChange change;
    struct stat st;
    // lstat keeps links apart from their targets: deleting a link to a folder removes the link.
    if (lstat(m_path.c_str(), &st) != 0) {
        setLastError(fileErrorFromErrno(errno));
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        // rmdir removes an empty folder only, so contents are never deleted along with it. EEXIST
        // is another way for it to say "not empty" and is handled here, since fileErrorFromErrno
        // would turn it into FileInUse.
        if (rmdir(m_path.c_str()) == 0)
            setLastError(NoError);
        else
            setLastError(errno == EEXIST || errno == ENOTEMPTY ? FolderNotEmpty : fileErrorFromErrno(errno));
        return;
    }
    setLastError(unlink(m_path.c_str()) == 0 ? NoError : fileErrorFromErrno(errno));
}

void FolderItem::CreateAsFolder()
{
    const FolderChange change;
    if (mkdir(m_path.c_str(), 0777) == 0) {
        setLastError(NoError);
        return;
    }
    // Saved at once, because the stat inside Directory() may overwrite errno. A folder that is
    // already there counts as success, while a file under that name is an error.
    const int error = errno;
    if (error == EEXIST && Directory())
        setLastError(NoError);
    else
        setLastError(fileErrorFromErrno(error));
}

// Copies a regular file, replacing a file already at the target. A destination that is a folder
// receives the copy under the original's name: "/a/x.txt" copied to the folder "/b" becomes
// "/b/x.txt". Otherwise the destination is itself the new path.
void FolderItem::CopyFileTo(const FolderItemRef& destination)
{
    const FolderChange change;
    std::string target = destination->m_path;
    if (destination->Directory())
        target = joinPath(target, baseName(m_path));
    struct stat parent;
    // Checked first so that a missing destination folder is told apart from a missing source,
    // which would give FileNotFound.
    if (stat(parentPath(target).c_str(), &parent) != 0 || !S_ISDIR(parent.st_mode)) {
        setLastError(DestDoesNotExistError);
        return;
    }
    // Not blocking on a FIFO: only a regular file is copied.
    const int in = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0) {
        setLastError(fileErrorFromErrno(errno));
        return;
    }
    struct stat source;
    // The check is made on the open descriptor, so it concerns the very file that will be read,
    // even if the path is changed meanwhile.
    if (fstat(in, &source) != 0 || !S_ISREG(source.st_mode)) {
        ::close(in);
        setLastError(AccessDenied);
        return;
    }
    const int inFlags = fcntl(in, F_GETFL);
    // Non-blocking mode was needed for the open alone; the copy uses ordinary reads.
    if (inFlags >= 0)
        fcntl(in, F_SETFL, inFlags & ~O_NONBLOCK);
    const std::string part = temporarySibling(target);
    const int out = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        setLastError(fileErrorFromErrno(errno));
        return;
    }
    int error = copyBytes(in, out);
    if (error == 0) {
        // The copy keeps the original's modification time and permission bits, as a copy in a
        // file manager does, so that date comparisons between original and copy hold.
        const timespec times[2] = {source.st_atim, source.st_mtim};
        // This comes after the bytes, since writing would set the modification time anew. The
        // results are not looked at: a file system that cannot keep times or permission bits does
        // not make the copy fail.
        futimens(out, times);
        fchmod(out, source.st_mode & 0777);
    }
    if (::close(out) != 0 && error == 0)
        error = errno;
    ::close(in);
    // Until this rename an older file at the target is intact; on failure just the temporary file
    // is removed.
    if (error == 0 && ::rename(part.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlink(part.c_str());
    setLastError(fileErrorFromErrno(error));
}

// Unlike CopyFileTo, a move does not replace an item at the target; that ends in FileInUse. After
// success this object names the new place.
void FolderItem::MoveFileTo(const FolderItemRef& destination)
{
    const FolderChange change;
    std::string target = destination->m_path;
    if (destination->Directory())
        target = joinPath(target, baseName(m_path));
    if (target == m_path) {
        setLastError(NoError);
        return;
    }
    struct stat parent;
    if (stat(parentPath(target).c_str(), &parent) != 0 || !S_ISDIR(parent.st_mode)) {
        setLastError(DestDoesNotExistError);
        return;
    }
    int error = renameNoReplace(m_path, target);
    // EXDEV means the target is on another file system, where a rename cannot go. A folder is not
    // copied across, so its move ends with the IOError that EXDEV maps to.
    if (error == EXDEV && !Directory()) {
        // Another file system: copy, then remove the original. A copy whose original cannot be
        // removed is taken back, so a failed move never leaves the file twice.
        struct stat st;
        // CopyFileTo would replace an existing target, so the check has to come before it.
        if (lstat(target.c_str(), &st) == 0) {
            error = EEXIST;
        } else {
            CopyFileTo(FolderItem::fromPath(target));
            // CopyFileTo has already recorded its error on this object, and the original is still
            // in place, so the path stays as it is.
            if (m_lastError != NoError)
                return;
            error = unlink(m_path.c_str()) == 0 ? 0 : errno;
            if (error != 0)
                unlink(target.c_str());
        }
    }
    setLastError(fileErrorFromErrno(error));
    if (error == 0)
        m_path = target;
}

Ref<BinaryStream> FolderItem::OpenAsBinaryFile(bool write)
{
    // Opened without blocking, and for reading only a regular file: a FIFO or a device under the
    // name (on a damaged or crafted device) would otherwise hold the caller until someone writes.
    // Writing in place goes to the file at the name itself, never through a link.
    const int fd =
        ::open(m_path.c_str(), (write ? O_RDWR | O_NOFOLLOW : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        setLastError(fileErrorFromErrno(errno == ELOOP ? EACCES : errno));
        return nullptr;
    }
    struct stat st;
    const bool known = fstat(fd, &st) == 0;
    const bool usable = known && (write ? !S_ISDIR(st.st_mode) && !S_ISFIFO(st.st_mode) : S_ISREG(st.st_mode));
    if (!usable) {
        ::close(fd);
        setLastError(AccessDenied);
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    setLastError(NoError);
    Ref<BinaryStream> stream = makeRef<BinaryStream>(fd, write);
    if (const auto& fault = seams::readFaultSeam(); fault && m_path.substr(m_path.rfind('/') + 1) == fault->fileName)
    {
        if (fault->failFrom >= 0)
            stream->failReadsFrom(fault->failFrom, fault->error);
        stream->slowReads(fault->msPerRead);
    }
    return stream;
}

Ref<BinaryStream> FolderItem::CreateBinaryFile(const std::string& /*fileType*/)
{
    const FolderChange change;
    // A free name is taken by a new file; O_EXCL also refuses a link there, dangling or not.
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
        setLastError(NoError);
        return makeRef<BinaryStream>(fd, true);
    }
    if (errno != EEXIST) {
        setLastError(fileErrorFromErrno(errno));
        return nullptr;
    }
    // The name is taken. What is there is neither opened nor truncated: a link could lead
    // anywhere, and a file the program did not make keeps its bytes until the new ones are
    // whole. The new file is made beside it and takes the name when the stream closes.
    struct stat existing;
    if (lstat(m_path.c_str(), &existing) != 0) {
        setLastError(fileErrorFromErrno(errno));
        return nullptr;
    }
    if (S_ISDIR(existing.st_mode)) {
        setLastError(AccessDenied);
        return nullptr;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string part = temporarySibling(m_path);
        const int partFd = ::open(part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (partFd < 0 && errno == EEXIST)
            continue;
        if (partFd < 0) {
            setLastError(fileErrorFromErrno(errno));
            return nullptr;
        }
        // A file that is replaced keeps its permission bits, as replaceContents does.
        if (S_ISREG(existing.st_mode))
            fchmod(partFd, existing.st_mode & 0777);
        setLastError(NoError);
        Ref<BinaryStream> stream = makeRef<BinaryStream>(partFd, true);
        stream->replaceOnClose(part, m_path);
        return stream;
    }
    setLastError(FileInUse);
    return nullptr;
}

Ref<TextOutputStream> FolderItem::CreateTextFile()
{
    Ref<BinaryStream> stream = CreateBinaryFile();
    // CreateBinaryFile has already recorded why it failed, so nil is simply passed on.
    if (!stream)
        return nullptr;
    return makeRef<TextOutputStream>(stream);
}

Ref<TextOutputStream> FolderItem::AppendToTextFile()
{
    const FolderChange change;
    // Appending adds to a file at the name or makes one, never through a link.
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        setLastError(fileErrorFromErrno(errno == ELOOP ? EACCES : errno));
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        setLastError(AccessDenied);
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    setLastError(NoError);
    auto stream = makeRef<BinaryStream>(fd, true);
    stream->Position = stream->Length();
    return makeRef<TextOutputStream>(stream);
}

Ref<TextInputStream> FolderItem::OpenAsTextFile()
{
    Ref<BinaryStream> stream = OpenAsBinaryFile(false);
    if (!stream)
        return nullptr;
    return makeRef<TextInputStream>(stream);
}

// Returns `kept` when the attribute is missing, unsupported or longer than the 64-byte buffer. The
// value carries no closing NUL, so its length comes from the call.
std::string FolderItem::macCode(const char* attribute, const std::string& kept) const
{
    char value[64];
    const ssize_t size = getxattr(m_path.c_str(), attribute, value, sizeof value);
    if (size < 0)
        return kept;
    return std::string(value, static_cast<size_t>(size));
}

// The cut at 64 bytes matches the buffer in macCode, so a value stored here can be read back.
void FolderItem::setMacCode(const char* attribute, const std::string& value)
{
    // Not every file system keeps extended attributes (vfat does not); the code then lives
    // only in this object, which is all the program reads back.
    setxattr(m_path.c_str(), attribute, value.data(), std::min<size_t>(value.size(), 64), 0);
}

int FolderItem::MacVRefNum() const
{
    return volumeHolding(m_path).vRefNum;
}

// An absolute path is taken as it is; anything else is a name directly in the application folder.
// An empty string gives that folder itself, and "sub/file" gives nil because Child refuses a
// slash.
FolderItemRef GetFolderItem(const std::string& pathOrName)
{
    if (!pathOrName.empty() && pathOrName[0] == '/')
        return FolderItem::fromPath(pathOrName);
    FolderItemRef folder = SpecialFolder::ApplicationFolder();
    if (pathOrName.empty() || !folder)
        return folder;
    return folder->Child(pathOrName);
}

} // namespace platform
