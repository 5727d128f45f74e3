/*
 * Serves a backing folder through a FUSE mount so that spellings with the same folded name reach
 * one entry. A request arrives on the loop thread at one of the functions listed in operations();
 * those that take a path turn it into a real one with backingPath() and make the matching system
 * call there. The functions share the Settings in the Session, which FUSE hands back through its
 * context, and report failure as a negative errno. start() stores the Session only once the mount
 * has succeeded, so a null m_session means there is no drive to stop. Built without FUSE, the
 * class merely gives a reason.
 */
#include "CaseFoldingDrive.h"

#ifdef MELODRIFT_TESTS_HAVE_FUSE

// Must stand before the include: fuse.h picks the signatures of the operations by it.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include "platform/files/SafeCopy.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace copytest {

namespace {

// Filled in before fuse_new() and only read afterwards, so the loop thread needs no lock for it.
struct Settings {
    std::string backing;
    size_t maxNameBytes = 255;
    platform::NameComparison folding{true, true};
    bool fatNames = false;
};

// The FUSE context exists only while a request is handled, so this and every helper that calls it
// may run only inside an operation.
const Settings& settings() { return *static_cast<const Settings*>(fuse_get_context()->private_data); }

const std::string& backingRoot() { return settings().backing; }

// Whether the last part of `drivePath` is longer than the drive takes: in bytes, or on a FAT
// drive in UTF-16 units.
bool nameTooLong(const char* drivePath)
{
    const std::string text(drivePath);
    const std::string name = text.substr(text.rfind('/') + 1);
    if (!settings().fatNames)
        return name.size() > settings().maxNameBytes;
    // FAT limits count UTF-16 units, not bytes: "é" as C3 A9 counts 1, and a four-byte character
    // such as F0 9F 98 80 counts 2, both on its first byte.
    size_t units = 0;
    for (const unsigned char c : name) {
        if ((c & 0xC0) != 0x80)
            ++units;          // a character's first byte
        if ((c & 0xF8) == 0xF0)
            ++units;          // beyond the first plane: a surrogate pair
    }
    return units > 255;
}

// The error a new name gets from the drive, 0 when it takes it.
int refusedName(const char* drivePath)
{
    if (nameTooLong(drivePath))
        return ENAMETOOLONG;
    if (settings().fatNames) {
        const std::string text(drivePath);
        for (size_t i = text.rfind('/') + 1; i < text.size(); ++i) {
            // Unsigned, because a UTF-8 byte of 0x80 or more could otherwise be negative and pass
            // for a control character below 0x20.
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c < 0x20 || std::strchr("\"*:<>?\\|", c) != nullptr)
                return EINVAL;
        }
    }
    return 0;
}

// The backing path of a drive path: each part is the entry of the backing folder whose folded
// name is the part's folded name, or the part itself when there is none (a name to be made).
std::string backingPath(const char* drivePath)
{
    // With "music/song.mp3" in the backing folder, "/Music/SONG.mp3" resolves to "music" first and
    // then, inside it, to "song.mp3". The drive's root "/" skips the loop and gives the backing
    // folder itself.
    std::string path = backingRoot();
    const std::string text(drivePath);
    size_t from = 1;
    while (from < text.size()) {
        const size_t slash = text.find('/', from);
        const std::string part = text.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        std::string found = part;
        struct stat st;
        // The exact spelling wins without a scan; the folder is listed only when that entry is
        // missing.
        if (lstat((path + "/" + part).c_str(), &st) != 0) {
            // When the parent does not exist either, the part is kept as given and the caller's
            // system call reports the error.
            if (DIR* dir = opendir(path.c_str())) {
                const std::string key = platform::nameKey(part, settings().folding);
                while (dirent* entry = readdir(dir)) {
                    if (platform::nameKey(entry->d_name, settings().folding) == key) {
                        found = entry->d_name;
                        break;
                    }
                }
                closedir(dir);
            }
        }
        path += "/" + found;
        if (slash == std::string::npos)
            break;
        from = slash + 1;
    }
    return path;
}

// For calls whose success value carries nothing. read() and write() do not use it, since their
// byte counts must reach FUSE.
int result(int value) { return value < 0 ? -errno : 0; }

