#pragma once

// A slow device for the benchmarks: a FUSE file system of our own that serves a folder as a USB
// drive would. Every read costs its bytes at `bytesPerSecond`, and a read that does not continue
// the one before (on any file) costs `seekMs` more, as a hard drive's head moves; one request is
// served at a time. Nothing stays in the page cache from one open to the next (the kernel drops a
// file's cached pages when it is opened), and with `directIo` nothing is cached at all: every
// read the program makes reaches the device.
//
// The counters say what the device served: reads, bytes and seeks, in all and for the files
// named `watchedName` (the database).
//
// Header-only: each bench/*.cpp is a program of its own. The user of it links fuse3
// (bench/<name>.cmake).

#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

struct DeviceCounters {
    std::atomic<uint64_t> reads{0};
    std::atomic<uint64_t> bytes{0};
    std::atomic<uint64_t> seeks{0};
    std::atomic<uint64_t> watchedReads{0};
    std::atomic<uint64_t> watchedBytes{0};
    std::atomic<uint64_t> watchedSeeks{0};

    void reset()
    {
        for (auto* c : {&reads, &bytes, &seeks, &watchedReads, &watchedBytes, &watchedSeeks})
            c->store(0);
    }
};

struct DeviceSettings {
    std::string backing;
    double bytesPerSecond = 25e6;
    double seekMs = 12;
    bool directIo = false;
    std::string watchedName = "iTunesDB";
};

struct DeviceState {
    DeviceSettings settings;
    DeviceCounters counters;
    std::mutex device; // one request at a time, as a USB drive serves them
    uint64_t lastEnd = UINT64_MAX;
};

inline DeviceState& deviceState() { return *static_cast<DeviceState*>(fuse_get_context()->private_data); }

inline std::string deviceBackingPath(const char* path) { return deviceState().settings.backing + path; }

inline int deviceResult(int value) { return value < 0 ? -errno : 0; }

// The open file: its descriptor and whether it is the watched one.
struct OpenFile {
    int fd = -1;
    bool watched = false;
};

inline void* deviceInit(fuse_conn_info*, fuse_config* config)
{
    config->entry_timeout = 1;
    config->attr_timeout = 1;
    config->negative_timeout = 1;
    config->kernel_cache = 0;
    config->auto_cache = 0;
    config->direct_io = deviceState().settings.directIo ? 1 : 0;
    return fuse_get_context()->private_data;
}

inline int deviceGetattr(const char* path, struct stat* st, fuse_file_info*) { return deviceResult(lstat(deviceBackingPath(path).c_str(), st)); }

inline int deviceReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    DIR* dir = opendir(deviceBackingPath(path).c_str());
    if (!dir)
        return -errno;
    while (dirent* entry = ::readdir(dir))
        fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    closedir(dir);
    return 0;
}

inline int deviceOpenWith(const char* path, fuse_file_info* file, int fd)
{
    if (fd < 0)
        return -errno;
    auto* open = new OpenFile;
    open->fd = fd;
    const std::string text(path);
    open->watched = text.size() >= deviceState().settings.watchedName.size() &&
                    text.compare(text.size() - deviceState().settings.watchedName.size(), std::string::npos,
                                 deviceState().settings.watchedName) == 0;
    file->fh = reinterpret_cast<uint64_t>(open);
    // The kernel drops what it cached of the file at every open: the program meets a cold file.
    file->keep_cache = 0;
    file->direct_io = deviceState().settings.directIo ? 1 : 0;
    return 0;
}

inline OpenFile& deviceOpenFile(fuse_file_info* file) { return *reinterpret_cast<OpenFile*>(file->fh); }

inline int deviceOpen(const char* path, fuse_file_info* file) { return deviceOpenWith(path, file, ::open(deviceBackingPath(path).c_str(), file->flags)); }

inline int deviceCreate(const char* path, mode_t mode, fuse_file_info* file)
{
    return deviceOpenWith(path, file, ::open(deviceBackingPath(path).c_str(), file->flags | O_CREAT, mode));
}

inline int deviceRead(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    DeviceState& s = deviceState();
    OpenFile& open = deviceOpenFile(file);
    std::lock_guard<std::mutex> serving(s.device);
    const auto start = std::chrono::steady_clock::now();
    const ssize_t got = pread(open.fd, buffer, size, offset);
    if (got < 0)
        return -errno;
    const bool seek = static_cast<uint64_t>(offset) != s.lastEnd;
    s.lastEnd = static_cast<uint64_t>(offset) + static_cast<uint64_t>(got);
    double ms = static_cast<double>(got) * 1000.0 / s.settings.bytesPerSecond;
    if (seek)
        ms += s.settings.seekMs;
    s.counters.reads++;
    s.counters.bytes += static_cast<uint64_t>(got);
    s.counters.seeks += seek ? 1 : 0;
    if (open.watched) {
        s.counters.watchedReads++;
        s.counters.watchedBytes += static_cast<uint64_t>(got);
        s.counters.watchedSeeks += seek ? 1 : 0;
    }
    std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<int64_t>(ms * 1000.0)));
    return static_cast<int>(got);
}

