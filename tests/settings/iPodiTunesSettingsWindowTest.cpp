// The Advanced iPod Settings sheet on a simulated iPod volume: what it shows of iTunesPrefs and
// the bytes it writes back.

#include "copy/CopyTestSupport.h"

#include "mobiledevice/MobileDevice.h"
#include "platform/files/Volumes.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/testing/SimulatedVolumes.h"
#include "settings/iPodiTunesSettingsWindow.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
namespace seam = platform::testing;

// A settings file of `length` bytes with every byte distinct from its neighbours, so a rewrite
// that moves or changes any other byte shows.
std::string prefsBytes(uint8_t manual, uint8_t disk, size_t length = 64)
{
    std::string bytes(length, '\0');
    // Byte i is 0x40 + i, cut to eight bits: with 200 bytes the value reaches 0 at index 192 and
    // counts on from there, so neighbours still differ.
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(0x40 + i);
    // The two length checks allow files too short for one or both settings. With 20 bytes the
    // manual byte is set and the disk argument is ignored.
    if (length > 10)
        bytes[10] = static_cast<char>(manual);
    if (length > 31)
        bytes[31] = static_cast<char>(disk);
    return bytes;
}

// Tells a replaced file from one written in place: a new file renamed over the old one brings
// another inode number, while writing in place keeps it. A failed stat leaves the zeroed struct,
// so the result is then 0.
ino_t inodeOf(const fs::path& p)
{
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_ino;
}

// Sets up by hand what a device search leaves behind: a mounted volume, its place in the volume
// list, the pop-up entry and the found flag. Tests write iTunesPrefs first and then open the
// window, which reads the file.
class AdvancedSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = &copytest::mainWindow();
        MobileDevice::connected = false;
        // Set before itunes() is called below, because both path helpers start from it.
        ipod = scratch.path() / "MY IPOD";
        fs::create_directories(itunes());
        seam::SimulatedVolumes::mount(ipod.string(), "MY IPOD");
        // As a search lists the volumes and finds the device on the last of them.
        Module1::searchedVolumes = platform::mountedVolumes();
        Module1::aAvailableiPods = {};
        // The volume mounted just above is the last in the list, so its index is the count minus
        // one.
        Module1::aAvailableiPods.Append(platform::VolumeCount() - 1);
        // As the device search lists a device: the pop-up's Change must not start a load.
        window->volPopLock = true;
        window->VolumePopup.DeleteAllRows();
        window->VolumePopup.AddRow("MY IPOD");
        window->VolumePopup.ListIndex = 0;
        window->volPopLock = false;
        Module1::iPodFound = true;
    }
    void TearDown() override
    {
        // The window goes first, while the device it refers to is still listed; exists() avoids
        // creating one here.
        if (iPodiTunesSettingsWindow::exists())
            iPodiTunesSettingsWindow::instance().Close();
        window->VolumePopup.DeleteAllRows();
        Module1::aAvailableiPods = {};
        Module1::iPodFound = false;
        EXPECT_TRUE(seam::pendingExpectations().empty());
        seam::processEventsFor(20);
    }

    fs::path itunes() const { return ipod / "iPod_Control" / "iTunes"; }
    fs::path prefs() const { return itunes() / "iTunesPrefs"; }

    // Whatever the window reads or reports on opening must be prepared before this call: the
    // settings file and the expected message boxes.
    iPodiTunesSettingsWindow& open()
    {
        iPodiTunesSettingsWindow& w = iPodiTunesSettingsWindow::instance();
        seam::processEventsFor(400); // past the first check (250 ms) and a few rounds of the second timer
        return w;
    }

    seam::SimulatedVolumesScope volumes;
    copytest::ScratchFolder scratch;
    fs::path ipod;
    MainWindow* window = nullptr;
    seam::ScriptedAnswersScope script;
};

