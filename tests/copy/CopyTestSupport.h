#pragma once

#include "support/FileSizeLimit.h"
#include "support/Files.h"
#include "support/MainWindow.h"
#include "support/ScratchFolder.h"
#include "support/Threads.h"

// Helpers shared by the copy engine's tests: a scratch folder, files of known bytes, a thread
// that runs a function, and a guard that makes writes past a size fail as on a full disk.

#include "platform/files/FolderItem.h"
#include "platform/runtime/Thread.h"
#include "platform/testing/EventLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace copytest {

namespace fs = std::filesystem;

class ScratchFolder : public testsupport::ScratchFolder {
public:
    ScratchFolder() : testsupport::ScratchFolder("copytest") {}
};

// `size` bytes that differ from file to file (by `seed`) and from position to position.
inline std::string patternBytes(int64_t size, uint32_t seed)
{
    std::string bytes(static_cast<size_t>(size), '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<char>(x & 0xFF);
    }
    return bytes;
}

using testsupport::readFile;
using testsupport::writeFile;

inline platform::FolderItemRef item(const fs::path& path)
{
    return platform::FolderItem::fromPath(path.string());
}

// Every name in `folder` (not recursive), sorted.
inline std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using testsupport::FunctionThread;
using testsupport::runInThread;

using testsupport::FileSizeLimit;

} // namespace copytest

// --- The main window in tests ---------------------------------------------------------------

#include "shell/MainWindow.h"
#include "shell/Module1.h"

namespace copytest {

// The main window, opened as the program opens it, with the list controller and the device
// poll stopped so that no tick rebuilds the lists a test has set up (a test that wants them
// starts them).
inline MainWindow& mainWindow()
{
    return testsupport::quietMainWindow();
}

// Shows exactly one of the four song lists (or none for -1): 0 ListBox1, 1 ListBox1b,
// 2 ListBox1c, 3 ListBox1d.
inline void showOnlySongList(MainWindow& window, int which)
{
    platform::Listbox* lists[] = {&window.ListBox1, &window.ListBox1b, &window.ListBox1c, &window.ListBox1d};
    for (int i = 0; i < 4; ++i)
        lists[i]->Visible = (i == which);
}

// A song-list row of 20 cells, as the song table holds it. Every field has its own initialiser, so
// a row written as {"1", "Title"} leaves the rest at their defaults without a warning.
struct SongRow {
    std::string num{};
    std::string song{};
    std::string artist{};
    std::string album{};
    std::string location{};
    std::string composer{};
    std::string size = "1.0 MB";
    std::string track{};
    std::string songID{};
};

inline void addSongRow(platform::Listbox& list, const SongRow& row)
{
    std::vector<std::string> cells(20);
    cells[0] = row.num;
    cells[1] = row.song;
    cells[2] = row.artist;
    cells[3] = row.album;
    cells[6] = row.location;
    cells[7] = row.composer;
    cells[9] = row.size;
    cells[12] = row.track;
    cells[19] = row.songID;
    list.AddRow(cells);
}

inline void clearSongLists(MainWindow& window)
{
    for (platform::Listbox* list : {&window.ListBox1, &window.ListBox1b, &window.ListBox1c, &window.ListBox1d})
        list->DeleteAllRows();
}

} // namespace copytest
