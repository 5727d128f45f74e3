#include "platform/files/SpecialFolder.h"

#include "platform/files/FilesInternal.h"
#include "platform/files/FolderItem.h"
#include "platform/files/Seams.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#ifndef MELODRIFT_RESOURCES_FROM_PROGRAM
#define MELODRIFT_RESOURCES_FROM_PROGRAM "../share/melodrift"
#endif

#ifndef MELODRIFT_APPLICATIONS_DIR
#define MELODRIFT_APPLICATIONS_DIR "/usr/share/applications"
#endif

namespace platform {

using namespace files;

namespace {

FolderItemRef existingFolder(const std::string& path)
{
    FolderItemRef item = FolderItem::fromPath(path);
    if (item && item->Directory())
        return item;
    return nullptr;
}

std::string configHome()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return *normalisedPath(config);
    const std::string home = homeFolder();
    return home.empty() ? std::string() : joinPath(home, ".config");
}

// mkdir -p, the folders it makes readable only by the user.
bool makeFolders(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    if (path != "/" && !makeFolders(parentPath(path)))
        return false;
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// A folder that only this user can enter: made with mode 0700, or an existing one that is ours,
// is not a link and that nobody else can write to (one that others could read is closed).
bool isPrivateFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return false;
    if (st.st_mode & 022)
        return false; // someone else may have put things inside
    if ((st.st_mode & 077) && chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

std::string temporaryBase()
{
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && tmp[0] == '/')
        return *normalisedPath(tmp);
    return "/tmp";
}

// The folder named by XDG_<key>_DIR in user-dirs.dirs, else `fallback` in the home folder.
std::string userDirectory(const std::string& key, const std::string& fallback)
{
    const std::string home = homeFolder();
    if (home.empty())
        return {};
    std::ifstream file(joinPath(configHome(), "user-dirs.dirs"));
    std::string line;
    const std::string prefix = "XDG_" + key + "_DIR=\"";
    while (std::getline(file, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0 || line.back() != '"')
            continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        std::optional<std::string> path = normalisedPath(value);
        // Set to the home folder itself, the entry means the folder is switched off.
        if (!path || *path == home)
            return {};
        return *path;
    }
    return joinPath(home, fallback);
}

} // namespace

namespace SpecialFolder {

FolderItemRef Preferences()
{
    const std::string path = configHome();
    if (path.empty() || !makeFolders(path))
        return nullptr;
    return existingFolder(path);
}

FolderItemRef Temporary()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        struct stat st;
        const std::string base = *normalisedPath(runtime);
        if (lstat(base.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && !(st.st_mode & 077)) {
            const std::string path = joinPath(base, "melodrift");
            if (isPrivateFolder(path))
                return existingFolder(path);
        }
    }
    const std::string base = temporaryBase();
    const std::string shared = joinPath(base, "melodrift-" + std::to_string(getuid()));
    if (isPrivateFolder(shared))
        return existingFolder(shared);
    // The usual name is taken by someone else: a fresh folder of our own for this process.
    static std::string fresh;
    if (fresh.empty() || !isPrivateFolder(fresh)) {
        std::string pattern = shared + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return nullptr;
        fresh = pattern;
    }
    return existingFolder(fresh);
}

FolderItemRef Music()
{
    const std::string path = userDirectory("MUSIC", "Music");
    return path.empty() ? nullptr : existingFolder(path);
}

FolderItemRef Desktop()
{
    const std::string path = userDirectory("DESKTOP", "Desktop");
    return path.empty() ? nullptr : existingFolder(path);
}

FolderItemRef Applications()
{
    const seams::SystemSeam& seam = seams::systemSeam();
    return existingFolder(seam.applicationsFolder.value_or(MELODRIFT_APPLICATIONS_DIR));
}

namespace {
// The running executable's path, empty when it cannot be read.
std::string executablePath()
{
    char executable[PATH_MAX];
    const ssize_t size = readlink("/proc/self/exe", executable, sizeof executable - 1);
    return size <= 0 ? std::string() : std::string(executable, static_cast<size_t>(size));
}
} // namespace

FolderItemRef ApplicationFolder()
{
    const seams::SystemSeam& seam = seams::systemSeam();
    if (seam.applicationFolder)
        return existingFolder(*seam.applicationFolder);
    const std::string executable = executablePath();
    if (executable.empty())
        return nullptr;
    return existingFolder(parentPath(executable));
}

FolderItemRef Resources()
{
    FolderItemRef folder = ApplicationFolder();
    if (!folder)
        return nullptr;
    const std::optional<std::string> path =
        normalisedPath(joinPath(folder->POSIXPath(), MELODRIFT_RESOURCES_FROM_PROGRAM));
    return path ? existingFolder(*path) : nullptr;
}

FolderItemRef ExecutableFile()
{
    FolderItemRef folder = ApplicationFolder();
    const std::string executable = executablePath();
    if (!folder || executable.empty())
        return nullptr;
    return folder->Child(executable.substr(executable.rfind('/') + 1));
}

} // namespace SpecialFolder

FolderItemRef TemporaryFolder()
{
    return SpecialFolder::Temporary();
}

FolderItemRef PreferencesFolder()
{
    return SpecialFolder::Preferences();
}

} // namespace platform
