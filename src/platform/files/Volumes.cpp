#include "platform/files/Volumes.h"

#include "platform/files/FilesInternal.h"
#include "platform/files/FolderItem.h"
#include "platform/files/Seams.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

using namespace files;

namespace {

struct MountEntry {
    uint64_t mountId = 0;
    std::string device; // "major:minor"
    std::string mountPoint;
    std::string source;
    std::string fileSystem;
};

// mountinfo writes space, tab, newline and backslash in paths as octal escapes ("\040").
std::string unescapeOctal(const std::string& field)
{
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// Lines of /proc/self/mountinfo: "id parent major:minor root mountpoint options [optional...] -
// fstype source superoptions". A line that does not have that shape is skipped. A mount point
// listed twice (one mount over another) keeps its first place and the later mount's details.
std::vector<MountEntry> parseMountInfo(const std::string& text)
{
    std::vector<MountEntry> entries;
    std::map<std::string, size_t> seen;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> parts;
        std::string part;
        while (fields >> part)
            parts.push_back(part);
        size_t dash = 0;
        for (size_t i = 6; i < parts.size(); ++i)
            if (parts[i] == "-") {
                dash = i;
                break;
            }
        if (dash == 0 || dash + 1 >= parts.size())
            continue;
        MountEntry entry;
        entry.mountId = std::strtoull(parts[0].c_str(), nullptr, 10);
        entry.device = parts[2];
        entry.mountPoint = unescapeOctal(parts[4]);
        entry.fileSystem = parts[dash + 1];
        entry.source = dash + 2 < parts.size() ? unescapeOctal(parts[dash + 2]) : std::string();
        std::optional<std::string> normal = normalisedPath(entry.mountPoint);
        if (!normal)
            continue;
        entry.mountPoint = *normal;
        if (auto it = seen.find(entry.mountPoint); it != seen.end()) {
            entries[it->second] = entry;
        } else {
            seen[entry.mountPoint] = entries.size();
            entries.push_back(entry);
        }
    }
    return entries;
}

// Removable and attached media as desktop file managers show them.
bool isUserVisibleMount(const std::string& mountPoint)
{
    return pathIsInside(mountPoint, "/mnt") || (pathIsInside(mountPoint, "/media") && mountPoint != "/media") ||
           (pathIsInside(mountPoint, "/run/media") && mountPoint != "/run/media");
}

// statx's never-reused mount ID (Linux 6.8), which older headers do not name.
constexpr unsigned kMountIdUnique = 0x00004000U;

// The system's mount table. Reading it makes the kernel write a line per mount, which costs more
// than a small database's load, and the program asks for the volumes several times in one load.
// So the table read last is kept until the kernel marks the open file (POLLPRI), which it does
// whenever a mount appears or goes; the file is read again then.
std::vector<MountEntry> systemMountEntries()
{
    static std::mutex lock;
    static int fd = -1;
    static bool current = false;
    static std::vector<MountEntry> entries;
    const std::lock_guard<std::mutex> hold(lock);
    if (fd < 0) {
        fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        current = false;
    }
    if (fd >= 0 && current) {
        pollfd changed{fd, POLLPRI, 0};
        if (::poll(&changed, 1, 0) >= 0 && (changed.revents & (POLLPRI | POLLERR)) == 0)
            return entries;
    }
    std::string text;
    if (fd >= 0 && ::lseek(fd, 0, SEEK_SET) == 0) {
        char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                current = got == 0;
                break;
            }
            text.append(buffer, static_cast<size_t>(got));
        }
    } else {
        std::ifstream file("/proc/self/mountinfo");
        std::ostringstream whole;
        whole << file.rdbuf();
        text = whole.str();
        current = false;
    }
    entries = parseMountInfo(text);
    // The kernel reuses a freed mount's number, and a device's number too, for the next mount:
    // an unmount and another mount in the same place can look the same in the table. Where the
    // kernel has them, mounts also carry an ID that is never reused; it is asked for here, once
    // per reading of the table, and only for the mounts that can be listed as volumes.
    for (MountEntry& entry : entries) {
        if (!isUserVisibleMount(entry.mountPoint))
            continue;
        struct statx info {};
        if (::statx(AT_FDCWD, entry.mountPoint.c_str(), AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, kMountIdUnique, &info) == 0 &&
            (info.stx_mask & kMountIdUnique) != 0)
            entry.mountId = info.stx_mnt_id;
    }
    return entries;
}

std::vector<MountEntry> mountEntries()
{
    const seams::VolumeSeam& seam = seams::volumeSeam();
    if (seam.mountInfoText)
        return parseMountInfo(*seam.mountInfoText);
    return systemMountEntries();
}