inline int deviceWrite(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    const ssize_t put = pwrite(deviceOpenFile(file).fd, buffer, size, offset);
    return put < 0 ? -errno : static_cast<int>(put);
}

inline int deviceRelease(const char*, fuse_file_info* file)
{
    OpenFile* open = &deviceOpenFile(file);
    close(open->fd);
    delete open;
    return 0;
}

inline int deviceFsync(const char*, int, fuse_file_info* file) { return deviceResult(::fsync(deviceOpenFile(file).fd)); }

inline int deviceTruncate(const char* path, off_t size, fuse_file_info* file)
{
    if (file)
        return deviceResult(ftruncate(deviceOpenFile(file).fd, size));
    return deviceResult(::truncate(deviceBackingPath(path).c_str(), size));
}

inline int deviceMkdir(const char* path, mode_t mode) { return deviceResult(::mkdir(deviceBackingPath(path).c_str(), mode)); }
inline int deviceUnlink(const char* path) { return deviceResult(::unlink(deviceBackingPath(path).c_str())); }
inline int deviceRmdir(const char* path) { return deviceResult(::rmdir(deviceBackingPath(path).c_str())); }

inline int deviceRename(const char* from, const char* to, unsigned int flags)
{
    return deviceResult(renameat2(AT_FDCWD, deviceBackingPath(from).c_str(), AT_FDCWD, deviceBackingPath(to).c_str(), flags));
}

inline int deviceUtimens(const char* path, const timespec times[2], fuse_file_info*)
{
    return deviceResult(utimensat(AT_FDCWD, deviceBackingPath(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

inline int deviceChmod(const char* path, mode_t mode, fuse_file_info*) { return deviceResult(::chmod(deviceBackingPath(path).c_str(), mode)); }

inline int deviceStatfs(const char*, struct statvfs* st) { return deviceResult(statvfs(deviceState().settings.backing.c_str(), st)); }

inline fuse_operations deviceOperations()
{
    fuse_operations ops{};
    ops.init = deviceInit;
    ops.getattr = deviceGetattr;
    ops.readdir = deviceReaddir;
    ops.open = deviceOpen;
    ops.create = deviceCreate;
    ops.read = deviceRead;
    ops.write = deviceWrite;
    ops.release = deviceRelease;
    ops.fsync = deviceFsync;
    ops.truncate = deviceTruncate;
    ops.mkdir = deviceMkdir;
    ops.unlink = deviceUnlink;
    ops.rmdir = deviceRmdir;
    ops.rename = deviceRename;
    ops.utimens = deviceUtimens;
    ops.chmod = deviceChmod;
    ops.statfs = deviceStatfs;
    return ops;
}

class SlowDevice {
public:
    // Mounts the device on `mountPoint` (made when missing). mounted() says whether it worked.
    SlowDevice(const std::filesystem::path& mountPoint, DeviceSettings settings) : m_mountPoint(mountPoint.string())
    {
        m_state.settings = std::move(settings);
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            m_reason = "/dev/fuse cannot be opened here";
            return;
        }
        std::filesystem::create_directories(mountPoint);
        const char* argv[] = {"melodrift-slowdevice"};
        fuse_args args = FUSE_ARGS_INIT(1, const_cast<char**>(argv));
        const fuse_operations ops = deviceOperations();
        m_handle = fuse_new(&args, &ops, sizeof ops, &m_state);
        fuse_opt_free_args(&args);
        if (!m_handle) {
            m_reason = "FUSE refused to start a file system";
            return;
        }
        if (fuse_mount(m_handle, m_mountPoint.c_str()) != 0) {
            fuse_destroy(m_handle);
            m_handle = nullptr;
            m_reason = "this machine does not let us mount a FUSE file system";
            return;
        }
        fuse* handle = m_handle;
        // One thread serves the requests, one after another.
        m_loop = std::thread([handle] { fuse_loop(handle); });
    }

    ~SlowDevice()
    {
        if (!m_handle)
            return;
        fuse_exit(m_handle);
        fuse_unmount(m_handle);
        if (m_loop.joinable())
            m_loop.join();
        fuse_destroy(m_handle);
    }

    SlowDevice(const SlowDevice&) = delete;
    SlowDevice& operator=(const SlowDevice&) = delete;

    bool mounted() const { return m_handle != nullptr; }
    const std::string& unavailableReason() const { return m_reason; }
    DeviceCounters& counters() { return m_state.counters; }

private:
    DeviceState m_state;
    std::string m_mountPoint;
    std::string m_reason;
    fuse* m_handle = nullptr;
    std::thread m_loop;
};

} // namespace
