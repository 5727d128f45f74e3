/*
 * Edits the shared volume seam, which holds the registered folders and the settings made for them.
 * Folder paths are normalised before they are stored or compared, so spellings that normalise
 * alike meet in one entry. A free-space figure or an unmount result needs a folder that mount has
 * already registered; otherwise the call throws std::invalid_argument.
 */
#include "platform/testing/SimulatedVolumes.h"

#include "platform/files/FilesInternal.h"
#include "platform/files/Seams.h"

#include <algorithm>
#include <stdexcept>

namespace platform::testing {

namespace {

std::string checkedPath(const std::string& folderPath)
{
    std::optional<std::string> path = files::normalisedPath(folderPath);
    if (!path)
        throw std::invalid_argument("simulated volume needs an absolute path: " + folderPath);
    return *path;
}

// The pointer leads into the vector, so it holds only until the next push_back or erase.
seams::SimulatedVolume* find(const std::string& path)
{
    auto& volumes = seams::volumeSeam().volumes;
    auto it = std::find_if(volumes.begin(), volumes.end(), [&](const seams::SimulatedVolume& v) { return v.path == path; });
    return it == volumes.end() ? nullptr : &*it;
}

seams::SimulatedVolume& registered(const std::string& folderPath)
{
    seams::SimulatedVolume* volume = find(checkedPath(folderPath));
    if (!volume)
        throw std::invalid_argument("not a simulated volume: " + folderPath);
    return *volume;
}

} // namespace

void SimulatedVolumes::mount(const std::string& folderPath, const std::string& name)
{
    const std::string path = checkedPath(folderPath);
    const std::string shownName = name.empty() ? files::baseName(path) : name;
    // A folder already registered keeps its place, its registration number and its other settings.
    if (seams::SimulatedVolume* volume = find(path)) {
        volume->name = shownName;
        return;
    }
    // Each registration is a mount of its own, so a volume taken away and registered again is not
    // the volume that was listed before.
    static uint64_t registrations = 0;
    // Numbers start at 1 and go on counting across reset, because the counter lives outside the
    // seam.
    seams::volumeSeam().volumes.push_back(
        seams::SimulatedVolume{path, shownName, std::nullopt, std::nullopt, ++registrations});
}

void SimulatedVolumes::unmount(const std::string& folderPath)
{
    const std::string path = checkedPath(folderPath);
    auto& volumes = seams::volumeSeam().volumes;
    // A folder that is not registered is no error here: nothing matches and the erased range is
    // empty.
    volumes.erase(std::remove_if(volumes.begin(), volumes.end(), [&](const seams::SimulatedVolume& v) { return v.path == path; }),
                  volumes.end());
}

void SimulatedVolumes::hideRealMounts(bool hide)
{
    seams::volumeSeam().hideRealMounts = hide;
}

void SimulatedVolumes::setMountInfo(const std::string& text)
{
    seams::volumeSeam().mountInfoText = text;
}

void SimulatedVolumes::setFreeBytes(const std::string& folderPath, double freeBytes)
{
    registered(folderPath).freeBytes = freeBytes;
}

void SimulatedVolumes::setUnmountResult(const std::string& folderPath, int32_t code)
{
    registered(folderPath).unmountResult = code;
}

std::vector<std::string> SimulatedVolumes::unmountRequests()
{
    return seams::volumeSeam().unmountRequests;
}

void SimulatedVolumes::reset()
{
    seams::volumeSeam() = seams::VolumeSeam{};
}

// The order matters: reset replaces the whole seam, the hide flag included, so hiding first would
// be undone.
SimulatedVolumesScope::SimulatedVolumesScope()
{
    SimulatedVolumes::reset();
    SimulatedVolumes::hideRealMounts(true);
}

SimulatedVolumesScope::~SimulatedVolumesScope()
{
    SimulatedVolumes::reset();
}

} // namespace platform::testing