void* init(fuse_conn_info*, fuse_config* config)
{
    // Nothing cached in the kernel: every look-up comes here and folds.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    // A folder reached under two spellings is one folder, as on a FAT drive.
    config->use_ino = 1;
    // FUSE takes the returned pointer as the private data of later requests, so settings() depends
    // on it being handed on.
    return fuse_get_context()->private_data;
}

int getattr(const char* path, struct stat* st, fuse_file_info*) { return result(lstat(backingPath(path).c_str(), st)); }

// Passing offset 0 to fill makes FUSE take the whole listing in one call, so the requested offset
// can be ignored. Names appear in the spelling they are stored under.
int readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    DIR* dir = opendir(backingPath(path).c_str());
    if (!dir)
        return -errno;
    // The :: is needed: the plain name means this function here.
    while (dirent* entry = ::readdir(dir))
        fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    closedir(dir);
    return 0;
}

int mkdir(const char* path, mode_t mode)
{
    if (const int refused = refusedName(path))
        return -refused;
    // A name that folds to an existing entry resolves to that entry, so the system call fails with
    // EEXIST.
    return result(::mkdir(backingPath(path).c_str(), mode));
}

int unlink(const char* path) { return result(::unlink(backingPath(path).c_str())); }

int rmdir(const char* path) { return result(::rmdir(backingPath(path).c_str())); }

int rename(const char* from, const char* to, unsigned int flags)
{
    // Only "do not replace" is passed on; any other flag, such as an exchange, is refused.
    if (flags & ~RENAME_NOREPLACE)
        return -EINVAL;
    // Only the new name is checked; the old one is already on the drive.
    if (const int refused = refusedName(to))
        return -refused;
    return result(renameat2(AT_FDCWD, backingPath(from).c_str(), AT_FDCWD, backingPath(to).c_str(), flags));
}

int create(const char* path, mode_t mode, fuse_file_info* file)
{
    if (const int refused = refusedName(path))
        return -refused;
    // If the name folds to an existing file, that file is opened under its stored spelling, unless
    // O_EXCL makes the call fail.
    const int fd = ::open(backingPath(path).c_str(), file->flags | O_CREAT, mode);
    if (fd < 0)
        return -errno;
    // The descriptor travels in fh to read(), write(), fsync() and truncate(), and release()
    // closes it.
    file->fh = static_cast<uint64_t>(fd);
    return 0;
}

int open(const char* path, fuse_file_info* file)
{
    const int fd = ::open(backingPath(path).c_str(), file->flags);
    if (fd < 0)
        return -errno;
    file->fh = static_cast<uint64_t>(fd);
    return 0;
}

int read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    // Reading at an explicit offset leaves the descriptor's own position out of it, so requests
    // can come in any order.
    const ssize_t got = pread(static_cast<int>(file->fh), buffer, size, offset);
    return got < 0 ? -errno : static_cast<int>(got);
}

int write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    const ssize_t put = pwrite(static_cast<int>(file->fh), buffer, size, offset);
    return put < 0 ? -errno : static_cast<int>(put);
}

int release(const char*, fuse_file_info* file)
{
    close(static_cast<int>(file->fh));
    return 0;
}

int fsync(const char*, int, fuse_file_info* file) { return result(::fsync(static_cast<int>(file->fh))); }

int truncate(const char* path, off_t size, fuse_file_info* file)
{
    // With an open file the descriptor is used, which still works after the path was renamed or
    // removed.
    if (file)
        return result(ftruncate(static_cast<int>(file->fh), size));
    return result(::truncate(backingPath(path).c_str(), size));
}

