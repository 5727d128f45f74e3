/*
 * Handles paths as text, turns errno values into FileError codes and looks up the home folder,
 * programs and folder entries. normalisedPath brings a path into the form the other path helpers
 * count on: absolute, without a trailing slash, "." or "..". It does not look at the disk, so
 * symbolic links stay unresolved.
 */
#include "platform/files/FilesInternal.h"

#include "platform/files/FolderItem.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform::files {

int fileErrorFromErrno(int error)
{
    // Several errno values share one code, so the original cannot be recovered from it. Those not
    // listed, such as EXDEV or EBADF, become IOError.
    switch (error) {
    case 0:
        return NoError;
    case ENOENT:
    case ENOTDIR:
        return FileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return AccessDenied;
    case ENOMEM:
        return NotEnoughMemory;
    case EBUSY:
    case ETXTBSY:
    case EEXIST:
        return FileInUse;
    case EINVAL:
    case ENAMETOOLONG:
    case EILSEQ:
        return InvalidName;
    case ENOTEMPTY:
        return FolderNotEmpty;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return DiskFull;
    default:
        return IOError;
    }
}

std::optional<std::string> normalisedPath(const std::string& path)
{
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
        return std::nullopt;
    std::vector<std::string> parts;
    size_t start = 1;
    // "/a//b/../c/" gives the parts a and b, loses b to "..", gains c and ends as "/a/c". A ".."
    // at the root is ignored.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    return result.empty() ? std::string("/") : result;
}

bool isValidChildName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The root already ends in a slash, so it is joined without another one.
std::string joinPath(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string parentPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string baseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool pathIsInside(const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    if (path.compare(0, folder.size(), folder) != 0)
        return false;
    // A common beginning is not enough: "/a/bc" starts with "/a/b" but has "c", not a slash, at
    // index 4, so it is not inside.
    return path.size() == folder.size() || path[folder.size()] == '/';
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    // The result can be dereferenced unchecked: a C string that starts with a slash is neither
    // relative nor empty and holds no NUL, the cases normalisedPath refuses.
    if (home && home[0] == '/')
        return *normalisedPath(home);
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return *normalisedPath(entry->pw_dir);
    return {};
}

// A name with a slash is refused, as it would reach outside the listed folders. The first match in
// PATH order wins.
std::string findOnPath(const std::string& program)
{
    if (program.empty() || program.find('/') != std::string::npos)
        return {};
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        // An empty entry would mean the current folder, which a careful program never searches.
        if (!dir.empty() && dir[0] == '/') {
            const std::string candidate = joinPath(dir, program);
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

// Takes over `dir` and closes it. A null `dir`, as a failed opendir returns, gives an empty list.
std::vector<std::string> readAndCloseEntries(DIR* dir)
{
    std::vector<std::string> names;
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

} // namespace platform::files
