#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform::testing {

// Settable answers of the system queries, and the application's own folders, for tests.
class SystemSeams {
public:
    // System::Gestalt("sysv") reports this BCD version (0x1039 for 10.3.9).
    static void setSystemVersion(int32_t bcdVersion);
    // System::Gestalt fails for every selector.
    static void failGestalt();
    // System::IsFunctionAvailable(function, library) answers `available` without loading.
    static void setFunctionAvailable(const std::string& function, const std::string& library, bool available);
    // The folder that counts as holding the application (marker files, GetFolderItem of a name).
    static void setApplicationFolder(const std::string& path);
    // The folder that SpecialFolder::Applications() gives.
    static void setApplicationsFolder(const std::string& path);
    // The screens that ScreenCount() and Screen(i) report: their available widths and heights.
    static void setScreens(const std::vector<std::pair<int, int>>& availableSizes);
    static void reset();
};

// Resets the seam when the test ends.
class SystemSeamsScope {
public:
    SystemSeamsScope() { SystemSeams::reset(); }
    ~SystemSeamsScope() { SystemSeams::reset(); }
    SystemSeamsScope(const SystemSeamsScope&) = delete;
    SystemSeamsScope& operator=(const SystemSeamsScope&) = delete;
};

// While it lives, files named `fileName` read their first `failFrom` bytes and then fail every
// read with `error` (EIO: a device that stops answering).
class FailingReads {
public:
    FailingReads(const std::string& fileName, int64_t failFrom, int error);
    ~FailingReads();
    FailingReads(const FailingReads&) = delete;
    FailingReads& operator=(const FailingReads&) = delete;
};

// While it lives, every read from files named `fileName` takes `msPerRead` milliseconds more (a
// slow device).
class SlowReads {
public:
    SlowReads(const std::string& fileName, int msPerRead);
    ~SlowReads();
    SlowReads(const SlowReads&) = delete;
    SlowReads& operator=(const SlowReads&) = delete;
};

// While it lives, every flush of a file system's cache to its drive fails with `error`.
class FailingFlushes {
public:
    explicit FailingFlushes(int error);
    ~FailingFlushes();
    FailingFlushes(const FailingFlushes&) = delete;
    FailingFlushes& operator=(const FailingFlushes&) = delete;
};

} // namespace platform::testing
