// phone_fetch <scratch folder>
//
// Measures the device layer's file fetch (getFile: 512 KiB chunks through the device library's
// file service, a yield after each, written beside the destination and moved into place) on a
// simulated phone against cp of the same file: a 256 MB file, five runs each, alternating which
// goes first; the medians are compared. The simulated phone's file service reads a local file,
// so this measures the layer's own cost, not a USB link's.
//
// Prints one line: fetch_ratio=R (getFile time / cp time; below 1 getFile was faster).

#include "mobiledevice/MobileDevice.h"

#include "platform/files/FolderItem.h"
#include "platform/mobiledevice/Framework.h"
#include "platform/runtime/Application.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/SimulatedPhones.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kRepetitions = 5;
constexpr int64_t kBytes = 256ll * 1024 * 1024;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double runCp(const fs::path& source, const fs::path& destination)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execlp("cp", "cp", source.c_str(), destination.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = secondsSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cp failed\n");
        std::exit(1);
    }
    return seconds;
}

double runFetch(const fs::path& destination)
{
    const platform::FolderItemRef dest = platform::FolderItem::fromPath(destination.string());
    const auto start = std::chrono::steady_clock::now();
    if (!MobileDevice::getFile("/Music/long.m4a", dest)) {
        std::fprintf(stderr, "getFile failed\n");
        std::exit(1);
    }
    return secondsSince(start);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: phone_fetch <scratch folder>\n");
        return 2;
    }
    const fs::path scratch = fs::absolute(argv[1]) / "phone_fetch";
    fs::remove_all(scratch);
    fs::create_directories(scratch / "phone" / "Music");
    setenv("MELODRIFT_DEVICE_BACKEND", "simulated", 1);
    platform::mobiledevice::installLibraryPaths();
    platform::Application application(argc, argv);
    MobileDevice::displayiPhoneBuffer = false;

    const fs::path source = scratch / "phone" / "Music" / "long.m4a";
    {
        std::ofstream out(source, std::ios::binary);
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>((i * 2654435761u) >> 13);
        for (int64_t written = 0; written < kBytes; written += static_cast<int64_t>(block.size()))
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }

    // A phone connected as a notification would leave it, its file service open (nothing is
    // subscribed, so no notification comes in between).
    void* phone = platform::testing::SimulatedPhones::plugIn("Bench Phone", (scratch / "phone").string());
    MobileDevice::am_device = MobileDevice::GetMemoryBlockFromAddress(reinterpret_cast<uintptr_t>(phone));
    if (!MobileDevice::connect() || !MobileDevice::Open_AFC()) {
        std::fprintf(stderr, "the simulated phone did not connect\n");
        return 1;
    }

    std::vector<double> fetch;
    std::vector<double> cp;
    for (int rep = 0; rep < kRepetitions; ++rep) {
        fs::remove(scratch / "fetched");
        fs::remove(scratch / "copied");
        if (rep % 2 == 0) {
            fetch.push_back(runFetch(scratch / "fetched"));
            cp.push_back(runCp(source, scratch / "copied"));
        } else {
            cp.push_back(runCp(source, scratch / "copied"));
            fetch.push_back(runFetch(scratch / "fetched"));
        }
        std::fprintf(stderr, "run %d: getFile %.3f s, cp %.3f s\n", rep + 1, fetch.back(), cp.back());
    }
    std::printf("fetch_ratio=%.2f\n", median(fetch) / median(cp));
    fs::remove_all(scratch);
    return 0;
}
