// The copy engine with everything around it real: an iPod tree written by libgpod with real
// audio files, found by the device poll and loaded by the database reader, listed by the list
// controller, selected and copied through the toolbar's commands into a fresh folder. Every
// copy is compared byte for byte with its source, and its path with the one the settings ask
// for, worked out here from the cells the song list shows.

#include "copy/NewCopyThread.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "platform/testing/EventLoop.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/testing/SimulatedVolumes.h"

#include "CopyTestSupport.h"
#include "support/SteppedWait.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

using namespace copytest;
namespace seam = platform::testing;

namespace {

constexpr int kTracks = 40;

// The fixture tool: named by MELODRIFT_FIXTURE_TOOL, else the one built beside this test.
std::string fixtureTool()
{
    if (const char* tool = std::getenv("MELODRIFT_FIXTURE_TOOL"))
        return tool;
    std::error_code error;
    const fs::path beside = fs::read_symlink("/proc/self/exe", error).parent_path() / "make_ipod_tree";
    return !error && fs::exists(beside) ? beside.string() : std::string();
}

std::string quoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What the settings ask of one name cell, written out from the rules rather than taken from the
// engine: one period at each end becomes "_", white space goes at both ends, ":" becomes "_",
// with "Remove Special Characters" eighteen more characters too.
std::string expectedCell(std::string name, bool forPC)
{
    if (!name.empty() && name.front() == '.')
        name.front() = '_';
    if (!name.empty() && name.back() == '.')
        name.back() = '_';
    const auto white = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!name.empty() && white(name.front()))
        name.erase(name.begin());
    while (!name.empty() && white(name.back()))
        name.pop_back();
    for (char& c : name) {
        if (c == ':')
            c = '_';
        if (forPC && std::string("\\*?\"<>|$&()[{;~`'").find(c) != std::string::npos)
            c = '_';
    }
    return name;
}

// A folder or file name must be one path component: "/" becomes "_", and nothing becomes "_".
std::string expectedComponent(std::string name)
{
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name.empty() ? "_" : name;
}

class CopyEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = &mainWindow();
        ASSERT_FALSE(fixtureTool().empty()) << "no fixture tool: MELODRIFT_FIXTURE_TOOL is not set";
        Module1::copyOverOrig = false;
        Module1::OnlyIfNewerModDate = false;
        Module1::DisableFreeSpaceCheck = false;
        Module1::CancelList = false;
        Module1::needToAddToLibrary = false;

        // The device: a libgpod tree with real audio files, mounted as a volume.
        device = scratch / "Pod";
        fs::create_directories(device);
        const std::string command = quoted(fixtureTool()) + " " + quoted(device.string()) +
                                    " --tracks " + std::to_string(kTracks) + " --seed 7 --audio --name 'Copy Pod'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        seam::SimulatedVolumes::mount(device.string(), "Pod");

        // The program finds it and lists its songs, as it does on its own timers.
        window->FindiPodTimer.Mode = 2;
        window->ListTimer.Mode = 2;
        ASSERT_TRUE(testsupport::steppedUntil(
            [&] { return window->ListBox1.Visible && window->ListBox1.ListCount == kTracks; }, 20000))
            << "the device's songs were not listed";
        window->FindiPodTimer.Mode = 0;
    }
    void TearDown() override
    {
        window->ListTimer.Mode = 0;
        window->FindiPodTimer.Mode = 0;
        window->EraseInterface();
        EXPECT_TRUE(seam::pendingExpectations().empty()) << seam::pendingExpectations().front();
    }

    std::string status() { return window->NumDisplayedStatic.Text; }

    // The device file of a Location cell.
    fs::path sourceOf(const std::string& location) const
    {
        fs::path path = device;
        size_t from = location.find(':');
        while (from != std::string::npos) {
            const size_t next = location.find(':', from + 1);
            path /= location.substr(from + 1, next == std::string::npos ? std::string::npos : next - from - 1);
            from = next;
        }
        return path;
    }

    // Where each listed row must arrive under `destination`, in list order, for folder layout 2
    // ("Artist / Album") and naming rule 2 ("Track_Song Name"); a path taken by an earlier song
    // of the run is followed by "1_", "2_" ... as the next free name.
    std::vector<std::pair<fs::path, fs::path>> expectedCopies(const fs::path& destination, bool forPC)
    {
        std::vector<std::pair<fs::path, fs::path>> copies;
        std::set<fs::path> taken;
        platform::Listbox& list = window->ListBox1;
        for (int row = 0; row < list.ListCount; ++row) {
            const std::string location = list.Cell(row, Module1::fldCol);
            const std::string ext = location.size() > 4 && location[location.size() - 4] == '.'
                                        ? location.substr(location.size() - 4)
                                        : std::string();
            const fs::path folder = destination / expectedComponent(expectedCell(list.Cell(row, Module1::artCol), forPC)) /
                                    expectedComponent(expectedCell(list.Cell(row, Module1::albCol), forPC));
            const std::string name = expectedComponent(list.Cell(row, Module1::trackNumCol).get() + "_" +
                                                       expectedCell(list.Cell(row, Module1::songCol), forPC) + ext);
            fs::path target = folder / name;
            for (int n = 1; taken.count(target) > 0; ++n)
                target = folder / (std::to_string(n) + "_" + name);
            taken.insert(target);
            copies.emplace_back(sourceOf(location), target);
        }
        return copies;
    }

    void expectCopies(const fs::path& destination, bool forPC)
    {
        const auto copies = expectedCopies(destination, forPC);
        std::set<std::string> expectedFiles;
        for (const auto& [source, target] : copies) {
            SCOPED_TRACE(target.string());
            expectedFiles.insert(fs::relative(target, destination).string());
            ASSERT_TRUE(fs::exists(source)) << source;
            ASSERT_TRUE(fs::exists(target)) << "missing copy";
            EXPECT_GT(fs::file_size(source), 0u);
            EXPECT_TRUE(readFile(target) == readFile(source)) << "the copy differs from " << source;
        }
        // Nothing else was written: no partial or temporary file, no stray folder level.
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(destination))
            if (!entry.is_directory())
                files.insert(fs::relative(entry.path(), destination).string());
        EXPECT_EQ(files, expectedFiles);
        EXPECT_EQ(files.size(), static_cast<size_t>(kTracks));
    }

    ScratchFolder scratch;
    seam::SimulatedVolumesScope volumes;
    MainWindow* window = nullptr;
    seam::ScriptedAnswersScope script;
    fs::path device;
};

} // namespace

