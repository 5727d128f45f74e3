#include "mobiledevice/PhoneTestSupport.h"

#include "platform/mobiledevice/DeviceApi.h"
#include "platform/runtime/Ticks.h"

#include <thread>
#include <vector>

using namespace mobiledevicetest;

namespace {

const std::string CR = "\r";

class PhoneConnection : public PhoneFixture {};

} // namespace

// The flags stand for two stages: connected once the session is up, databaseReady once the files
// have been fetched.
TEST_F(PhoneConnection, APairedPhoneIsConnectedFetchedAndListedFromItsCopies)
{
    giveThePhoneSongs(6, "Pocket Phone");
    plugIn();

    EXPECT_TRUE(MobileDevice::connected);
    EXPECT_TRUE(MobileDevice::databaseReady);
    const std::string log = logText();
    // Searching backwards from position 0 can match at 0 alone, so this tests that the log begins
    // with the text.
    EXPECT_EQ(log.rfind("Established." + CR + "DeviceInfo: Model = iPhone1,1" + CR, 0), 0u) << log;
    EXPECT_NE(log.find(CR + CR + "iTunesDB" + CR + "FileInfo: st_size = "), std::string::npos) << log;
    EXPECT_NE(log.find("iTunesDB Saved ( "), std::string::npos) << log;
    EXPECT_EQ(MobileDevice::ModelName, "iPhone1,1");
    // The local copy must equal the phone's database byte for byte.
    EXPECT_EQ(devicetest::readFile(temporaryCopy("iTunesDB")),
              devicetest::readFile(phone / kDatabaseFolder / "iTunesDB"));

    ASSERT_EQ(window->VolumePopup.ListCount(), 1);
    EXPECT_EQ(window->VolumePopup.List(0), "Pocket Phone");
    EXPECT_GT(window->ListBox2.ListCount.get(), 1) << "the artists of the phone's songs";
    EXPECT_EQ(window->ConnectionStatic.Text.get(), "6 songs loaded");
    BufferWindow::instance().Show();
    screenshotIfAsked(BufferWindow::instance(), "afc-buffer-window.png");
}

