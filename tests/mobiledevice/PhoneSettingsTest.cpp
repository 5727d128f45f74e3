// The device's settings file on a simulated phone: the switch to manual mode before a load and
// the Advanced iPod Settings sheet, both through the temporary copy and putfile, and what the
// user is told when the device does not take the new file.

#include "mobiledevice/PhoneTestSupport.h"

#include "settings/iPodiTunesSettingsWindow.h"

using namespace mobiledevicetest;
namespace seam = platform::testing;

namespace {

const std::string kPrefsPath = "/iTunes_Control/iTunes/iTunesPrefs";
const char* const kQuestion = "Set iPod to Manual Mode?";

// Every byte distinct from its neighbours, so a write that changes any other byte shows.
std::string prefsBytes(uint8_t mode, uint8_t diskUse)
{
    std::string bytes(64, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(0x40 + i);
    bytes[10] = static_cast<char>(mode);
    bytes[31] = static_cast<char>(diskUse);
    return bytes;
}

class PhoneSettings : public PhoneFixture {
protected:
    void TearDown() override
    {
        if (iPodiTunesSettingsWindow::exists())
            iPodiTunesSettingsWindow::instance().Close();
        PhoneFixture::TearDown();
    }

    std::string onPhone() { return devicetest::readFile(phone / kPrefsPath.substr(1)); }

    iPodiTunesSettingsWindow& openAdvancedSettings()
    {
        iPodiTunesSettingsWindow& w = iPodiTunesSettingsWindow::instance();
        seam::processEventsFor(400); // past the first check and a few rounds of the second timer
        return w;
    }
};

} // namespace

TEST_F(PhoneSettings, AnAutomaticPhoneAnsweredYesGetsOnlyItsModeByteChanged)
{
    giveThePhoneSongs(2);
    putOnPhone(kPrefsPath, prefsBytes(1, 0));
    MobileDevice::displayiPhoneBuffer = false;
    seam::expectMessageBox(kQuestion, 6);
    plugIn();
    EXPECT_EQ(window->ConnectionStatic.Text.get(), "2 songs loaded");
    // A phone has no disk use to switch on: byte 31 stays.
    EXPECT_EQ(onPhone(), prefsBytes(0, 0));
}

TEST_F(PhoneSettings, APhoneThatRefusesTheNewFileIsReportedAndKeepsItsOwn)
{
    giveThePhoneSongs(2);
    putOnPhone(kPrefsPath, prefsBytes(1, 0));
    MobileDevice::displayiPhoneBuffer = false;
    seam::expectMessageBox(kQuestion, 6);
    seam::expectMessageBox("The new settings could not be written to the device, so it is still in Automatic mode.",
                           1);
    SimulatedPhones::plugIn(kPhone, phone.string());
    SimulatedPhones::setResult(kPhone, "AFCRenamePath", 21);
    settle();
    EXPECT_EQ(onPhone(), prefsBytes(1, 0));
    // The copy that says manual mode is not kept as if it were the phone's.
    EXPECT_FALSE(fs::exists(temporaryCopy("iTunesPrefs")));
    EXPECT_EQ(window->ConnectionStatic.Text.get(), "2 songs loaded");
}

TEST_F(PhoneSettings, AdvancedSettingsFetchAtOpeningAndWriteOnlyTheModeByteThroughPutfile)
{
    putOnPhone(kPrefsPath, prefsBytes(1, 0));
    connectQuietly();
    // Changed on the device after the connection's fetch: the sheet fetches afresh when it opens.
    putOnPhone(kPrefsPath, prefsBytes(0, 1));
    MobileDevice::displayiPhoneBuffer = false;

    iPodiTunesSettingsWindow& w = openAdvancedSettings();
    EXPECT_TRUE(w.ManuallyManageCheckbox.Value.get());
    // Disk use is not a phone's setting: shown off and not to be changed.
    EXPECT_FALSE(w.EnableDiskUseCheckbox.Value.get());
    EXPECT_FALSE(w.EnableDiskUseCheckbox.Enabled.get());

    w.ManuallyManageCheckbox.Value = false;
    seam::processEventsFor(200);
    EXPECT_FALSE(w.EnableDiskUseCheckbox.Enabled.get());
    const int puts = SimulatedPhones::callCount("AFCRenamePath");
    w.OKButton_Action();
    seam::processEventsFor(20);
    EXPECT_EQ(SimulatedPhones::callCount("AFCRenamePath"), puts + 1);
    // Offset 31 kept although the disk-use box reads off.
    EXPECT_EQ(onPhone(), prefsBytes(1, 1));
    EXPECT_FALSE(iPodiTunesSettingsWindow::exists());

    // A device that does not take the file: the user is told, the device keeps its settings.
    SimulatedPhones::setResult(kPhone, "AFCRenamePath", 21);
    iPodiTunesSettingsWindow& again = openAdvancedSettings();
    EXPECT_FALSE(again.ManuallyManageCheckbox.Value.get());
    again.ManuallyManageCheckbox.Value = true;
    seam::expectMessageBox("The new settings could not be written to the device, so its settings are unchanged.", 1);
    again.OKButton_Action();
    seam::processEventsFor(20);
    EXPECT_EQ(onPhone(), prefsBytes(1, 1));
}
