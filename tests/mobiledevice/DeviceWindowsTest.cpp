// The pairing notice and the diagnostic log window.

#include "mobiledevice/PhoneTestSupport.h"

using namespace mobiledevicetest;

namespace {

const std::string CR = "\r";

class DeviceWindows : public PhoneFixture {};

} // namespace

// The first message opens the window, and text is added without any line break of its own: "second
// " and "third" end up on one line because the first of them carries no carriage return.
TEST_F(DeviceWindows, TheLogAppendsEachMessageAsItStandsAndStartsAfreshWhenClosed)
{
    EXPECT_FALSE(BufferWindow::exists());
    MobileDevice::writeLog("first" + CR);
    ASSERT_TRUE(BufferWindow::exists());
    BufferWindow& log = BufferWindow::instance();
    EXPECT_EQ(log.Title.get(), "AFC Buffer");
    EXPECT_EQ(log.Width.get(), 300);
    EXPECT_EQ(log.Height.get(), 300);
    EXPECT_TRUE(log.Visible.get());
    EXPECT_EQ(log.BufferField.Text.get(), "first" + CR);

    // What the user types stays between the messages around it.
    log.BufferField.Text = log.BufferField.Text.get() + "typed";
    MobileDevice::writeLog("second ");
    MobileDevice::writeLog("third" + CR);
    EXPECT_EQ(log.BufferField.Text.get(), "first" + CR + "typed" + "second third" + CR);

    // The field grows with the window, keeping its margins.
    log.Width = 500;
    log.Height = 400;
    platform::testing::processEventsFor(20);
    // The margins are 500 - 460 = 40 across and 400 - 366 = 34 down.
    EXPECT_EQ(log.BufferField.Width.get(), 460);
    EXPECT_EQ(log.BufferField.Height.get(), 366);

    log.Close();
    platform::testing::processEventsFor(20);
    // The closed window's text is not kept: the next message opens a new window that holds this
    // message alone.
    MobileDevice::writeLog("after" + CR);
    EXPECT_EQ(BufferWindow::instance().BufferField.Text.get(), "after" + CR);

    MobileDevice::displayiPhoneBuffer = false;
    BufferWindow::instance().Close();
    platform::testing::processEventsFor(20);
    MobileDevice::writeLog("never");
    EXPECT_FALSE(BufferWindow::exists());
}

TEST_F(DeviceWindows, AnUnpairedPhoneShowsTheNoticeOnceAndItsOKOrCloseBoxEndsIt)
{
    for (const bool byCloseBox : {false, true}) {
        SCOPED_TRACE(byCloseBox ? "close box" : "OK");
        SimulatedPhones::reset();
        int shown = 0;
        std::string title;
        std::string text;
        bool okIsDefault = false;
        platform::Timer closer;
        closer.Period = 5;
        closer.Mode = 2;
        closer.Action = [&] {
            if (!iPhonePairingWindow::exists() || iPhonePairingWindow::instance().isClosed())
                return;
            iPhonePairingWindow& notice = iPhonePairingWindow::instance();
            ++shown;
            title = notice.Title;
            text = notice.StaticText1.Text;
            okIsDefault = notice.PushButton1.Default;
            if (!byCloseBox)
                screenshotIfAsked(notice, "iphone-pairing-window.png");
            if (byCloseBox)
                platform::testing::clickCloseBox(notice);
            else
                notice.PushButton1.Push();
        };
        SimulatedPhones::plugIn(kPhone, phone.string());
        SimulatedPhones::setResult(kPhone, "AMDeviceIsPaired", 0);
        settle();
        closer.Mode = 0;

        EXPECT_EQ(shown, 1);
        EXPECT_FALSE(MobileDevice::connected);
        EXPECT_EQ(title, "iPhone/iPod touch Pairing Failed");
        EXPECT_TRUE(okIsDefault);
        EXPECT_EQ(text.rfind("Melodrift has detected an iPhone or iPod touch but has encountered a pairing issue.", 0),
                  0u);
        // The steps are those that pair a phone here: trust the computer on the phone, or pair
        // from a terminal; no other program is named.
        EXPECT_NE(text.find("steps." + CR + CR + "1) Unlock your iPhone or iPod touch." + CR + "2) Answer \"Trust\""),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("\"idevicepair pair\""), std::string::npos) << text;
        EXPECT_EQ(text.find("iTunes"), std::string::npos) << text;
        const std::string end = "4) Reconnect your iPhone or iPod touch." + CR + "5) Press the \"OK\" button below.";
        ASSERT_GE(text.size(), end.size());
        EXPECT_EQ(text.substr(text.size() - end.size()), end);
        EXPECT_EQ(SimulatedPhones::callCount("AMDeviceValidatePairing"), 0);
    }
}
