#pragma once

// Points the program's temporary folder (which it makes under TMPDIR and keeps, as a user's
// would be kept) into a folder of the benchmark's own, removed when the benchmark ends, so that
// a run leaves nothing in the system's temporary folder. Child processes inherit the folder and
// leave its removal to the parent.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string& ownTemporaryFolder()
{
    static std::string own;
    return own;
}

// Removes the folder now, for a benchmark that ends with _Exit (which runs no exit handlers).
inline void removeOwnTemporaryFolder()
{
    std::error_code ignored;
    if (!ownTemporaryFolder().empty())
        std::filesystem::remove_all(ownTemporaryFolder(), ignored);
    ownTemporaryFolder().clear();
}

inline void useOwnTemporaryFolder(const char* benchmark)
{
    std::string& own = ownTemporaryFolder();
    if (std::getenv("MELODRIFT_BENCH_TMPDIR"))
        return;
    own = (std::filesystem::temp_directory_path() / (std::string(benchmark) + "-tmp-XXXXXX")).string();
    if (!mkdtemp(own.data())) {
        std::perror("temporary folder");
        own.clear();
        return;
    }
    setenv("TMPDIR", own.c_str(), 1);
    setenv("MELODRIFT_BENCH_TMPDIR", own.c_str(), 1);
    std::atexit(removeOwnTemporaryFolder);
}
