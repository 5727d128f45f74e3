#include "mobiledevice/PhoneTestSupport.h"

#include "shell/ProgressWindow.h"

#include "support/Threads.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

using namespace mobiledevicetest;

namespace {

// The log ends its lines with a bare carriage return, so the expected texts are built with it.
const std::string CR = "\r";
// Must equal the piece size getFile reads with: the expected read counts and the offsets of
// injected read failures are worked out from it.
constexpr int kChunk = 524288;

class PhoneFiles : public PhoneFixture {
protected:
    void SetUp() override
    {
        PhoneFixture::SetUp();
        connectQuietly();
        // Connecting switches the log back on at its end; closing the window here makes a test's
        // first transfer start an empty log.
        closeLog();
        local = scratch / "local";
        fs::create_directories(local);
    }
    void TearDown() override
    {
        // Comes before the base teardown, which still runs events and resets the device layer.
        if (ProgressWindow::exists())
            ProgressWindow::instance().Close();
        PhoneFixture::TearDown();
    }

    platform::FolderItemRef item(const fs::path& path) { return platform::FolderItem::fromPath(path.string()); }

    // Everything in the local folder but `keep`: a partial copy left behind would show here.
    std::vector<std::string> strays(const std::string& keep)
    {
        std::vector<std::string> found;
        // Looks at the top level only, and in no fixed order, so the callers just ask whether the
        // result is empty.
        for (const auto& entry : fs::directory_iterator(local))
            if (entry.path().filename() != keep)
                found.push_back(entry.path().filename().string());
        return found;
    }

    fs::path local;
};

} // namespace

