// The version check against a server on the loopback interface: what it downloads, when it asks,
// and that the device poll starts however the check ends.

#include "HelpTestSupport.h"

#include "help/NewVersionWindow.h"
#include "help/VersionCheck.h"
#include "help/VersionFile.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"
#include "platform/files/TextInputStream.h"
#include "platform/testing/LoopbackHttpServer.h"

#include <gtest/gtest.h>

namespace {

using platform::testing::LoopbackHttpServer;
using platform::testing::processUntil;

// Each test sets the server's answer and then calls check(), which runs the main window's real
// version check until it has an outcome. The results land in the Module1 globals and in
// NewVersionWindow, so SetUp clears the globals and TearDown closes the window.
class VersionCheck : public helptest::MainWindowFixture {
protected:
    void SetUp() override
    {
        helptest::MainWindowFixture::SetUp();
        // The running program counts as 4.0b2, the version every downloaded one is compared with.
        // The base fixture's TearDown removes the override.
        platform::Application::setVersionTextsForTesting(std::string("4.0b2"), std::nullopt);
        Module1::webVersion.clear();
        Module1::webAddress.clear();
        Module1::webFeatures.clear();
        Module1::TCPconnected = false;
        Module1::StillDownloading = false;
        // This stays below the 8000 that check() waits, so a download that times out is still
        // decided within the wait.
        help::downloadTimeLimitMs = 5000;
    }

    void TearDown() override
    {
        // Closing the window starts the device poll on the main window, so it comes before the
        // base fixture is taken down.
        if (NewVersionWindow::exists())
            NewVersionWindow::instance().Close();
        help::downloadTimeLimitMs = 20000;
        helptest::MainWindowFixture::TearDown();
    }

    // Runs one check of `url` until it is decided: the new-version window is up or the device
    // poll runs. Returns whether the window is up.
    bool check(const std::string& url)
    {
        Module1::downloadSite = url;
        // An earlier check in the same test may have left the mode at 2, which would end the wait
        // below at once.
        MainWindow::instance().FindiPodTimer.Mode = 0;
        MainWindow::instance().CheckVersion();
        // The answer comes in through the event loop, so events must run until one of the two
        // outcomes shows.
        const bool decided = processUntil(
            [] { return (NewVersionWindow::exists() && NewVersionWindow::instance().Visible) || pollMode() == 2; }, 8000);
        EXPECT_TRUE(decided);
        // Whichever way the check ended, the download flag must be off and the temporary file
        // deleted.
        EXPECT_FALSE(Module1::StillDownloading);
        EXPECT_FALSE(help::versionFileItem()->Exists()) << "the version file is left behind";
        return NewVersionWindow::exists() && NewVersionWindow::instance().Visible;
    }

