// The search: typed into the search field and run by the list controller's ticks, over each of
// its three sources.

#include "BrowserTestSupport.h"

#include "browser/SearchText.h"
#include "recovery/RecoverThread.h"

#include "platform/core/Text.h"

#include <functional>

using namespace browsertest;

namespace {

class Search : public BrowserTest {
protected:
    std::vector<std::string> found() { return column(window->ListBox1c, Module1::songCol); }
};

} // namespace

TEST_F(Search, FindsTheSongsOfTheAllSongsViewInTableOrder)
{
    // Sorted by another column first: the table is searched, not the list.
    window->ListBox1.PressHeader(Module1::sizCol);
    struct Case {
        const char* caseName;
        const char* text;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {"title, comment and artist, case ignored", "WATERLOO", {"Waterloo", "Dancing Queen"}},
        {"a row matching in several columns is listed once", "help", {"Help!", "Yesterday"}},
        {"genre", "electronic", {"Jóga", "Hunter"}},
        {"a non-ASCII text", "JÓG", {"Jóga"}},
        {"the Location column is not searched", "F00", {}},
        {"nor are the number columns", "10.0", {}},
        {"no match", "zzz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        type(c.text);
        tickUntilSearched();
        EXPECT_EQ(found(), c.titles);
        EXPECT_TRUE(window->ListBox1c.Visible);
        EXPECT_FALSE(window->ListBox1.Visible);
        EXPECT_FALSE(window->SearchProgressWheel.Visible);
        EXPECT_EQ(window->ListBox1c.Top, window->ListBox1.Top);
        window->ListTimer_Action(); // the recount follows the results
        EXPECT_EQ(std::string(window->NumDisplayedStatic.Text).rfind(std::to_string(c.titles.size()) + " Songs Displayed", 0),
                  0u);
    }
    // Whole rows are copied.
    type("queen");
    tickUntilSearched();
    ASSERT_EQ(window->ListBox1c.ListCount, 1);
    for (int c = 0; c <= 19; ++c)
        EXPECT_EQ(window->ListBox1c.Cell(0, c), std::string(Module1::aSongs(6, c))) << c;

    // Emptying the field goes back to the list that was searched.
    window->SearchField.Text = std::string();
    EXPECT_TRUE(Module1::albumChanged);
    window->ListTimer_Action();
    EXPECT_TRUE(window->ListBox1.Visible);
    EXPECT_FALSE(window->ListBox1c.Visible);
}

TEST_F(Search, FindsOnlyTheFilteredSongsInAFilteredView)
{
    window->ListBox2.ListIndex = 2; // Beatles
    window->ListTimer_Action();
    ASSERT_TRUE(window->ListBox1b.Visible);
    window->ListBox1b.PressHeader(Module1::sizCol); // the list's own order is kept
    type("e");
    tickUntilSearched();
    EXPECT_EQ(found(), (std::vector<std::string>{"Yesterday", "Let It Be", "Help!"}));
    EXPECT_FALSE(window->ListBox1b.Visible);
}

TEST_F(Search, SearchesAChosenPlaylistInItsPlaceAndTurnsCloneOff)
{
    setPlaylists({{"Mix", "3", {"105", "101", "106"}}});
    window->PlayListButton_Action();
    PlaylistWindow& drawer = PlaylistWindow::instance();
    drawer.PlaylistBox.ListIndex = 1;
    window->ListTimer_Action();
    ASSERT_TRUE(drawer.CloneButton.Enabled);

    type("waterloo");
    tickUntilSearched();
    EXPECT_EQ(found(), (std::vector<std::string>{"Waterloo", "Dancing Queen"}));
    EXPECT_EQ(column(window->ListBox1c, 0), (std::vector<std::string>{"2", "3"})); // playlist positions
    EXPECT_EQ(window->ListBox1c.Top, window->ListBox1d.Top);
    EXPECT_EQ(window->ListBox1c.Height, window->ListBox1d.Height);
    EXPECT_FALSE(window->ListBox1d.Visible);
    EXPECT_FALSE(drawer.CloneButton.Enabled);
    // While the field holds text, the playlist view is not shown again.
    window->ListTimer_Action();
    EXPECT_TRUE(window->ListBox1c.Visible);

    // Emptying the field shows the playlist again, rebuilt.
    window->SearchField.Text = std::string();
    EXPECT_TRUE(Module1::playListChanged);
    window->ListTimer_Action();
    EXPECT_TRUE(window->ListBox1d.Visible);
    EXPECT_TRUE(drawer.CloneButton.Enabled);

    // A search of the all-songs view from the drawer's row 0 goes back to ListBox1's place.
    drawer.PlaylistBox.ListIndex = 0;
    window->ListTimer_Action();
    window->ListTimer_Action();
    type("waterloo");
    tickUntilSearched();
    EXPECT_EQ(window->ListBox1c.Top, window->ListBox1.Top);
    EXPECT_EQ(window->ListBox1c.Height, window->ListBox1.Height);
}

TEST_F(Search, ANewKeyStopsTheRunningSearchAndStartsAgain)
{
    type("a");
    window->ListTimer_Action(); // starts the thread; it has not run yet
    ASSERT_TRUE(Module1::SearchThreadIsRunning);
    type("ab");
    window->ListTimer_Action(); // asks it to stop
    EXPECT_TRUE(Module1::KillSearchNow);
    EXPECT_TRUE(Module1::timeToSearch);
    ASSERT_TRUE(seam::processUntil([] { return !Module1::SearchThreadIsRunning; }, 2000));
    EXPECT_FALSE(Module1::KillSearchNow);
    EXPECT_TRUE(found().empty()); // stopped before its first row
    tickUntilSearched();
    EXPECT_EQ(found(), (std::vector<std::string>{"Waterloo", "Dancing Queen"}));
}

TEST_F(Search, ASourceThatShrinksUnderTheSearchEndsItCleanly)
{
    type("o");
    window->ListTimer_Action();
    // The table goes (a refresh) before the thread has walked it.
    Module1::aSongs = {};
    ASSERT_TRUE(seam::processUntil([] { return !Module1::SearchThreadIsRunning; }, 2000));
    EXPECT_FALSE(Module1::KillSearchNow);
    EXPECT_FALSE(window->SearchProgressWheel.Visible);
    EXPECT_TRUE(found().empty());
}

// What a search of `text` must list: the titles of the source's rows, in order, that hold the
// text in a searched column.
std::vector<std::string> expectedTitles(platform::Listbox* list, const std::string& text)
{
    std::vector<std::string> titles;
    const int first = list ? 0 : 1;
    const int last = list ? list->ListCount - 1 : Module1::aSongs.Ubound(1);
    for (int row = first; row <= last; ++row) {
        auto cell = [&](int c) { return list ? list->Cell(row, c).get() : std::string(Module1::aSongs(row, c)); };
        for (int c : {1, 2, 3, 4, 5, 7, 8})
            if (platform::InStr(cell(c), text) > 0) {
                titles.push_back(cell(Module1::songCol));
                break;
            }
    }
    return titles;
}

TEST_F(Search, EachKeyFindsWhatAFullSearchFindsAlsoWhenTheRowsChangedBetween)
{
    struct Step {
        const char* caseName;
        const char* text;
        std::function<void()> before; // done before the key, as the user or a load would
    };
    auto rename = [](int row, const char* title) {
        return [=] { Module1::aSongs.setCell(row, Module1::songCol, title); };
    };
    const Step steps[] = {
        {"first key", "e", nullptr},
        {"a longer text", "el", nullptr},
        {"longer still, in another letter case", "ELP", nullptr},
        {"a key taken back", "el", nullptr},
        {"a song renamed into the results between two keys", "ele", rename(1, "Elegy")},
        {"a song renamed out of them", "eleg", rename(1, "Waterloo")},
        {"another text altogether", "o", nullptr},
        {"the table replaced by a load", "on",
         [] {
             platform::TextTable copy = Module1::aSongs;
             copy.setCell(1, Module1::songCol, "Gone Waterloo");
             Module1::aSongs = std::move(copy);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.caseName);
        if (step.before)
            step.before();
        type(step.text);
        tickUntilSearched();
        EXPECT_EQ(found(), expectedTitles(nullptr, step.text));
    }
    ASSERT_FALSE(found().empty());
    EXPECT_EQ(found().front(), "Gone Waterloo");

    // The filtered view, sorted and edited between two keys: the results follow the list.
    type("");
    window->ListBox2.ListIndex = 2; // Beatles
    window->ListTimer_Action();
    ASSERT_TRUE(window->ListBox1b.Visible);
    type("h");
    tickUntilSearched();
    EXPECT_EQ(found(), expectedTitles(&window->ListBox1b, "h"));
    window->ListBox1b.PressHeader(Module1::sizCol);
    type("he");
    tickUntilSearched();
    EXPECT_EQ(found(), expectedTitles(&window->ListBox1b, "he"));
    EXPECT_EQ(found(), (std::vector<std::string>{"Yesterday", "Help!"}));
    window->ListBox1b.Cell(1, Module1::commCol) = "help me"; // Let It Be
    type("hel");
    tickUntilSearched();
    EXPECT_EQ(found(), (std::vector<std::string>{"Yesterday", "Let It Be", "Help!"}));
}

// The fast test of a cell agrees with the framework's InStr, whose answer it stands in for.
TEST(SearchText, AgreesWithInStr)
{
    const std::vector<std::string> cells = {"", "abc", "ABC", "xabcx", "ab", "Jóga", "JÓGA", "straße", "Ночь abc",
                                            "\xE2\x84\xAA" "elvin", // Kelvin sign, folds to "k"
                                            "Me\xC5\xBF" "s",         // long s, folds to "s"
                                            "caf\xC3\xA9", "aaab", "a\xFF" "bc"};
    const std::vector<std::string> texts = {"", "a", "abc", "B", "jó", "ÓG", "kelvin", "SS", "mess", "É", "aab", "c", "x"};
    for (const std::string& text : texts) {
        const browser::SearchText search(text);
        for (const std::string& cell : cells)
            EXPECT_EQ(search.foundIn(cell), platform::InStr(cell, text) > 0) << "\"" << text << "\" in \"" << cell << "\"";
    }
}

// The fast test relies on this: of all characters beyond ASCII, only the Kelvin sign and the long
// s fold to ASCII letters.
TEST(SearchText, OnlyTwoCharactersBeyondAsciiFoldToAsciiLetters)
{
    std::vector<uint32_t> folding;
    for (uint32_t code = 0x80; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        if (platform::InStr("abcdefghijklmnopqrstuvwxyz", platform::Chr(code)) > 0)
            folding.push_back(code);
    }
    EXPECT_EQ(folding, (std::vector<uint32_t>{0x017F, 0x212A}));
}

// Songs recovered from a damaged database live only in the main list: the search walks those
// rows, and the date columns, which have no stored dates for them, leave their order as it is.
TEST_F(Search, AfterARecoverySearchAndSortWorkOnTheRecoveredRows)
{
    auto recovery = std::make_shared<RecoverThread>();
    recovery->Run();
    ASSERT_TRUE(seam::processUntil([&] { return recovery->State() == platform::Thread::NotRunning; }, 10000));
    const std::vector<std::string> recovered = {"A.mp3", "B.m4a", "C.mp3", "D.M4V", "E.mov", "F.mp3", "G.mp3"};
    ASSERT_EQ(column(window->ListBox1, Module1::songCol), recovered);

    window->ListBox1.PressHeader(SongModule::addedCol);
    EXPECT_EQ(column(window->ListBox1, Module1::songCol), recovered);

    window->ListTimer_Action();
    type("m4");
    tickUntilSearched();
    EXPECT_EQ(found(), (std::vector<std::string>{"B.m4a", "D.M4V"}));
    EXPECT_EQ(column(window->ListBox1c, Module1::fldCol)[0], ":iPod_Control:Music:F00:B.m4a");
}