// Volume reference numbers: handed out per mount point, from -100 down, and kept for the life
// of the process so a number stays valid while its volume is mounted.
int vRefNumFor(const std::string& mountPoint)
{
    static std::map<std::string, int> numbers{{"/", -100}};
    static int next = -101;
    auto it = numbers.find(mountPoint);
    if (it != numbers.end())
        return it->second;
    const int number = next > INT_MIN ? next-- : next;
    numbers[mountPoint] = number;
    return number;
}

std::string labelOf(const std::string& source)
{
    if (source.empty() || source[0] != '/')
        return {};
    char resolved[PATH_MAX];
    if (!realpath(source.c_str(), resolved))
        return {};
    const std::string device = resolved;
    DIR* dir = opendir("/dev/disk/by-label");
    if (!dir)
        return {};
    std::string label;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        char target[PATH_MAX];
        if (realpath(("/dev/disk/by-label/" + name).c_str(), target) && device == target) {
            label = unescapeOctal(name);
            // udev writes other unsafe bytes as "\x2f" and the like.
            std::string clean;
            for (size_t i = 0; i < label.size(); ++i) {
                if (label[i] == '\\' && i + 3 < label.size() && label[i + 1] == 'x') {
                    clean += static_cast<char>(std::strtol(label.substr(i + 2, 2).c_str(), nullptr, 16));
                    i += 3;
                } else {
                    clean += label[i];
                }
            }
            label = clean;
            break;
        }
    }
    closedir(dir);
    return label;
}

} // namespace

namespace files {

std::string rootVolumeName()
{
    // The label does not change while the program runs.
    static const std::string name = [] {
        for (const MountEntry& entry : mountEntries())
            if (entry.mountPoint == "/") {
                const std::string label = labelOf(entry.source);
                if (!label.empty() && label.find('/') == std::string::npos)
                    return label;
            }
        return std::string("File System");
    }();
    return name;
}

} // namespace files

std::vector<MountedVolume> mountedVolumes()
{
    const seams::VolumeSeam& seam = seams::volumeSeam();
    const std::vector<MountEntry> entries = mountEntries();
    std::vector<MountedVolume> volumes;

    MountedVolume root;
    root.mountPoint = "/";
    root.name = rootVolumeName();
    root.vRefNum = vRefNumFor("/");
    for (const MountEntry& entry : entries)
        if (entry.mountPoint == "/") {
            root.source = entry.source;
            root.fileSystem = entry.fileSystem;
            root.mountId = entry.mountId;
            root.device = entry.device;
        }
    volumes.push_back(root);

    if (!seam.hideRealMounts) {
        for (const MountEntry& entry : entries) {
            if (!isUserVisibleMount(entry.mountPoint))
                continue;
            MountedVolume volume;
            volume.mountPoint = entry.mountPoint;
            volume.name = baseName(entry.mountPoint);
            volume.source = entry.source;
            volume.fileSystem = entry.fileSystem;
            volume.mountId = entry.mountId;
            volume.device = entry.device;
            volume.vRefNum = vRefNumFor(entry.mountPoint);
            volumes.push_back(volume);
        }
    }
    for (const seams::SimulatedVolume& simulated : seam.volumes) {
        MountedVolume volume;
        volume.mountPoint = simulated.path;
        volume.name = simulated.name;
        volume.simulated = true;
        volume.mountId = simulated.serial;
        volume.vRefNum = vRefNumFor(simulated.path);
        volumes.push_back(volume);
    }
    return volumes;
}

MountedVolume volumeHolding(const std::string& absolutePath)
{
    const std::vector<MountedVolume> volumes = mountedVolumes();
    const MountedVolume* best = &volumes.front();
    for (const MountedVolume& volume : volumes)
        if (pathIsInside(absolutePath, volume.mountPoint) && volume.mountPoint.size() >= best->mountPoint.size())
            best = &volume;
    return *best;
}

int VolumeCount()
{
    return static_cast<int>(mountedVolumes().size());
}

FolderItemRef Volume(int index)
{
    const std::vector<MountedVolume> volumes = mountedVolumes();
    if (index < 0 || static_cast<size_t>(index) >= volumes.size())
        return nullptr;
    return FolderItem::fromPath(volumes[static_cast<size_t>(index)].mountPoint);
}

FolderItemRef rootIfStillMounted(const MountedVolume& listed)
{
    if (listed.mountPoint == "/")
        return FolderItem::fromPath("/");
    for (const MountedVolume& volume : mountedVolumes())
        if (volume.mountPoint == listed.mountPoint && volume.simulated == listed.simulated &&
            volume.mountId == listed.mountId && volume.device == listed.device)
            return FolderItem::fromPath(volume.mountPoint);
    return nullptr;
}

} // namespace platform