int utimens(const char* path, const timespec times[2], fuse_file_info*)
{
    return result(utimensat(AT_FDCWD, backingPath(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int chmod(const char* path, mode_t mode, fuse_file_info*) { return result(::chmod(backingPath(path).c_str(), mode)); }

int statfs(const char*, struct statvfs* st) { return result(statvfs(backingRoot().c_str(), st)); }

// Operations left null, among them link and symlink, are answered with an error by FUSE, which is
// why no link can be made.
fuse_operations operations()
{
    fuse_operations ops{};
    ops.init = init;
    ops.getattr = getattr;
    ops.readdir = readdir;
    ops.mkdir = mkdir;
    ops.unlink = unlink;
    ops.rmdir = rmdir;
    ops.rename = rename;
    ops.create = create;
    ops.open = open;
    ops.read = read;
    ops.write = write;
    ops.release = release;
    ops.fsync = fsync;
    ops.truncate = truncate;
    ops.utimens = utimens;
    ops.chmod = chmod;
    ops.statfs = statfs;
    return ops;
}

} // namespace

// FUSE keeps a pointer to settings, so the object must stay at one address until fuse_destroy().
// Moving the unique_ptr that owns it does not move the object.
struct CaseFoldingDrive::Session {
    Settings settings;
    std::string mountPoint;
    fuse* handle = nullptr;
    std::thread loop;
};

CaseFoldingDrive::CaseFoldingDrive(const std::filesystem::path& mountPoint, const std::filesystem::path& backing,
                                   size_t maxNameBytes)
{
    start(mountPoint, backing, maxNameBytes, Rules::Folding);
}

CaseFoldingDrive::CaseFoldingDrive(const std::filesystem::path& mountPoint, const std::filesystem::path& backing,
                                   Rules rules)
{
    // Under Rules::Fat the 255 bytes go unused, because nameTooLong() then counts UTF-16 units.
    start(mountPoint, backing, 255, rules);
}

void CaseFoldingDrive::start(const std::filesystem::path& mountPoint, const std::filesystem::path& backing,
                             size_t maxNameBytes, Rules rules)
{
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        m_reason = "/dev/fuse cannot be opened here";
        return;
    }
    std::filesystem::create_directories(mountPoint);
    std::filesystem::create_directories(backing);
    auto session = std::make_unique<Session>();
    session->settings.backing = backing.string();
    session->settings.maxNameBytes = maxNameBytes;
    session->settings.fatNames = rules == Rules::Fat;
    // The second flag treats composed and decomposed letters as equal; it is off for FAT, where
    // they stay two names.
    session->settings.folding = platform::NameComparison{true, rules != Rules::Fat};
    session->mountPoint = mountPoint.string();

    const char* argv[] = {"melodrift-casefold"};
    fuse_args args = FUSE_ARGS_INIT(1, const_cast<char**>(argv));
    // A local table is enough, since fuse_new() copies it.
    const fuse_operations ops = operations();
    session->handle = fuse_new(&args, &ops, sizeof ops, &session->settings);
    fuse_opt_free_args(&args);
    if (!session->handle) {
        m_reason = "FUSE refused to start a file system";
        return;
    }
    if (fuse_mount(session->handle, session->mountPoint.c_str()) != 0) {
        // Nothing was mounted, so the handle is destroyed without an unmount, and m_session stays
        // null.
        fuse_destroy(session->handle);
        m_reason = "this machine does not let the tests mount a FUSE file system";
        return;
    }
    // The thread takes a copy of the handle, because session is moved from right after it starts.
    fuse* handle = session->handle;
    session->loop = std::thread([handle] { fuse_loop(handle); });
    m_session = std::move(session);
}

CaseFoldingDrive::~CaseFoldingDrive()
{
    if (!m_session)
        return;
    // The order matters: fuse_exit() only sets a flag, the unmount ends the loop's wait for a
    // request, and the handle may be destroyed only once the thread using it has been joined.
    fuse_exit(m_session->handle);
    fuse_unmount(m_session->handle);
    if (m_session->loop.joinable())
        m_session->loop.join();
    fuse_destroy(m_session->handle);
}

bool CaseFoldingDrive::mounted() const { return m_session != nullptr; }

} // namespace copytest

#else

namespace copytest {

// Needs a definition even when empty: the unique_ptr member can only be destroyed with a complete
// type.
struct CaseFoldingDrive::Session {};

CaseFoldingDrive::CaseFoldingDrive(const std::filesystem::path&, const std::filesystem::path&, size_t)
    : m_reason("the tests were built without FUSE (libfuse3-dev)")
{
}

CaseFoldingDrive::CaseFoldingDrive(const std::filesystem::path&, const std::filesystem::path&, Rules)
    : m_reason("the tests were built without FUSE (libfuse3-dev)")
{
}

CaseFoldingDrive::~CaseFoldingDrive() = default;

bool CaseFoldingDrive::mounted() const { return false; }

} // namespace copytest

#endif