// The cases follow the order of the connection steps. A failure at any of them must leave both
// flags false and the file service unstarted, and log its own message alone.
TEST_F(PhoneConnection, EachFailingStepEndsTheConnectionWithItsMessageAndNothingIsFetched)
{
    struct Case {
        const char* function;
        int32_t code;
        std::string message;
        int pairingNotices;
    };
    // AMDeviceIsPaired answers yes or no, so its failing value is 0; the other three calls fail
    // with a value other than 0. The unpaired phone alone brings up the pairing notice.
    const std::vector<Case> cases = {
        {"AMDeviceConnect", 7, CR + "Can't connect" + CR, 0},
        {"AMDeviceIsPaired", 0, CR + "Failed, Pairing Issue" + CR, 1},
        {"AMDeviceValidatePairing", -17, CR + "Failed, Pairing NOT Valid" + CR, 0},
        {"AMDeviceStartSession", 3, CR + "Failed, Session NOT Started" + CR, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // Clears the faults and call counts of the case before; closing the log does the same for
        // its text.
        SimulatedPhones::reset();
        closeLog();
        // Has to exist before settle(), since the notice appears while the events are processed.
        PairingNoticeCloser closer;
        // The notification waits for the hand-over timer, so the fault is in place before the
        // trigger runs.
        SimulatedPhones::plugIn(kPhone, phone.string());
        SimulatedPhones::setResult(kPhone, c.function, c.code);
        settle();
        EXPECT_FALSE(MobileDevice::connected);
        EXPECT_FALSE(MobileDevice::databaseReady);
        EXPECT_EQ(SimulatedPhones::callCount("AMDeviceStartService"), 0);
        EXPECT_EQ(closer.shown(), c.pairingNotices);
        EXPECT_EQ(logText(), c.message) << "nothing else, no \"Established.\"";
    }
    // A phone that cannot be connected is asked nothing more.
    SimulatedPhones::reset();
    SimulatedPhones::plugIn(kPhone, phone.string());
    SimulatedPhones::setResult(kPhone, "AMDeviceConnect", 1);
    settle();
    // The total equals the count of this one function, so no other device call was made, not even
    // one to tidy up.
    EXPECT_EQ(SimulatedPhones::totalCalls(), SimulatedPhones::callCount("AMDeviceConnect"));
}

// These faults come after the session has started, so the phone stays connected and "Established."
// is logged, but no file is opened and the phone is not listed.
TEST_F(PhoneConnection, AFileServiceThatFailsLeavesThePhoneConnectedAndUnfetched)
{
    struct Case {
        const char* function;
        int32_t code;
        std::string message;
    };
    // The service's code is logged as an unsigned 32-bit number: -5 becomes 4294967296 - 5 =
    // 4294967291.
    const std::vector<Case> cases = {
        {"AMDeviceStartService", -5, CR + "Problem starting AFC: 4294967291" + CR},
        {"AFCConnectionOpen", 12, CR + "Problem with AFCConnectionOpen: 12" + CR},
        {"AFCDeviceInfoOpen", 9, "DeviceInfo Open failed: 9" + CR},
    };
    // The phone does hold a database, so a missing fetch is due to the fault and not to an empty
    // phone.
    giveThePhoneSongs(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        SimulatedPhones::reset();
        closeLog();
        SimulatedPhones::plugIn(kPhone, phone.string());
        SimulatedPhones::setResult(kPhone, c.function, c.code);
        settle();
        EXPECT_TRUE(MobileDevice::connected);
        EXPECT_FALSE(MobileDevice::databaseReady);
        EXPECT_EQ(logText(), "Established." + CR + c.message);
        EXPECT_EQ(SimulatedPhones::callCount("AFCFileRefOpen"), 0);
        EXPECT_EQ(window->VolumePopup.ListCount(), 0);
    }

    // A device-information read that fails part-way keeps what it read and fetches nothing.
    SimulatedPhones::reset();
    closeLog();
    SimulatedPhones::plugIn(kPhone, phone.string());
    // The read gives one pair, the model, and then fails with -9. The model is kept and logged,
    // and this code is logged with its sign.
    SimulatedPhones::failKeyValueRead(kPhone, "device", 1, -9);
    settle();
    EXPECT_EQ(logText(),
              "Established." + CR + "DeviceInfo: Model = iPhone1,1" + CR + "DeviceInfo Read failed: -9" + CR);
    EXPECT_EQ(MobileDevice::ModelName, "iPhone1,1");
    EXPECT_FALSE(MobileDevice::databaseReady);
}

// Both the spelling of the keys and the range of the values are tried: "fstotalbytes" must still
// fill FSTotalBytes.
TEST_F(PhoneConnection, DeviceInformationKeysMatchWhateverTheirCaseAndOthersAreOnlyLogged)
{
    SimulatedPhones::plugIn(kPhone, phone.string());
    SimulatedPhones::addDeviceInfo(kPhone, "mODEL", "iPod7,1");
    SimulatedPhones::addDeviceInfo(kPhone, "fstotalbytes", "16000000000");
    SimulatedPhones::addDeviceInfo(kPhone, "FSFreeBytes", "123");
    SimulatedPhones::addDeviceInfo(kPhone, "FSBLOCKSIZE", "4096");
    SimulatedPhones::addDeviceInfo(kPhone, "Colour", "black");
    settle();
    EXPECT_EQ(MobileDevice::ModelName, "iPod7,1");
    // 16000000000 is above 4294967295, the largest 32-bit value, so the size must be parsed and
    // held in a wider type.
    EXPECT_EQ(MobileDevice::FSTotalBytes, 16000000000u);
    EXPECT_EQ(MobileDevice::FSFreeBytes, 123u);
    EXPECT_EQ(MobileDevice::FSBlockSize, 4096u);
    // The second carriage return is the empty line that closes the device information, so an
    // unknown key is logged up to the last pair.
    EXPECT_NE(logText().find("DeviceInfo: Colour = black" + CR + CR), std::string::npos) << logText();
}

// Checks the simulator's own counts as well as the program's flags: the session and the connection
// are open before the unplugging, and no session, connection or file may be left open after it.
TEST_F(PhoneConnection, UnpluggingEndsTheSessionClearsTheFlagsAndResetsTheWindow)
{
    giveThePhoneSongs(3);
    plugIn();
    ASSERT_TRUE(MobileDevice::databaseReady);
    ASSERT_EQ(window->VolumePopup.ListCount(), 1);
    EXPECT_EQ(SimulatedPhones::state(kPhone, "session"), 1);
    EXPECT_EQ(SimulatedPhones::state(kPhone, "connections"), 1);
    // Drops the text logged while connecting, so that the disconnect message can be compared as
    // the whole log.
    closeLog();

    unplug();
    EXPECT_EQ(logText(), "iPhone Disconnected." + CR);
    EXPECT_FALSE(MobileDevice::connected);
    EXPECT_FALSE(MobileDevice::databaseReady);
    EXPECT_EQ(window->VolumePopup.ListCount(), 0);
    EXPECT_EQ(window->ListBox1.ListCount.get(), 0);
    EXPECT_EQ(window->ConnectionStatic.Text.get(), "No iPod found");
    EXPECT_EQ(window->FindiPodTimer.Mode.get(), 2);
    EXPECT_EQ(SimulatedPhones::state(kPhone, "session"), 0);
    EXPECT_EQ(SimulatedPhones::state(kPhone, "connections"), 0);
    EXPECT_EQ(SimulatedPhones::state(kPhone, "files"), 0);
}

// A further message for a connected phone goes through the fetch again with a new file connection.
// The phone must still appear once in the popup, and unplugging must close both connections, not
// just the newer one.
TEST_F(PhoneConnection, AnotherMessageWhileConnectedFetchesAndListsAgain)
{
    giveThePhoneSongs(2);
    plugIn();
    ASSERT_TRUE(MobileDevice::databaseReady);
    closeLog();
    SimulatedPhones::sendMessage(kPhone, 3);
    settle();
    EXPECT_EQ(logText().rfind("Established." + CR, 0), 0u);
    EXPECT_EQ(SimulatedPhones::callCount("AFCConnectionOpen"), 2);
    EXPECT_EQ(SimulatedPhones::state(kPhone, "connections"), 2) << "the earlier one may still be in use";
    EXPECT_TRUE(MobileDevice::databaseReady);
    EXPECT_EQ(window->VolumePopup.ListCount(), 1);
    unplug();
    EXPECT_EQ(SimulatedPhones::state(kPhone, "connections"), 0);
}

// With two subscriptions the same plugging in would be announced twice, so a single
// AMDeviceConnect call shows that the repeated registration added none.
TEST_F(PhoneConnection, ASecondRegistrationKeepsOneSubscription)
{
    ASSERT_TRUE(MobileDevice::Register_Callback());
    ASSERT_TRUE(MobileDevice::Register_Callback());
    EXPECT_EQ(SimulatedPhones::subscriptionCount(), 1);
    plugIn();
    EXPECT_EQ(SimulatedPhones::callCount("AMDeviceConnect"), 1);
    EXPECT_TRUE(MobileDevice::connected);
}

// Listing must depend on the phone still being there when the fetch ends, not on the fetch having
// begun. Otherwise the window would show songs of a phone that has left.
TEST_F(PhoneConnection, APhoneThatLeavesDuringTheFetchIsNotListed)
{
    giveThePhoneSongs(3);
    putOnPhone("/iTunes_Control/iTunes/Play Counts", std::string(100, 'p'));
    // The phone is pulled out while its last file is read: the trigger yields, the disconnect
    // is recorded meanwhile and handled right after.
    SimulatedPhones::plugIn(kPhone, phone.string());
    SimulatedPhones::unplugDuringRead(kPhone, "/iTunes_Control/iTunes/Play Counts", 0);
    settle();
    EXPECT_FALSE(MobileDevice::connected);
    EXPECT_FALSE(MobileDevice::databaseReady);
    EXPECT_EQ(window->VolumePopup.ListCount(), 0);
    EXPECT_EQ(window->ListBox1.ListCount.get(), 0);
    const std::string log = logText();
    EXPECT_NE(log.find("iPhone Disconnected." + CR), std::string::npos) << log;
    // The file that was being read when the phone left must not stay behind as a partial copy.
    EXPECT_FALSE(fs::exists(temporaryCopy("Play Counts")));
}

// Connecting and disconnecting both write to the log, so going through both shows that the switch
// holds for each while the connection itself works as usual.
TEST_F(PhoneConnection, WithTheLogOffNothingOpensTheLogWindow)
{
    giveThePhoneSongs(2);
    MobileDevice::displayiPhoneBuffer = false;
    plugIn();
    ASSERT_TRUE(MobileDevice::databaseReady);
    unplug();
    EXPECT_FALSE(MobileDevice::connected);
    EXPECT_FALSE(BufferWindow::exists());
}

TEST_F(PhoneConnection, APhoneSearchThatFailsIsReportedOnceNotOnEveryPollTick)
{
    // A database copy that cannot be read as a file.
    fs::create_directories(temporaryCopy("iTunesDB"));
    // No phone is plugged in; the flags are set by hand so that the search goes straight to the
    // unreadable database copy.
    MobileDevice::connected = true;
    MobileDevice::databaseReady = true;
    Module1::lookingForiPods = true;
    platform::testing::expectMessageBox("in FindiPod", 1);
    // Four ticks meet the same failure, but one message box is allowed; a box on each tick would
    // keep interrupting the user.
    for (int tick = 0; tick < 4; ++tick)
        window->FindiPodTimer_Action();
    EXPECT_EQ(platform::testing::shownMessageBoxes().size(), 1u);
    // The folder stands where the database copy belongs, so it would block later tests that fetch
    // one.
    fs::remove(temporaryCopy("iTunesDB"));
}

// The callback must do no more than pass the message on, since the handling touches windows and
// flags that belong to the event loop's thread.
TEST_F(PhoneConnection, ANotificationFromAnotherThreadIsHandedToTheEventLoop)
{
    // Real phones are announced on the device library's own thread.
    void* device = SimulatedPhones::plugIn(kPhone, phone.string());
    settle();
    ASSERT_TRUE(MobileDevice::connected);
    closeLog();
    // Uses the handle returned by plugIn, so that the message concerns the phone that is
    // connected.
    const MDNotificationRecord record{device, kMDMessageDisconnected};
    std::thread announcer([&] { MobileDevice::mobiledevice_notification_callback(&record); });
    // Joined before the check, so the callback has surely returned when the flag is found still
    // set; settle() then lets the loop handle the message.
    announcer.join();
    EXPECT_TRUE(MobileDevice::connected) << "nothing happens on the announcing thread";
    settle();
    EXPECT_FALSE(MobileDevice::connected);
    EXPECT_EQ(logText(), "iPhone Disconnected." + CR);
}

TEST_F(PhoneConnection, EachNotificationIsActedOnOnceEvenWhenItArrivesDuringAnother)
{
    // The first notification's trigger waits in the pairing notice; meanwhile the phone is
    // paired and sends a second one, whose firing comes due while the trigger still runs. The
    // trigger handles the second in turn; nothing is left to act on after, so the phone is
    // connected once more, not twice, and the hand-over timer ends off.
    giveThePhoneSongs(2);
    int noticesShown = 0;
    double shownAtMs = -1;
    platform::Timer user;
    user.Period = 5;
    user.Mode = 2;
    user.Action = [&] {
        if (!iPhonePairingWindow::exists() || iPhonePairingWindow::instance().isClosed())
            return;
        if (shownAtMs < 0) {
            ++noticesShown;
            shownAtMs = platform::Microseconds() / 1000;
            SimulatedPhones::setResult(kPhone, "AMDeviceIsPaired", 1);
            SimulatedPhones::sendMessage(kPhone, kMDMessageConnected);
        }
        // Long enough for the second notification's firing to come due meanwhile.
        if (platform::Microseconds() / 1000 - shownAtMs < 600)
            return;
        iPhonePairingWindow::instance().PushButton1.Push();
        shownAtMs = -1;
    };
    SimulatedPhones::plugIn(kPhone, phone.string());
    SimulatedPhones::setResult(kPhone, "AMDeviceIsPaired", 0);
    settle();
    user.Mode = 0;

    EXPECT_EQ(noticesShown, 1);
    EXPECT_EQ(SimulatedPhones::callCount("AMDeviceConnect"), 2);
    EXPECT_EQ(SimulatedPhones::callCount("AMDeviceStartSession"), 1);
    EXPECT_TRUE(MobileDevice::connected);
    EXPECT_EQ(window->ConnectionStatic.Text.get(), "2 songs loaded");
    EXPECT_EQ(MobileDevice::callbackTimer->Mode.get(), 0);

    // A phone unplugged: one disconnection logged, one reset.
    closeLog();
    unplug();
    const std::string log = logText();
    const size_t first = log.find("iPhone Disconnected.");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("iPhone Disconnected.", first + 1), std::string::npos) << log;
}
