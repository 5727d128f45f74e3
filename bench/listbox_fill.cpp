// Fills a hidden 20-column list with 60,000 rows from a cooperative thread, the way the song
// list is refilled after a load (an empty row, then each cell, yielding after every cell), and
// prints the time it took and the memory it added. Run by hand: build-*/bench/listbox_fill
//
// Targets: 150 ms or less, 60 MB or less above the empty list.

#include "platform/runtime/Application.h"
#include "platform/runtime/Thread.h"
#include "platform/runtime/Yield.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kRows = 60000;
constexpr int kColumns = 20;

// A status field of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

// Cells shaped like a song row: numbers, names of 10-30 characters, a device path, dates.
std::array<std::string, kColumns> rowCells(int r)
{
    const std::string n = std::to_string(r);
    return {n,
            "Song Title Number " + n,
            "Artist Name " + std::to_string(r % 700),
            "Album Name " + std::to_string(r % 2500),
            "Alternative",
            "MPEG audio file",
            ":iPod_Control:Music:F" + std::to_string(r % 50) + ":ABCD" + n + ".mp3",
            "Unnamed Composer",
            "Comment " + std::to_string(r % 13),
            "4.5 MB",
            "3:45",
            "192 kbps",
            "05",
            "2004",
            "3",
            "1/2/2005  10:11 AM",
            "3/4/2006  11:12 PM",
            "5/6/2007  1:02 AM",
            std::to_string(r % 40),
            std::to_string(100000 + r)};
}

struct Filler : platform::Thread {
    platform::Listbox* list = nullptr;
    const std::vector<std::array<std::string, kColumns>>* rows = nullptr;
    bool done = false;
    void Event_Run() override
    {
        for (const auto& cells : *rows) {
            list->AddRow("");
            const int row = list->LastIndex;
            for (int c = 0; c < kColumns; ++c) {
                list->Cell(row, c) = cells[static_cast<size_t>(c)];
                platform::Yield();
            }
            platform::Yield();
        }
        done = true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::Application application(argc, argv);

    // The texts are made before measuring, so only the list's own cost is counted.
    std::vector<std::array<std::string, kColumns>> rows;
    rows.reserve(kRows);
    for (int r = 0; r < kRows; ++r)
        rows.push_back(rowCells(r));

    platform::Window window("BenchWindow");
    window.Width = 660;
    window.Height = 615;
    platform::Listbox list;
    list.Left = 20;
    list.Top = 20;
    list.Width = 617;
    list.Height = 308;
    list.ColumnCount = kColumns;
    list.HasHeading = true;
    list.ColumnWidths = "50,100,100,100,100,100,100,100,100,50,50,50,50,50,50,125,125,125,100,0";
    window.addControl("ListBox1", list);
    window.Show();
    list.Visible = false;
    QCoreApplication::processEvents();

    const long rssBefore = statusKb("VmRSS");
    auto filler = std::make_shared<Filler>();
    filler->list = &list;
    filler->rows = &rows;
    QElapsedTimer clock;
    clock.start();
    filler->Run();
    while (!filler->done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double fillMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    list.Visible = true; // the view learns of every row when it is shown
    QCoreApplication::processEvents();
    const double shownMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const long rssAfter = statusKb("VmRSS");
    const long hwm = statusKb("VmHWM");

    std::printf("listbox_fill: %d rows x %d cells from a thread, hidden: %.1f ms (shown after %.1f ms), "
                "memory added %.1f MB (VmRSS %.1f -> %.1f MB, VmHWM %.1f MB), rows %d\n",
                kRows, kColumns, fillMs, shownMs, (rssAfter - rssBefore) / 1024.0, rssBefore / 1024.0,
                rssAfter / 1024.0, hwm / 1024.0, static_cast<int>(list.ListCount));
    window.Close();
    return 0;
}