TEST_F(PhoneFiles, CopiesFilesOfEverySizeInChunksAndReportsTheCount)
{
    struct Case {
        // The size in bytes, the AFCFileRefRead calls expected for it, and the size as the log
        // prints it, with thousands separators.
        size_t size;
        int reads;
        std::string saved;
    };
    // A fetch ends with a read that finds nothing left, so an empty file takes one read and a file
    // of exactly one chunk takes two. For 2 * 524288 + 5 bytes there are two full reads, one of 5
    // bytes and the empty one: four.
    const std::vector<Case> cases = {
        {0, 1, "0"},
        {kChunk, 2, "524,288"},
        {2 * kChunk + 5, 4, "1,048,581"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Read calls are compared exactly, so each size starts with fresh counts and a newly
        // connected phone.
        SimulatedPhones::reset();
        connectQuietly();
        closeLog();
        std::string bytes(c.size, '\0');
        // i * 7 alone repeats every 256 bytes, which would make all chunks alike and hide a
        // repeated or swapped one. The i / 4099 term shifts the pattern: the first chunk starts
        // with byte 0, the second with 524288 / 4099 = 127.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7 + i / 4099);
        putOnPhone("/Music/song.m4a", bytes);
        const fs::path dest = local / "song.m4a";
        // For the size 0 case this also shows that none of the older bytes survive under the new
        // content.
        devicetest::writeFile(dest, "an older copy");

        EXPECT_TRUE(MobileDevice::getFile("/Music/song.m4a", item(dest)));
        EXPECT_TRUE(devicetest::readFile(dest) == bytes);
        EXPECT_EQ(SimulatedPhones::callCount("AFCFileRefRead"), c.reads);
        EXPECT_EQ(MobileDevice::currFileSize, static_cast<double>(c.size));
        EXPECT_EQ(MobileDevice::currFileType, "file");
        const std::string log = logText();
        // rfind with position 0 can match only at the start, so this checks that the log opens
        // with the name and the plain size.
        EXPECT_EQ(log.rfind("song.m4a" + CR + "FileInfo: st_size = " + std::to_string(c.size) + CR, 0), 0u) << log;
        const std::string end =
            "File Reference: 1 = Opened." + CR + "song.m4a Saved ( " + c.saved + " bytes )" + CR + "Done." + CR + CR;
        // A shorter log would make the unsigned subtraction below wrap and substr throw, so the
        // test stops here instead.
        ASSERT_GE(log.size(), end.size());
        EXPECT_EQ(log.substr(log.size() - end.size()), end) << log;
        EXPECT_TRUE(strays("song.m4a").empty());
        EXPECT_EQ(SimulatedPhones::state(kPhone, "files"), 0);
    }
}

TEST_F(PhoneFiles, AFailedShortOrMissingFetchLeavesTheEarlierFileAndNoPartialOne)
{
    const std::string bytes(3 * kChunk, 'x');
    putOnPhone("/Music/a.mp3", bytes);
    const fs::path dest = local / "a.mp3";
    devicetest::writeFile(dest, "kept");

    // A read that fails mid-file (the library leaves the length cell as it was).
    SimulatedPhones::failRead(kPhone, "/Music/a.mp3", kChunk, -5);
    EXPECT_FALSE(MobileDevice::getFile("/Music/a.mp3", item(dest)));
    EXPECT_EQ(devicetest::readFile(dest), "kept");
    EXPECT_TRUE(strays("a.mp3").empty());
    // The first read delivers bytes 0 to 524287, the second starts at kChunk and fails with -5,
    // and there is no third although two thirds of the file are still to come.
    EXPECT_EQ(SimulatedPhones::callCount("AFCFileRefRead"), 2);
    EXPECT_NE(logText().find("File Read failed: -5" + CR), std::string::npos) << logText();
    EXPECT_EQ(logText().find(" Saved ( "), std::string::npos);

    // A file that does not exist, and a path that would leave the device.
    for (const std::string path : {"/Music/none.mp3", "/Music/../../outside", "/Music//a.mp3", "Music/a.mp3"}) {
        // The last two paths differ from the existing /Music/a.mp3 only by an empty field or the
        // lacking first slash. They are refused all the same, not tidied into a valid path.
        SCOPED_TRACE(path);
        // Without this the messages of the previous path would satisfy the searches below.
        closeLog();
        EXPECT_FALSE(MobileDevice::getFile(path, item(dest)));
        EXPECT_EQ(devicetest::readFile(dest), "kept");
        const std::string log = logText();
        EXPECT_NE(log.find("FileInfo Open failed: "), std::string::npos) << log;
        EXPECT_NE(log.find("File Open failed" + CR + "Done." + CR + CR), std::string::npos) << log;
    }
    EXPECT_TRUE(strays("a.mp3").empty());

    // A link inside the phone's folder that points out of it is not followed.
    devicetest::writeFile(scratch / "secret", "not the phone's");
    // The link leads to the scratch folder, which holds both the phone's folder and the secret
    // file, so following it would find a readable file and the fetch would succeed.
    fs::create_directory_symlink(scratch.path(), phone / "Escape");
    EXPECT_FALSE(MobileDevice::getFile("/Escape/secret", item(dest)));
    EXPECT_EQ(devicetest::readFile(dest), "kept");
}

TEST_F(PhoneFiles, AFetchOverALinkReplacesTheLinkAndLeavesWhatItPointsTo)
{
    putOnPhone("/Music/a.mp3", "phone bytes");
    const fs::path outside = scratch / "outside";
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "link" : "file");
        const fs::path dest = local / "a.mp3";
        fs::remove(dest);
        devicetest::writeFile(outside, "outside content");
        if (link)
            fs::create_symlink(outside, dest);
        else
            devicetest::writeFile(dest, "an older copy");

        EXPECT_TRUE(MobileDevice::getFile("/Music/a.mp3", item(dest)));
        EXPECT_FALSE(fs::is_symlink(dest));
        EXPECT_EQ(devicetest::readFile(dest), "phone bytes");
        EXPECT_EQ(devicetest::readFile(outside), "outside content");
        EXPECT_TRUE(strays("a.mp3").empty());
    }
}