TEST_F(CopyEndToEnd, CopiesTheSelectedSongsOfALoadedDeviceIntoAFreshFolder)
{
    // The status line follows the list within a tick of every change.
    EXPECT_TRUE(testsupport::steppedUntil(
        [&] { return status() == std::to_string(kTracks) + " Songs Displayed, 0 Songs Selected (0.0 MB)"; }, 1000))
        << status();
    window->ListBox1.Selected(3) = true;
    EXPECT_TRUE(testsupport::steppedUntil([&] { return Module1::selectedSongs == 1; }, 1000));
    EXPECT_NE(status().find(std::to_string(kTracks) + " Songs Displayed, 1 Songs Selected ("), std::string::npos) << status();
    window->ListBox1.Selected(3) = false;
    EXPECT_TRUE(testsupport::steppedUntil([&] { return Module1::selectedSongs == 0; }, 1000));

    // Copy with nothing selected asks whether all the music is meant, then copies all of it.
    Module1::CopyDestFolderType = 2;
    Module1::RenameSongsWhenCopied = 2;
    Module1::changeCharsForPC = true;
    const fs::path destination = scratch / "Fresh Copy";
    fs::create_directories(destination);
    seam::expectMessageBox("Do you really want to copy all of your music?", 6);
    seam::expectDialog(seam::DialogKind::SelectFolder, destination.string());
    window->CopyButton_Action();
    EXPECT_EQ(window->ListBox1.SelCount.get(), kTracks);
    EXPECT_EQ(Module1::selectedSongs, kTracks);
    ASSERT_TRUE(seam::processUntil([] { return !NewCopyThread::isRunActive(); }, 60000));

    expectCopies(destination, /*forPC=*/true);
    EXPECT_FALSE(ProgressWindow::exists());
    EXPECT_EQ(seam::shownMessageBoxes().size(), 1u) << "no message but the question";
}

TEST_F(CopyEndToEnd, ABackupCopiesEverySongFromAnyViewAndDropsNone)
{
    // Whatever the view, a backup shows and selects every song first.
    window->ListBox1.Visible = false;
    window->ListBox1c.Visible = true;
    Module1::CopyDestFolderType = 2;
    Module1::RenameSongsWhenCopied = 2;
    Module1::changeCharsForPC = false;
    const fs::path destination = scratch / "Backup";
    fs::create_directories(destination);
    seam::expectDialog(seam::DialogKind::SelectFolder, destination.string());
    window->BackupAction();
    EXPECT_TRUE(window->ListBox1.Visible.get());
    EXPECT_FALSE(window->ListBox1c.Visible.get());
    EXPECT_EQ(window->ListBox1.SelCount.get(), kTracks);
    EXPECT_TRUE(window->ListBox2.Selected(0));
    ASSERT_TRUE(seam::processUntil([] { return !NewCopyThread::isRunActive(); }, 60000));

    expectCopies(destination, /*forPC=*/false);
    EXPECT_TRUE(seam::shownMessageBoxes().empty());

    // A second backup into the same folder keeps every file it finds there and adds nothing.
    seam::resetScript();
    seam::expectDialog(seam::DialogKind::SelectFolder, destination.string());
    window->BackupAction();
    ASSERT_TRUE(seam::processUntil([] { return !NewCopyThread::isRunActive(); }, 60000));
    expectCopies(destination, /*forPC=*/false);
}