TEST_F(AdvancedSettingsTest, ShowsManualManagementFromOffsetTen)
{
    // Only the value 1 at offset 10 means automatic management; 0 and 2 both show the manual box
    // as checked.
    const std::pair<uint8_t, bool> cases[] = {{1, false}, {0, true}, {2, true}};
    for (const auto& [byte, manual] : cases) {
        SCOPED_TRACE(int(byte));
        copytest::writeFile(prefs(), prefsBytes(byte, 1));
        iPodiTunesSettingsWindow& w = open();
        EXPECT_EQ(w.ManuallyManageCheckbox.Value.get(), manual);
        EXPECT_EQ(w.ManuallyManageOld, manual);
        EXPECT_TRUE(w.EnableDiskUseCheckbox.Value.get());
        // Manual management needs disk use, so the box is held checked and disabled.
        EXPECT_EQ(w.EnableDiskUseCheckbox.Enabled.get(), !manual);
        w.CancelButton_Action();
        seam::processEventsFor(20);
    }
    // Three rounds of opening and cancelling leave the file as the last round wrote it, so Cancel
    // writes nothing.
    EXPECT_EQ(copytest::readFile(prefs()), prefsBytes(2, 1));
}

TEST_F(AdvancedSettingsTest, ManualWithDiskUseOffIsCorrectedByChange)
{
    // Manual management with disk use off is a contradiction: the first needs the second. The
    // window reports it on opening and shows disk use as checked.
    const std::string original = prefsBytes(0, 0);
    copytest::writeFile(prefs(), original);
    seam::expectMessageBox("An error was found with your iPod Settings.", 1);
    iPodiTunesSettingsWindow& w = open();
    EXPECT_TRUE(w.EnableDiskUseCheckbox.Value.get());
    EXPECT_FALSE(w.EnableDiskUseCheckbox.Enabled.get());

    w.OKButton_Action();
    seam::processEventsFor(20);

    std::string expected = original;
    // Offset 10 already says manual and stays 0; only offset 31 goes from 0 to 1.
    expected[10] = 0;
    expected[31] = 1;
    EXPECT_EQ(copytest::readFile(prefs()), expected);
    EXPECT_FALSE(iPodiTunesSettingsWindow::exists());
}

TEST_F(AdvancedSettingsTest, ChangeRewritesOnlyTheTwoBytesBesideAndRenamed)
{
    const std::string original = prefsBytes(0, 1, 200);
    copytest::writeFile(prefs(), original);
    const ino_t before = inodeOf(prefs());
    iPodiTunesSettingsWindow& w = open();
    w.ManuallyManageCheckbox.Value = false;
    // The disk box is freed by the window's timer and not at once, so events have to run before it
    // can be changed.
    seam::processEventsFor(200);
    EXPECT_TRUE(w.EnableDiskUseCheckbox.Enabled.get());
    w.EnableDiskUseCheckbox.Value = false;

    w.OKButton_Action();
    seam::processEventsFor(20);

    std::string expected = original;
    // Both settings are flipped, 0 to 1 and 1 to 0, while the other 198 bytes must come through as
    // they were.
    expected[10] = 1;
    expected[31] = 0;
    EXPECT_EQ(copytest::readFile(prefs()), expected);
    // A different inode shows that a new file took the place of the old one.
    EXPECT_NE(inodeOf(prefs()), before);
    EXPECT_EQ(copytest::namesIn(itunes()), std::vector<std::string>{"iTunesPrefs"});
}

TEST_F(AdvancedSettingsTest, ALinkAtTheSettingsFileIsReplacedNeverWrittenThrough)
{
    const std::string original = prefsBytes(0, 1, 200);
    const fs::path outside = scratch.path() / "outside";
    copytest::writeFile(outside, original);
    fs::create_symlink(outside, prefs());
    // Opening reads through the link, so the window shows the target's settings; only the write
    // must not follow it.
    iPodiTunesSettingsWindow& w = open();
    w.ManuallyManageCheckbox.Value = false;
    seam::processEventsFor(200);

    w.OKButton_Action();
    seam::processEventsFor(20);

    std::string expected = original;
    // Disk use was not touched, so one byte differs from the original.
    expected[10] = 1;
    EXPECT_EQ(copytest::readFile(outside), original);
    EXPECT_FALSE(fs::is_symlink(prefs()));
    EXPECT_EQ(copytest::readFile(prefs()), expected);
    EXPECT_EQ(copytest::namesIn(itunes()), std::vector<std::string>{"iTunesPrefs"});
}