TEST_F(PhoneFiles, CancelStopsTheFetchKeepsTheEarlierFileAndStillReportsTheCount)
{
    // A large file (sparse, so quick to make) and a cancel from a timer during the fetch's yields.
    const fs::path onPhone = phone / "Music" / "long.mp3";
    fs::create_directories(onPhone.parent_path());
    {
        // resize_file works only on an existing file, so an empty one is made and closed first.
        std::ofstream(onPhone).close();
    }
    // 512 MiB is 1024 chunks, which leaves the timer plenty of time to fire before the end.
    fs::resize_file(onPhone, 512ull * 1024 * 1024);
    const fs::path dest = local / "long.mp3";
    devicetest::writeFile(dest, "kept");
    platform::Timer cancel;
    cancel.Period = 1;
    cancel.Action = [] { Module1::CancelList = true; };
    cancel.Mode = 1;

    EXPECT_FALSE(MobileDevice::getFile("/Music/long.mp3", item(dest), true));
    // getFile also returns false for other failures; only a flag that is set shows that the cancel
    // had its chance.
    ASSERT_TRUE(Module1::CancelList) << "the fetch ended before the cancel";
    EXPECT_EQ(devicetest::readFile(dest), "kept");
    EXPECT_TRUE(strays("long.mp3").empty());
    const std::string log = logText();
    const size_t saved = log.find("long.mp3 Saved ( ");
    ASSERT_NE(saved, std::string::npos) << log;
    // The "Saved" line is written for a cancelled fetch too, with the count reached so far, so its
    // presence does not mean that the destination was replaced. The search starts at that line to
    // look at its count alone.
    EXPECT_EQ(log.find("536,870,912", saved), std::string::npos) << "not the whole file";
    EXPECT_NE(log.find(" bytes )" + CR + "Done." + CR + CR, saved), std::string::npos);
    EXPECT_TRUE(Module1::CancelList) << "the flag is the caller's to clear";

    // With the flag already set nothing is read at all.
    EXPECT_FALSE(MobileDevice::getFile("/Music/long.mp3", item(dest)));
    EXPECT_EQ(devicetest::readFile(dest), "kept");
}

TEST_F(PhoneFiles, TheFileBarFollowsTheCountAndEndsFull)
{
    // 1,572,964 bytes are three chunks and 100 bytes more, so the bar can end full only if the
    // short last piece is counted as well.
    putOnPhone("/Music/b.mp3", std::string(3 * kChunk + 100, 'b'));
    ProgressWindow& progress = ProgressWindow::instance();
    EXPECT_TRUE(MobileDevice::getFile("/Music/b.mp3", item(local / "b.mp3"), true));
    EXPECT_TRUE(progress.ProgressBar2.Visible.get());
    // The bar's range is its width, one step for each unit of width.
    EXPECT_EQ(progress.ProgressBar2.Maximum.get(), progress.ProgressBar2.Width.get());
    EXPECT_EQ(progress.ProgressBar2.Value.get(), progress.ProgressBar2.Maximum.get());
}

