// The song preview: clicks on the song lists' rows, the player's two ways of taking a waiting
// song, and Open Movie with its player location.

#include "BrowserTestSupport.h"

#include "platform/files/DesktopApplications.h"
#include "platform/files/FolderItem.h"
#include "platform/testing/SystemSeams.h"
#include "shell/Preferences.h"
#include "platform/ui/Launch.h"

#include <filesystem>

using namespace browsertest;

namespace {

class Preview : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        platform::setLaunchHandlerForTesting([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
        Module1::QuicktimeSongToOpen = nullptr;
        Module1::QuicktimeMovieToOpen = nullptr;
        window->MoviePlayer1.Stop();
        window->MoviePlayer1.Movie = nullptr;
        window->MoviePlayer1.Visible = true;
        window->OpenMovieButton.Visible = false;
        window->MovieText.Text = std::string("No Song Selected");
    }
    void TearDown() override
    {
        platform::setLaunchHandlerForTesting(nullptr);
        window->MoviePlayer1.Stop();
        window->MoviePlayer1.Movie = nullptr;
        Module1::QuicktimeSongToOpen = nullptr;
        Module1::QuicktimeMovieToOpen = nullptr;
        Module1::QuicktimeLocation = nullptr;
        BrowserTest::TearDown();
    }

    // A click on the row of song-table row `songRow` in ListBox1 (in database order).
    void click(int songRow) { EXPECT_FALSE(window->ListBox1_CellClick(songRow - 1, 1, 5, 5)); }
    std::string fileOf(int songRow)
    {
        return (scratch.path() / "iPod_Control" / "Music" / "F00" / songs()[static_cast<size_t>(songRow - 1)].file).string();
    }
    std::string loadedPath()
    {
        platform::MovieRef movie = window->MoviePlayer1.Movie;
        return movie.isNil() ? std::string() : movie->path();
    }

    std::vector<std::string> opened;
};

} // namespace

TEST_F(Preview, AnAudioClickWaitsForAnIdlePlayerAndSwitchesAPlayingOne)
{
    click(1);
    EXPECT_EQ(std::string(window->MovieText.Text), "Waterloo");
    EXPECT_TRUE(window->MoviePlayer1.Visible);
    EXPECT_FALSE(window->OpenMovieButton.Visible);
    EXPECT_EQ(loadedPath(), "");
    ASSERT_FALSE(Module1::QuicktimeSongToOpen.isNil());
    EXPECT_EQ(Module1::QuicktimeSongToOpen->POSIXPath(), fileOf(1));

    // The mouse entering the player loads the song without playing it.
    window->MoviePlayer1_MouseEnter();
    EXPECT_EQ(loadedPath(), fileOf(1));
    EXPECT_TRUE(Module1::QuicktimeSongToOpen.isNil());
    EXPECT_EQ(window->MoviePlayer1.Rate, 0);

    // Another click (an m4a) while idle empties the player; the space bar loads and plays.
    click(2);
    EXPECT_EQ(loadedPath(), "");
    EXPECT_TRUE(window->Event_KeyDown(" "));
    EXPECT_EQ(loadedPath(), fileOf(2));
    EXPECT_NE(window->MoviePlayer1.Rate, 0);

    // While it plays, a click switches to the clicked song at once.
    click(3);
    EXPECT_EQ(loadedPath(), fileOf(3));
    EXPECT_NE(window->MoviePlayer1.Rate, 0);
    EXPECT_EQ(std::string(window->MovieText.Text), "Yesterday");
    EXPECT_TRUE(Module1::QuicktimeSongToOpen.isNil());

    // The space bar stops it.
    EXPECT_TRUE(window->Event_KeyDown(" "));
    EXPECT_EQ(window->MoviePlayer1.Rate, 0);
}

TEST_F(Preview, AVideoClickStopsAndHidesThePlayerAndOffersOpenMovie)
{
    for (bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "player playing" : "player idle");
        click(1);
        if (playing) {
            window->Event_KeyDown(" ");
            ASSERT_NE(window->MoviePlayer1.Rate, 0);
        }
        Module1::QuicktimeSongToOpen = nullptr;
        click(4); // D.M4V, in capitals
        EXPECT_TRUE(window->OpenMovieButton.Visible);
        EXPECT_FALSE(window->MoviePlayer1.Visible);
        EXPECT_EQ(window->MoviePlayer1.Rate, 0);
        EXPECT_EQ(std::string(window->MovieText.Text), "Jóga");
        ASSERT_FALSE(Module1::QuicktimeMovieToOpen.isNil());
        EXPECT_EQ(Module1::QuicktimeMovieToOpen->POSIXPath(), fileOf(4));
        EXPECT_TRUE(Module1::QuicktimeSongToOpen.isNil()); // a video leaves the waiting song alone

        // An audio click brings the player back and leaves the movie as it was.
        click(6);
        EXPECT_TRUE(window->MoviePlayer1.Visible);
        EXPECT_FALSE(window->OpenMovieButton.Visible);
        EXPECT_EQ(Module1::QuicktimeMovieToOpen->POSIXPath(), fileOf(4));
    }
}