    LoopbackHttpServer server;
};

TEST_F(VersionCheck, AnotherVersionIsAnnouncedAndTheWindowsClosingStartsThePoll)
{
    // The lines are the version, the download address and the features, with "::" between one
    // feature and the next.
    server.answer(200, "4.1\nhttp://downloads.example/melodrift\nFaster copies::iPhone support::Fewer bugs\n");
    ASSERT_TRUE(check(server.url("/melodrift/melodrift_version4.txt")));
    EXPECT_EQ(server.requests(), std::vector<std::string>{"GET /melodrift/melodrift_version4.txt HTTP/1.1"});
    NewVersionWindow& w = NewVersionWindow::instance();
    EXPECT_EQ(w.StaticText2.Text.get(),
              "There is a new version (4.1) of Melodrift available. Would you like to download this new version?");
    EXPECT_EQ(w.StaticText4.Text.get(), "Faster copies\riPhone support\rFewer bugs");
    EXPECT_EQ(Module1::webAddress, "http://downloads.example/melodrift");
    EXPECT_EQ(pollMode(), 0) << "the poll waits for the window";
    // This button declines: the window goes away, the poll starts and no page is opened.
    w.PushButton1.Push();
    EXPECT_TRUE(processUntil([] { return !NewVersionWindow::exists(); }, 2000));
    EXPECT_EQ(pollMode(), 2);
    EXPECT_TRUE(launched.empty());
}

TEST_F(VersionCheck, WhatCountsAsAnotherVersion)
{
    struct Case {
        const char* webVersion;
        bool announced;
    };
    // The texts are compared without regard to case but otherwise exactly, and not by age: "4.0B2"
    // equals "4.0b2", while a trailing blank or the older "3.9" counts as another version.
    const Case cases[] = {
        {"4.0b2", false}, {"4.0B2", false}, {"4.0b2 ", true}, {"3.9", true}, {"4.0b3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.webVersion);
        server.answer(200, std::string(c.webVersion) + "\nhttps://downloads.example/\n");
        EXPECT_EQ(check(server.url("/v.txt")), c.announced);
        // For an announced version the poll is still waiting for the window to close.
        if (!c.announced) {
            EXPECT_EQ(pollMode(), 2);
        }
        // A window still showing would make the next check() look decided before its answer
        // arrived.
        if (NewVersionWindow::exists())
            NewVersionWindow::instance().Close();
    }
}

TEST_F(VersionCheck, FailedOrUnusableDownloadsStartThePollWithoutAWord)
{
    struct Case {
        const char* name;
        int status;
        const char* body;
    };
    // The 500 row has a usable body, so only its status can rule it out. The rows from the script
    // address on have status 200 and a differing version, so there the address decides.
    const Case cases[] = {
        {"a 404 page", 404, "Not Found\nhttp://downloads.example/\n"},
        {"a 500 page", 500, "9.9\nhttp://downloads.example/\n"},
        {"an empty answer", 200, ""},
        {"an empty first line", 200, "\nhttp://downloads.example/\n"},
        {"a script address", 200, "9.9\njavascript:alert(1)\n"},
        {"a file address", 200, "9.9\nfile:///etc/passwd\n"},
        {"an address with a blank", 200, "9.9\nhttp://downloads.example/a b\n"},
        {"an address with an option", 200, "9.9\n--help\n"},
        {"an address without a host", 200, "9.9\nhttp:///path\n"},
        {"an address with a user", 200, "9.9\nhttp://user@downloads.example/\n"},
        {"no address", 200, "9.9\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.answer(c.status, c.body);
        EXPECT_FALSE(check(server.url("/v.txt")));
        EXPECT_EQ(pollMode(), 2);
        // A rejected file must not leave its version behind. This tests only the rows whose first
        // line is 9.9.
        EXPECT_NE(Module1::webVersion, "9.9");
    }
    EXPECT_TRUE(platform::testing::shownMessageBoxes().empty());
}

TEST_F(VersionCheck, AServerThatNeverAnswersIsGivenUp)
{
    // The limit of 300 is far below the wait in check(), so the time limit is what ends this
    // download.
    help::downloadTimeLimitMs = 300;
    server.stall();
    EXPECT_FALSE(check(server.url("/v.txt")));
    EXPECT_EQ(pollMode(), 2);
    // Giving up also has to release the socket, not just start the poll.
    EXPECT_FALSE(MainWindow::instance().TCPSocket1.isBusy());
}

TEST_F(VersionCheck, AnUnreachableServerStartsThePoll)
{
    EXPECT_FALSE(check(LoopbackHttpServer::unreachableUrl("/v.txt")));
    EXPECT_EQ(pollMode(), 2);
    // A build without a version host has an empty address: nothing is contacted either.
    EXPECT_FALSE(check(""));
    EXPECT_EQ(pollMode(), 2);
}

TEST_F(VersionCheck, AFileWithoutFeaturesKeepsTheEarlierOnes)
{
    // The fourth line is ignored.
    server.answer(200, "4.1\nhttp://downloads.example/\nOne::Two\nfourth line\n");
    ASSERT_TRUE(check(server.url("/v.txt")));
    EXPECT_EQ(Module1::webFeatures, "One::Two");
    // The second check needs this window out of the way, or it would take it for its own result.
    NewVersionWindow::instance().Close();

    // With no third line, webFeatures keeps "One::Two" while the version moves on to 4.2. The last
    // line needs no line end.
    server.answer(200, "4.2\nhttp://downloads.example/new");
    ASSERT_TRUE(check(server.url("/v.txt")));
    EXPECT_EQ(Module1::webVersion, "4.2");
    EXPECT_EQ(NewVersionWindow::instance().StaticText4.Text.get(), "One\rTwo");
}

TEST_F(VersionCheck, TheTriangleShowsTheFeaturesAndOnlyTheHeightChanges)
{
    Module1::webVersion = "4.1";
    Module1::webFeatures = "a";
    NewVersionWindow& w = NewVersionWindow::instance();
    EXPECT_EQ(w.Height.get(), 122);
    EXPECT_FALSE(w.DisclosureTriangle1.Value.get());
    // A width other than the initial one shows that the triangle leaves it alone while the height
    // goes from 122 to 225 and back.
    w.Width = 500;
    w.DisclosureTriangle1.Value = true;
    EXPECT_EQ(w.Height.get(), 225);
    EXPECT_EQ(w.Width.get(), 500);
    w.DisclosureTriangle1.Value = false;
    EXPECT_EQ(w.Height.get(), 122);
    // The close box is No.
    w.Close();
    EXPECT_EQ(pollMode(), 2);
}

TEST(VersionFile, ReadsTwoOrThreeLines)
{
    struct Case {
        const char* bytes;
        const char* version;
        const char* address;
        const char* features;
        bool hasFeatures;
    };
    // An empty third line counts as features that are present but empty, unlike a missing one. CR
    // LF ends a line just as LF does, and a byte that is not valid UTF-8 becomes U+FFFD, the bytes
    // EF BF BD.
    const Case cases[] = {
        {"4.1\nhttp://a/\n", "4.1", "http://a/", "", false},
        {"4.1\r\nhttp://a/", "4.1", "http://a/", "", false},
        {"4.1\nhttp://a/\nx::y\nmore\n", "4.1", "http://a/", "x::y", true},
        {"4.1\nhttp://a/\n\n", "4.1", "http://a/", "", true},
        {"4.\xff\n", "4.\xEF\xBF\xBD", "", "", false},
        {"", "", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        platform::TextInputStream in(platform::BinaryStream::fromBytes(c.bytes));
        const help::VersionFile f = help::readVersionFile(in);
        EXPECT_EQ(f.version, c.version);
        EXPECT_EQ(f.address, c.address);
        EXPECT_EQ(f.features, c.features);
        EXPECT_EQ(f.hasFeatures, c.hasFeatures);
    }
}

TEST(VersionFile, FeaturesStandOneALine)
{
    EXPECT_EQ(help::featureLines("a::b::c"), "a\rb\rc");
    EXPECT_EQ(help::featureLines("single"), "single");
    EXPECT_EQ(help::featureLines(""), "");
    // Each "::" becomes one line end and nothing is trimmed, so separators at the edges or side by
    // side leave empty lines.
    EXPECT_EQ(help::featureLines("::a::"), "\ra\r");
    EXPECT_EQ(help::featureLines("a::::b"), "a\r\rb");
}

TEST(VersionFile, SafeDownloadAddresses)
{
    // The scheme may be in either case, and a port, a query, a fragment or a bracketed IPv6 host
    // is accepted.
    for (const char* good : {"http://example.org", "HTTPS://example.org/dl?x=1#top", "http://example.org:8080/a",
                             "http://[::1]:80/"})
        EXPECT_TRUE(help::isSafeDownloadAddress(good)) << good;
    // Rejected are other schemes, a missing host even when a port follows, quotes, control
    // characters and a user name before the host.
    for (const char* bad : {"", "example.org", "ftp://example.org/", "http://", "http://:80/", "http://a/\"b",
                            "http://a/\tb", "http://a/b\n", "mailto:x@y", "http://x@y/"})
        EXPECT_FALSE(help::isSafeDownloadAddress(bad)) << bad;
}

} // namespace