// putfile writes to the device path with ".melodrift-partial" added and renames that file over the
// real one at the end. The old file therefore stays whole until the rename, and each failure below
// must also remove the partial file.
TEST_F(PhoneFiles, PutFileReplacesTheDevicesFileOnlyWithACompleteCopy)
{
    const std::string devicePath = "/iTunes_Control/iTunes/iTunesPrefs";
    putOnPhone(devicePath, "old settings");
    const fs::path source = local / "iTunesPrefs";
    devicetest::writeFile(source, "new settings, longer");

    EXPECT_TRUE(MobileDevice::putfile(item(source), devicePath));
    // The leading slash has to go: joining an absolute path with operator/ drops the left side,
    // and the test would look in the computer's own root folder.
    EXPECT_EQ(devicetest::readFile(phone / devicePath.substr(1)), "new settings, longer");
    EXPECT_NE(logText().find("iTunesPrefs Saved ( 20 bytes )" + CR + "Done." + CR + CR), std::string::npos)
        << logText();

    // A write that fails half-way, or a rename the device refuses, leaves the device's file as it
    // was, and no partial file.
    closeLog();
    devicetest::writeFile(source, "a third version");
    // The write itself succeeds here, so a complete partial file exists when the rename is
    // refused. The log reports the refusal as a write failure with the rename's code.
    SimulatedPhones::setResult(kPhone, "AFCRenamePath", 21);
    EXPECT_FALSE(MobileDevice::putfile(item(source), devicePath));
    EXPECT_EQ(devicetest::readFile(phone / devicePath.substr(1)), "new settings, longer");
    EXPECT_FALSE(fs::exists(phone / (devicePath.substr(1) + ".melodrift-partial")));
    EXPECT_NE(logText().find("File Write failed: 21" + CR + "iTunesPrefs Not saved" + CR), std::string::npos)
        << logText();
    // Lifts the refusal set above, so that the failing write is the only fault in the next call.
    SimulatedPhones::setResult(kPhone, "AFCRenamePath", 0);
    SimulatedPhones::failWrite(kPhone, devicePath + ".melodrift-partial", 11);
    EXPECT_FALSE(MobileDevice::putfile(item(source), devicePath));
    EXPECT_EQ(devicetest::readFile(phone / devicePath.substr(1)), "new settings, longer");
    EXPECT_FALSE(fs::exists(phone / (devicePath.substr(1) + ".melodrift-partial")));
    // The log was not closed between the two failures, so this covers both.
    EXPECT_EQ(logText().find(" Saved ( "), std::string::npos) << logText();

    // A device file that cannot be opened.
    closeLog();
    // The write failure is still armed, but the open comes first and ends the transfer, which is
    // why the exact log below holds no write message.
    SimulatedPhones::failOpen(kPhone, devicePath + ".melodrift-partial", 3);
    EXPECT_FALSE(MobileDevice::putfile(item(source), devicePath));
    EXPECT_EQ(logText(), "iTunesPrefs" + CR + "File Open failed" + CR + "Done." + CR + CR);
}

TEST_F(PhoneFiles, TheDatabaseFetchNeedsOnlyTheDatabaseAndIgnoresALeftOverCancel)
{
    // Copies of an earlier phone, which this phone lacks.
    for (const char* name : {"iTunesDB", "iTunesPrefs", "OTGPlaylistInfo", "Play Counts"})
        devicetest::writeFile(temporaryCopy(name), "earlier phone");
    putOnPhone("/iTunes_Control/iTunes/iTunesDB", "database bytes");
    putOnPhone("/iTunes_Control/iTunes/Play Counts", "counts");
    // A plain getFile would stop at once with this flag set, as the cancel test shows; getDatabase
    // has to fetch regardless.
    Module1::CancelList = true;

    MobileDevice::getDatabase();
    EXPECT_TRUE(MobileDevice::databaseReady);
    EXPECT_EQ(devicetest::readFile(temporaryCopy("iTunesDB")), "database bytes");
    EXPECT_EQ(devicetest::readFile(temporaryCopy("Play Counts")), "counts");
    // Files this phone lacks must lose their old copies too, or the earlier phone's data would
    // pass for this one's.
    EXPECT_FALSE(fs::exists(temporaryCopy("iTunesPrefs")));
    EXPECT_FALSE(fs::exists(temporaryCopy("OTGPlaylistInfo")));
    const std::string log = logText();
    // The carriage return right after the name picks the line that starts a transfer, not the
    // later "Saved" line.
    EXPECT_LT(log.find("iTunesDB" + CR), log.find("iTunesPrefs" + CR));
    EXPECT_LT(log.find("iTunesPrefs" + CR), log.find("OTGPlaylistInfo" + CR));
    EXPECT_LT(log.find("OTGPlaylistInfo" + CR), log.find("Play Counts" + CR));

    // The copies lie in a folder of the user's own.
    struct stat st;
    // An empty name yields the folder's own path, so this examines the folder and not a file in
    // it.
    ASSERT_EQ(stat(temporaryCopy("").c_str(), &st), 0);
    // The mask removes the file type bits; 0700 leaves access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());

    // Without a whole database the phone is not ready.
    fs::remove(phone / "iTunes_Control/iTunes/iTunesDB");
    // The flag and the copy of the successful fetch above must both be gone after a failed one.
    MobileDevice::getDatabase();
    EXPECT_FALSE(MobileDevice::databaseReady);
    EXPECT_FALSE(fs::exists(temporaryCopy("iTunesDB")));
    putOnPhone("/iTunes_Control/iTunes/iTunesDB", std::string(kChunk + 9, 'd'));
    // The database is 9 bytes longer than a chunk, so the first read succeeds and a partial copy
    // has to be discarded when the second fails.
    SimulatedPhones::failRead(kPhone, "/iTunes_Control/iTunes/iTunesDB", kChunk, -4);
    MobileDevice::getDatabase();
    EXPECT_FALSE(MobileDevice::databaseReady);
    EXPECT_FALSE(fs::exists(temporaryCopy("iTunesDB")));
}

