#pragma once

#include "support/FileSizeLimit.h"
#include "support/ScratchFolder.h"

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

inline void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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

// A cooperative thread that runs `body`; done() tells when it has returned.
class FunctionThread : public platform::Thread {
public:
    explicit FunctionThread(std::function<void()> body) : m_body(std::move(body)) {}
    void Event_Run() override
    {
        m_body();
        m_done = true;
    }
    bool done() const { return m_done; }

private:
    std::function<void()> m_body;
    bool m_done = false;
};

inline std::shared_ptr<FunctionThread> runInThread(std::function<void()> body)
{
    auto thread = std::make_shared<FunctionThread>(std::move(body));
    thread->Run();
    return thread;
}

using testsupport::FileSizeLimit;

} // namespace copytest

// --- The main window in tests ---------------------------------------------------------------

#include "help/TroubleshootingWindow.h"
#include "platform/runtime/Timer.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

namespace copytest {

// The main window, opened as the program opens it, with the list controller and the device
// poll stopped so that no tick rebuilds the lists a test has set up (a test that wants them
// starts them). Its start-up shows the troubleshooting window modally when no preferences were
// read; a timer closes it so the start-up can go on.
inline MainWindow& mainWindow()
{
    if (!MainWindow::exists()) {
        platform::Timer closer;
        closer.Period = 20;
        closer.Action = [] {
            if (TroubleshootingWindow::exists())
                TroubleshootingWindow::instance().Close();
        };
        closer.Mode = 2;
        MainWindow::instance();
        closer.Mode = 0;
    }
    MainWindow& window = MainWindow::instance();
    window.ListTimer.Mode = 0;
    window.FindiPodTimer.Mode = 0;
    return window;
}

// Shows exactly one of the four song lists (or none for -1): 0 ListBox1, 1 ListBox1b,
// 2 ListBox1c, 3 ListBox1d.
inline void showOnlySongList(MainWindow& window, int which)
{
    platform::Listbox* lists[] = {&window.ListBox1, &window.ListBox1b, &window.ListBox1c, &window.ListBox1d};
    for (int i = 0; i < 4; ++i)
        lists[i]->Visible = (i == which);
}

// A song-list row of 20 cells, as the song table holds it.
struct SongRow {
    std::string num;
    std::string song;
    std::string artist;
    std::string album;
    std::string location;
    std::string composer;
    std::string size = "1.0 MB";
    std::string track;
    std::string songID;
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
