#pragma once

// What the test seams in platform/testing/ plug into. Program code never includes this; the
// platform consults it, and without a test it holds nothing, so every call goes to the machine.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::seams {

struct ShellRequest {
    std::string program;
    std::vector<std::string> args;
    int timeOutMs = 0;
};
struct ShellReply {
    std::string result;
    int errorCode = 0;
};
// While set, Shell::Execute hands each request here and runs nothing.
using ShellHook = std::function<ShellReply(const ShellRequest&)>;
ShellHook& shellHook();

struct SimulatedVolume {
    std::string path;                 // normalised absolute path of the registered folder
    std::string name;
    std::optional<double> freeBytes;  // what the free-space query reports for it
    std::optional<int32_t> unmountResult; // what UnmountVol answers (0 when unset)
    uint64_t serial = 0;              // tells one registration from a later one of the folder
};
struct VolumeSeam {
    std::vector<SimulatedVolume> volumes;
    bool hideRealMounts = false;
    std::optional<std::string> mountInfoText;   // read in place of /proc/self/mountinfo
    std::vector<std::string> unmountRequests;   // mount points UnmountVol was asked for
};
VolumeSeam& volumeSeam();

struct SystemSeam {
    std::optional<int32_t> systemVersion;   // "sysv" answer in place of the platform's own
    bool gestaltFails = false;
    std::map<std::pair<std::string, std::string>, bool> functionAvailable; // (function, library)
    std::optional<std::string> applicationFolder;
    std::optional<std::string> applicationsFolder;
    // Available sizes (width, height) of the screens, in place of the display's.
    std::optional<std::vector<std::pair<int, int>>> screens;
};
SystemSeam& systemSeam();

// The source side of platform::copyFile. The read hooks run on the copy worker's OS thread.
struct CopySeam {
    int sourceMsPerMiB = 0;                           // each chunk read takes this long per MiB
    std::function<void(int64_t bytesRead)> afterRead; // after every chunk read
    int64_t failReadAfter = -1;                       // reads beyond this many bytes fail (EIO)
    // Before each look-up of SafeCopy's (a source's open, a folder's open, items or names) and
    // each close of a source, on the OS thread that makes it.
    std::function<void()> beforeLookup;
};
CopySeam& copySeam();

// While set, a file whose name is `fileName` opened with OpenAsBinaryFile reads its first
// `failFrom` bytes and then fails every read with `error` (a device that stops answering).
struct ReadFaultSeam {
    std::string fileName;
    int64_t failFrom = 0;   // negative: no read fails
    int error = 0;
    int msPerRead = 0;      // every read from the device takes this long
};
std::optional<ReadFaultSeam>& readFaultSeam();

// While not 0, platform::flushFileSystem flushes nothing and answers this error (a drive that
// cannot write back what it holds in its cache).
int& flushFaultSeam();

} // namespace platform::seams
