#pragma once

// Helpers shared by the files platform's sources; not part of its interface.

#include <dirent.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::files {

// Marks that items may have been added, removed or renamed through this layer, so no kept folder
// listing is used again.
void noteFolderChange();

// FileError for an errno value.
int fileErrorFromErrno(int error);

// "/" + parts, with "." and empty parts dropped and ".." taking back one level; nothing for an
// empty or relative path or one holding a NUL byte.
std::optional<std::string> normalisedPath(const std::string& path);
// Whether `name` can name an item inside a folder: not empty, not "." or "..", no "/" or NUL.
bool isValidChildName(const std::string& name);
std::string joinPath(const std::string& folder, const std::string& name);
std::string parentPath(const std::string& path);   // "/" for "/" and for "/x"
std::string baseName(const std::string& path);     // "" for "/"
// Whether `path` is `folder` or lies inside it.
bool pathIsInside(const std::string& path, const std::string& folder);

// The names in an open folder listing ("." and ".." left out), in the listing's order; closes it.
std::vector<std::string> readAndCloseEntries(DIR* dir);

// The name shown for the root file system: its label, or "File System".
std::string rootVolumeName();

// The user's home folder ($HOME when absolute, else the password database's entry).
std::string homeFolder();
// The executable file named `program` on PATH, or empty.
std::string findOnPath(const std::string& program);

} // namespace platform::files
