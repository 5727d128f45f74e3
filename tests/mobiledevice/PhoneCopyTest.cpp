// A simulated phone end to end: plugged in, its songs listed from the fetched database, backed
// up through the device layer, unplugged during a copy.

#include "mobiledevice/PhoneTestSupport.h"

#include "copy/CopyMessages.h"
#include "copy/NewCopyThread.h"
#include "shell/ProgressWindow.h"

#include <set>

using namespace mobiledevicetest;
namespace seam = platform::testing;

namespace {

constexpr int kTracks = 5;

class PhoneCopy : public PhoneFixture {
protected:
    void SetUp() override
    {
        PhoneFixture::SetUp();
        Module1::CopyDestFolderType = 0;
        Module1::RenameSongsWhenCopied = 0;
        Module1::copyOverOrig = false;
        Module1::DisableFreeSpaceCheck = true;
        giveThePhoneSongs(kTracks, "Copy Phone");
        MobileDevice::displayiPhoneBuffer = false;
        window->ListTimer.Mode = 2;
        plugIn();
        ASSERT_TRUE(seam::processUntil(
            [&] { return window->ListBox1.Visible && window->ListBox1.ListCount == kTracks; }, 20000))
            << "the phone's songs were not listed";
        destination = scratch / "Backup";
        fs::create_directories(destination);
    }
    void TearDown() override
    {
        window->ListTimer.Mode = 0;
        Module1::DisableFreeSpaceCheck = false;
        PhoneFixture::TearDown();
    }

    // The phone's file of a listed row.
    fs::path phoneFileOf(int row)
    {
        const std::string path = MobileDevice::devicePathFromLocation(window->ListBox1.Cell(row, Module1::fldCol));
        return phone / path.substr(1);
    }

    std::set<std::string> copiedFiles()
    {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(destination))
            if (!entry.is_directory())
                names.insert(entry.path().filename().string());
        return names;
    }

    fs::path destination;
};

} // namespace

TEST_F(PhoneCopy, ABackupFetchesEverySongFromThePhone)
{
    EXPECT_EQ(window->VolumePopup.List(0), "Copy Phone");
    seam::expectDialog(seam::DialogKind::SelectFolder, destination.string());
    window->BackupAction();
    ASSERT_TRUE(seam::processUntil([] { return !NewCopyThread::isRunActive(); }, 60000));

    std::set<std::string> expected;
    for (int row = 0; row < kTracks; ++row) {
        const fs::path source = phoneFileOf(row);
        expected.insert(source.filename().string());
        const fs::path copy = destination / source.filename();
        ASSERT_TRUE(fs::exists(copy)) << copy;
        EXPECT_TRUE(devicetest::readFile(copy) == devicetest::readFile(source)) << copy;
    }
    EXPECT_EQ(copiedFiles(), expected) << "no partial or extra file";
    EXPECT_EQ(SimulatedPhones::state(kPhone, "files"), 0);
}

TEST_F(PhoneCopy, UnpluggingDuringACopyFailsThatSongAndResetsTheWindow)
{
    // The copy goes in list order; the phone is pulled out while the last song is read.
    const fs::path last = phoneFileOf(kTracks - 1);
    SimulatedPhones::unplugDuringRead(kPhone, "/" + fs::relative(last, phone).string(), 1);
    seam::expectMessageBox(copy::kReasonCopyFailed, 1);
    seam::expectDialog(seam::DialogKind::SelectFolder, destination.string());
    window->BackupAction();
    ASSERT_TRUE(seam::processUntil([] { return !NewCopyThread::isRunActive(); }, 60000));
    ASSERT_TRUE(seam::processUntil([] { return !MobileDevice::connected; }, 5000));
    settle();

    const std::set<std::string> copied = copiedFiles();
    EXPECT_EQ(copied.size(), static_cast<size_t>(kTracks - 1));
    EXPECT_EQ(copied.count(last.filename().string()), 0u) << "the song in hand is not copied, not even in part";
    EXPECT_FALSE(MobileDevice::databaseReady);
    EXPECT_EQ(window->VolumePopup.ListCount(), 0);
    EXPECT_EQ(window->ListBox1.ListCount.get(), 0);
}

TEST_F(PhoneCopy, APhoneLeavingMidRunFailsTheSongsLeftWithoutAskingForAVolume)
{
    // Pulled out while the second song is read: that song and the three after it are reported as
    // not copied, and none of them goes looking for a mounted volume (a question would fail the
    // test as an unexpected message box).
    const fs::path first = phoneFileOf(0);
    const fs::path second = phoneFileOf(1);
    SimulatedPhones::unplugDuringRead(kPhone, "/" + fs::relative(second, phone).string(), 1);
    seam::expectMessageBox(copy::kReasonCopyFailed, 1);
    seam::expectDialog(seam::DialogKind::SelectFolder, destination.string());
    window->BackupAction();
    ASSERT_TRUE(seam::processUntil([] { return !NewCopyThread::isRunActive(); }, 60000));
    ASSERT_TRUE(seam::processUntil([] { return !MobileDevice::connected; }, 5000));
    settle();

    EXPECT_EQ(copiedFiles(), std::set<std::string>{first.filename().string()});
    const auto boxes = seam::shownMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find("4 songs were not copied"), std::string::npos) << boxes.back().text;
}