// A location is a colon followed by fields separated by colons, and each field becomes one path
// level. Fields that are empty, "." or "..", or that contain a slash would change the levels, so
// they make the whole result empty, as does a missing first colon.
TEST(PhoneLocations, ALocationBecomesADevicePathOnlyWhenEachFieldIsAName)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {":iTunes_Control:Music:F07:ABCD.mp3", "/iTunes_Control/Music/F07/ABCD.mp3"},
        {":Music:a b.m4a", "/Music/a b.m4a"},
        {":iTunes_Control:..:etc:passwd", ""},
        {":iTunes_Control:.:x", ""},
        {":iTunes_Control::x", ""},
        {":iTunes_Control:Music:", ""},
        {":iTunes_Control:a/b:x", ""},
        {"iTunes_Control:Music:x", ""},
        {"", ""},
    };
    for (const auto& [location, path] : cases)
        EXPECT_EQ(MobileDevice::devicePathFromLocation(location), path) << location;
}

TEST_F(PhoneFiles, AFetchInProgressSurvivesTheFileServiceBeingOpenedAgain)
{
    // A song is copied in a thread while a notification makes the trigger open the file service
    // anew (and fetch the database) during the copy's yields.
    const fs::path onPhone = phone / "Music" / "long.mp3";
    fs::create_directories(onPhone.parent_path());
    {
        std::ofstream(onPhone).close();
    }
    fs::resize_file(onPhone, 256ull * 1024 * 1024);
    // Shortens the wait between the notification and the trigger, so that the trigger runs while
    // the copy is still going.
    MobileDevice::callbackTimer->Period = 1;
    bool fetched = false;
    bool sent = false;
    platform::Timer notifier;
    notifier.Period = 1;
    notifier.Mode = 2;
    notifier.Action = [&] {
        // More than two reads prove that the copy is under way; the sent flag keeps this repeating
        // timer from sending the message again.
        if (!sent && SimulatedPhones::callCount("AFCFileRefRead") > 2) {
            sent = true;
            SimulatedPhones::sendMessage(kPhone, 3);
        }
    };
    auto fetch = testsupport::runInThread(
        [&] { fetched = MobileDevice::getFile("/Music/long.mp3", item(local / "long.mp3"), true); });
    // Runs the event loop while the copy's thread works, so the notifier and the trigger can fire.
    // The thread uses this function's variables by reference and so must finish before they go.
    ASSERT_TRUE(platform::testing::processUntil([&] { return fetch->done(); }, 30000));
    notifier.Mode = 0;
    ASSERT_TRUE(sent);
    // One open comes from connecting in SetUp and one from the trigger. The copy began on the
    // first and must still complete.
    EXPECT_EQ(SimulatedPhones::callCount("AFCConnectionOpen"), 2) << "the trigger ran during the fetch";
    EXPECT_TRUE(fetched);
    EXPECT_EQ(fs::file_size(local / "long.mp3"), 256ull * 1024 * 1024);
}