TEST_F(Preview, ClicksThatReachNoFileOnTheDeviceChangeNothing)
{
    click(1);
    const std::string outside = (scratch.path().parent_path() / "outside-song.mp3").string();
    writeFile(outside, "a file of the computer");
    std::filesystem::create_symlink(outside, scratch.path() / "iPod_Control" / "Music" / "F00" / "link.mp3");
    struct Case {
        const char* caseName;
        std::string location;
    };
    const Case cases[] = {
        {"the file has gone", ":iPod_Control:Music:F00:missing.mp3"},
        {"a link pointing off the device", ":iPod_Control:Music:F00:link.mp3"},
        {"a step up out of the volume", ":iPod_Control:..:..:outside-song.mp3"},
        {"an empty location", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        window->ListBox1.Cell(6, Module1::fldCol) = c.location;
        window->ListBox1.Cell(6, Module1::songCol) = c.caseName;
        click(7);
        EXPECT_EQ(std::string(window->MovieText.Text), "Waterloo");
        EXPECT_EQ(Module1::QuicktimeSongToOpen->POSIXPath(), fileOf(1));
    }
    std::filesystem::remove(outside);

    // Without an iPod found as a disk, clicks do nothing.
    Module1::iPodFound = false;
    click(3);
    EXPECT_EQ(std::string(window->MovieText.Text), "Waterloo");
}

TEST_F(Preview, OpenMovieAsksForThePlayerUntilOneOfTheRightNameIsChosen)
{
    click(5); // E.mov
    ASSERT_TRUE(window->OpenMovieButton.Visible);
    const std::filesystem::path applications = scratch.path() / "Applications";
    std::filesystem::create_directories(applications / "QuickTime Player.app");
    writeFile(applications / "Other Player.app", "");

    // Nothing stored: told, asked; a wrongly named choice is refused and forgotten.
    seam::expectMessageBox("Quicktime Player was not found.", 1);
    seam::expectDialog(seam::DialogKind::Open, (applications / "Other Player.app").string());
    seam::expectMessageBox("The file 'Other Player.app' does not appear to be a valid version of Quicktime Player.", 1);
    window->OpenMovieButton.Push();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(Module1::QuicktimeLocation.isNil());
    const seam::ShownDialog asked = seam::shownDialogs().at(0);
    EXPECT_EQ(asked.title, "Where is Quicktime Player?");
    EXPECT_EQ(asked.filter, "any");
    EXPECT_EQ(asked.initialDirectory, "/Applications");

    // Cancelled: nothing more.
    seam::expectMessageBox("Quicktime Player was not found.", 1);
    seam::expectDialogCancel(seam::DialogKind::Open);
    window->OpenMovieButton.Push();
    EXPECT_TRUE(opened.empty());

    // The player chosen: the movie opens, and the location is kept for the next time.
    seam::expectMessageBox("Quicktime Player was not found.", 1);
    seam::expectDialog(seam::DialogKind::Open, (applications / "QuickTime Player.app").string());
    window->OpenMovieButton.Push();
    window->OpenMovieButton.Push();
    EXPECT_EQ(opened, (std::vector<std::string>{fileOf(5), fileOf(5)}));
    ASSERT_FALSE(Module1::QuicktimeLocation.isNil());
    EXPECT_EQ(std::string(Module1::QuicktimeLocation->Name), "QuickTime Player.app");
}

TEST_F(Preview, OpenMovieHandsTheVideoToTheDesktopsPlayerAtOnce)
{
    struct Restore {
        ~Restore()
        {
            platform::setDesktopApplicationLookupForTesting([](const std::string&) { return std::string(); });
            seam::SystemSeams::reset();
        }
    } restore;
    const std::filesystem::path applications = scratch.path() / "Applications";
    std::filesystem::create_directories(applications);
    seam::SystemSeams::setApplicationsFolder(applications.string());
    std::vector<std::string> asked;
    platform::setDesktopApplicationLookupForTesting([&](const std::string& type) {
        asked.push_back(type);
        return std::string("player.desktop");
    });
    Module1::QuicktimeLocation = shell::defaultQuicktimeLocation(); // as at the first start

    click(5); // E.mov
    ASSERT_TRUE(window->OpenMovieButton.Visible);
    window->OpenMovieButton.Push(); // no message box, no dialog
    EXPECT_EQ(opened, std::vector<std::string>{fileOf(5)});
    EXPECT_FALSE(asked.empty());
    EXPECT_TRUE(seam::shownDialogs().empty());

    // A desktop without a video player: the player is not found and asked for.
    platform::setDesktopApplicationLookupForTesting([](const std::string&) { return std::string(); });
    seam::expectMessageBox("Quicktime Player was not found.", 1);
    seam::expectDialogCancel(seam::DialogKind::Open);
    window->OpenMovieButton.Push();
    EXPECT_EQ(opened.size(), 1u);
}