TEST_F(AdvancedSettingsTest, ChangeWithNothingChangedWritesNothing)
{
    copytest::writeFile(prefs(), prefsBytes(1, 1));
    const ino_t before = inodeOf(prefs());
    open().OKButton_Action();
    seam::processEventsFor(20);
    // The inode is compared because rewriting the same bytes would go unnoticed in the content.
    EXPECT_EQ(inodeOf(prefs()), before);
}

TEST_F(AdvancedSettingsTest, ShortFileIsShownButNeverRewritten)
{
    // 20 bytes reach offset 10 but not 31, so the manual setting can be shown, while a rewrite
    // needs at least 32 bytes.
    const std::string shortFile = prefsBytes(1, 0, 20);
    copytest::writeFile(prefs(), shortFile);
    iPodiTunesSettingsWindow& w = open();
    EXPECT_FALSE(w.ManuallyManageCheckbox.Value.get());
    w.ManuallyManageCheckbox.Value = true;
    seam::expectMessageBox("only 20 bytes long (32 are needed)", 1);
    w.OKButton_Action();
    seam::processEventsFor(20);
    EXPECT_EQ(copytest::readFile(prefs()), shortFile);
}

TEST_F(AdvancedSettingsTest, MissingFileWritesNothingAndSaysSo)
{
    iPodiTunesSettingsWindow& w = open();
    EXPECT_FALSE(w.ManuallyManageCheckbox.Value.get());
    w.ManuallyManageCheckbox.Value = true;
    seam::expectMessageBox("was not found or could not be read", 1);
    w.OKButton_Action();
    seam::processEventsFor(20);
    // The failed change must not create the file either.
    EXPECT_FALSE(fs::exists(prefs()));
}

TEST_F(AdvancedSettingsTest, ShuffleIsShownAndNeverChanged)
{
    copytest::writeFile(prefs(), prefsBytes(0, 1));
    // The presence of iTunesSD is what makes the window treat the device as a shuffle. Offset 10
    // holds 0, which would otherwise show as manual, yet the box stays unchecked.
    copytest::writeFile(itunes() / "iTunesSD", "shuffle");
    iPodiTunesSettingsWindow& w = open();
    EXPECT_TRUE(w.ShuffleText.Visible.get());
    EXPECT_FALSE(w.ManuallyManageCheckbox.Value.get());
    EXPECT_FALSE(w.ManuallyManageCheckbox.Enabled.get());
    EXPECT_FALSE(w.OKButton.Enabled.get());
    EXPECT_TRUE(w.EnableDiskUseCheckbox.Enabled.get());
    w.EnableDiskUseCheckbox.Value = true;
    seam::expectMessageBox("Cannot change prefs on an iPod Shuffle", 1);
    // The button is disabled, so the handler is called directly to show that it refuses by itself
    // as well.
    w.OKButton_Action();
    seam::processEventsFor(20);
    EXPECT_EQ(copytest::readFile(prefs()), prefsBytes(0, 1));
}

TEST_F(AdvancedSettingsTest, DeviceUnpluggedWhileOpenWritesNothing)
{
    copytest::writeFile(prefs(), prefsBytes(1, 1));
    iPodiTunesSettingsWindow& w = open();
    w.ManuallyManageCheckbox.Value = true;
    // Unmounting removes only the simulated volume. The folder stays on disk, so the file can
    // still be read below to show that it wasn't written.
    seam::SimulatedVolumes::unmount(ipod.string());
    seam::expectMessageBox("iPod (MY IPOD) no longer connected to computer.", 1);
    w.OKButton_Action();
    seam::processEventsFor(20);
    EXPECT_FALSE(iPodiTunesSettingsWindow::exists());
    EXPECT_EQ(copytest::readFile(prefs()), prefsBytes(1, 1));
}

TEST_F(AdvancedSettingsTest, NoDeviceAtAll)
{
    Module1::iPodFound = false;
    // Expected before instance(), since the window reports the missing device as it opens and then
    // closes without any button being pressed.
    seam::expectMessageBox("No iPod Attached", 1);
    iPodiTunesSettingsWindow::instance();
    seam::processEventsFor(20);
    EXPECT_FALSE(iPodiTunesSettingsWindow::exists());
}

} // namespace
