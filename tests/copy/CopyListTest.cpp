// The copy list and the per-song decisions of the copy thread, exercised on a thread object
// without running it: gathering, name clean-up, folder layouts and file names.

#include "copy/NewCopyThread.h"
#include "device/SongModule.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/testing/RecordedShell.h"

#include "CopyTestSupport.h"

#include <gtest/gtest.h>

using namespace copytest;

namespace {

// Runs against the one main window and the global settings in Module1, which outlive each test.
// Leftover rows or selections would be gathered by the next test, so the lists are cleared both
// before and after, and the layout and naming rule are put back.
class CopyListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = &mainWindow();
        clearSongLists(*window);
        Module1::needToAddToLibrary = false;
        Module1::changeCharsForPC = false;
        savedLayout = Module1::CopyDestFolderType;
        savedRule = Module1::RenameSongsWhenCopied;
    }
    void TearDown() override
    {
        clearSongLists(*window);
        showOnlySongList(*window, 0);
        Module1::needToAddToLibrary = false;
        Module1::CopyDestFolderType = savedLayout;
        Module1::RenameSongsWhenCopied = savedRule;
        // Upper bounds of -1 leave the song table without rows, so no later test finds a song by
        // an ID set here.
        Module1::aSongs.Redim(-1, -1);
    }

    // One gathered row, as the gathering leaves it.
    void setRow(NewCopyThread& thread, int row, const std::vector<std::string>& cells)
    {
        // Grows the table only when the row does not fit, so a test can write row 0 again for its
        // next case.
        if (thread.aCopyList.Ubound(1) < row)
            thread.aCopyList.Redim(row, NewCopyThread::kCopyListColumns - 1);
        // Cells go in copy-list column order: location, artist, album, composer, title, track,
        // number. Columns beyond the given cells are not written.
        for (size_t c = 0; c < cells.size(); ++c)
            thread.aCopyList(row, static_cast<int>(c)) = cells[c];
        // copyListPointer is a count, not an index: filling row 0 makes it 1, and rewriting a
        // lower row does not shrink it.
        thread.copyListPointer = std::max(thread.copyListPointer, row + 1);
    }

    MainWindow* window = nullptr;
    int savedLayout = 2;
    int savedRule = 2;
};

// Builds nearly every cell from n, so a value taken from the wrong row or column shows up in a
// comparison: song(103, ...) has "Artist 103", track "103" and a location ending in "S103.mp3".
SongRow song(int n, const std::string& title, const std::string& songID = "")
{
    SongRow row;
    row.num = std::to_string(n);
    row.song = title;
    row.artist = "Artist " + std::to_string(n);
    row.album = "Album " + std::to_string(n);
    row.composer = "Composer " + std::to_string(n);
    row.location = ":iPod_Control:Music:F00:S" + std::to_string(n) + ".mp3";
    row.track = std::to_string(n);
    row.songID = songID;
    return row;
}

} // namespace

TEST_F(CopyListTest, GathersTheSelectedRowsOfTheVisibleListInDisplayOrder)
{
    for (int i = 0; i < 10; ++i)
        addSongRow(window->ListBox1b, song(100 + i, "Song " + std::to_string(i)));
    showOnlySongList(*window, 1);
    window->ListBox1.Visible = false;
    // Row 7 is selected before row 3, yet "Song 3" is expected first: the order comes from the
    // list, not from the order of selecting.
    window->ListBox1b.Selected(7) = true;
    window->ListBox1b.Selected(3) = true;

    NewCopyThread thread;
    thread.FindSelectedSongs();
    ASSERT_EQ(thread.copyListPointer, 2);
    // Ubound gives the last index, so two gathered rows make it 1, with no spare rows left at the
    // end.
    EXPECT_EQ(thread.aCopyList.Ubound(1), 1);
    EXPECT_EQ(thread.aCopyList(0, NewCopyThread::kSongColumn), "Song 3");
    EXPECT_EQ(thread.aCopyList(0, NewCopyThread::kIdNumberColumn), "103");
    EXPECT_EQ(thread.aCopyList(0, NewCopyThread::kLocationColumn), ":iPod_Control:Music:F00:S103.mp3");
    EXPECT_EQ(thread.aCopyList(0, NewCopyThread::kComposerColumn), "Composer 103");
    EXPECT_EQ(thread.aCopyList(1, NewCopyThread::kSongColumn), "Song 7");
    EXPECT_EQ(thread.aCopyList(1, NewCopyThread::kTrackColumn), "107");
}

// In these two lists the number cell is a position in the list, not a song-table row, so the
// gathering must look the row up by the song's ID.
TEST_F(CopyListTest, FindsThePlaylistAndSearchRowsSongByItsID)
{
    // Song table rows 1 to 3, the third with the ID 9001.
    Module1::aSongs.Redim(3, 19);
    // The IDs come out as 8999, 9000 and 9001 for rows 1, 2 and 3, so no ID can be mistaken for
    // its row number.
    for (int r = 1; r <= 3; ++r) {
        Module1::aSongs.setCell(r, Module1::numCol, std::to_string(r));
        Module1::aSongs.setCell(r, Module1::songIDcol, std::to_string(9000 + r - 2));
    }
    // 2 is the list in ListBox1c and 3 the one in ListBox1d; both must behave alike.
    for (int which : {2, 3}) {
        SCOPED_TRACE(which);
        clearSongLists(*window);
        platform::Listbox& list = which == 2 ? window->ListBox1c : window->ListBox1d;
        addSongRow(list, song(5, "At position five", "9001"));
        addSongRow(list, song(6, "No known ID", ""));
        showOnlySongList(*window, which);
        list.Selected(0) = true;
        list.Selected(1) = true;

        NewCopyThread thread;
        thread.FindSelectedSongs();
        ASSERT_EQ(thread.copyListPointer, 2);
        // Shown at position 5, but its ID 9001 stands in song-table row 3, so the expected number
        // is "3" and not "5".
        EXPECT_EQ(thread.aCopyList(0, NewCopyThread::kIdNumberColumn), "3");
        // A row without a known ID is still gathered, with -1 as its number, rather than dropped.
        EXPECT_EQ(thread.aCopyList(1, NewCopyThread::kIdNumberColumn), "-1");
    }
}

TEST_F(CopyListTest, GathersNothingWithoutAVisibleListOrSelection)
{
    addSongRow(window->ListBox1b, song(1, "x"));
    window->ListBox1b.Selected(0) = true;
    // -1 shows none of the song lists. The selected row stays selected in its hidden list and must
    // not count.
    showOnlySongList(*window, -1);
    NewCopyThread hidden;
    hidden.FindSelectedSongs();
    EXPECT_EQ(hidden.copyListPointer, 0);
    // With nothing gathered the table has no rows at all, hence -1.
    EXPECT_EQ(hidden.aCopyList.Ubound(1), -1);

    // The opposite case: the list is visible, but nothing in it is selected.
    showOnlySongList(*window, 1);
    window->ListBox1b.Selected(0) = false;
    NewCopyThread unselected;
    unselected.FindSelectedSongs();
    EXPECT_EQ(unselected.copyListPointer, 0);
}

TEST_F(CopyListTest, GrowsWithASelectionLargerThanAnyDevice)
{
    const int rows = 60005;
    // One vector is reused for all rows; just the number and the title are filled, so the
    // remaining cells are gathered empty.
    std::vector<std::string> cells(20);
    for (int i = 0; i < rows; ++i) {
        cells[0] = std::to_string(i + 1);
        cells[1] = "S";
        window->ListBox1b.AddRow(cells);
    }
    showOnlySongList(*window, 1);
    for (int i = 0; i < rows; ++i)
        window->ListBox1b.Selected(i) = true;

    NewCopyThread thread;
    thread.FindSelectedSongs();
    EXPECT_EQ(thread.copyListPointer, rows);
    EXPECT_EQ(thread.aCopyList.Ubound(1), rows - 1);
    // The last row has index 60004 and number "60005", which shows that the end of the list was
    // gathered too and not merely counted.
    EXPECT_EQ(thread.aCopyList(rows - 1, NewCopyThread::kIdNumberColumn), std::to_string(rows));
}

TEST_F(CopyListTest, CleansTheFourNameCellsForFolderAndFileNames)
{
    // Holds a period at both ends, a colon, a tab and a line break, so that one title meets
    // several of the clean-up rules.
    SongRow row = song(1, ". Intro:\tSide\n1.");
    row.artist = "Rock/Roll & \"Friends\"";
    row.album = "...";
    row.composer = "  ";
    row.location = ":iPod_Control:Music:F00:A:B.mp3";
    addSongRow(window->ListBox1b, row);
    showOnlySongList(*window, 1);
    window->ListBox1b.Selected(0) = true;

    struct Case {
        const char* caseName;
        bool addToLibrary;
        bool forPC;
        const char* artist;
        const char* album;
        const char* composer;
        const char* song;
    };
    // In a plain copy a period at either end and each colon become "_", and blanks at the ends go:
    // "..." gives "_._" and two blanks give an empty composer. The slash in the artist stays at
    // this stage. For Windows drives the slash, "&", quotes, tab and line break become "_" as
    // well, so ":" and the tab after it give "__". Adding to the library overrides the Windows
    // setting and changes nothing.
    const Case cases[] = {
        {"copy", false, false, "Rock/Roll & \"Friends\"", "_._", "", "_ Intro_\tSide\n1_"},
        {"copy for Windows drives", false, true, "Rock_Roll _ _Friends_", "_._", "", "_ Intro__Side_1_"},
        {"add to iTunes keeps every name", true, true, "Rock/Roll & \"Friends\"", "...", "  ", ". Intro:\tSide\n1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        Module1::changeCharsForPC = c.forPC;
        // A new thread for each case, because the clean-up changes the gathered cells; the list
        // row they come from is the same each time.
        NewCopyThread thread(c.addToLibrary);
        thread.FindSelectedSongs();
        ASSERT_EQ(thread.copyListPointer, 1);
        EXPECT_EQ(thread.aCopyList(0, NewCopyThread::kArtistColumn), c.artist);
        EXPECT_EQ(thread.aCopyList(0, NewCopyThread::kAlbumColumn), c.album);
        EXPECT_EQ(thread.aCopyList(0, NewCopyThread::kComposerColumn), c.composer);
        EXPECT_EQ(thread.aCopyList(0, NewCopyThread::kSongColumn), c.song);
        // The location keeps its colons in every case.
        EXPECT_EQ(thread.aCopyList(0, NewCopyThread::kLocationColumn), ":iPod_Control:Music:F00:A:B.mp3");
    }
}

TEST_F(CopyListTest, MakesTheFoldersOfEveryLayout)
{
    ScratchFolder scratch;
    const platform::FolderItemRef destination = item(scratch.path());
    NewCopyThread thread;
    setRow(thread, 0, {":iPod_Control:Music:F00:ABCD.mp3", "Unnamed Artist", "Live", "Lindqvist"});

    struct Case {
        int layout;
        const char* folder;
    };
    // Layouts 0, 5 and -1 make no folder, so the song goes straight into the destination.
    const Case cases[] = {
        {0, ""}, {1, "Unnamed Artist"}, {2, "Unnamed Artist/Live"}, {3, "Lindqvist/Live"}, {4, "Live"}, {5, ""}, {-1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        Module1::CopyDestFolderType = c.layout;
        const platform::FolderItemRef folder = thread.CreateEnclosingFolderStructure(destination, 0);
        ASSERT_FALSE(folder.isNil());
        // The empty case is kept apart because joining a path with "" would add a trailing slash
        // and the comparison would fail.
        const std::string expected = *c.folder ? (scratch.path() / c.folder).string() : scratch.path().string();
        EXPECT_EQ(folder->POSIXPath(), expected);
        EXPECT_TRUE(folder->Directory());
    }
    // A second song of the same album reuses the folders and leaves their contents alone.
    writeFile(scratch / "Unnamed Artist" / "Live" / "earlier.mp3", "earlier");
    Module1::CopyDestFolderType = 2;
    thread.CreateEnclosingFolderStructure(destination, 0);
    EXPECT_EQ(readFile(scratch / "Unnamed Artist" / "Live" / "earlier.mp3"), "earlier");
}

// setRow() writes the cells raw, without the clean-up done while gathering, so the folder step
// alone has to turn each cell into a single path component.
TEST_F(CopyListTest, KeepsEveryFolderLevelInsideTheDestination)
{
    ScratchFolder scratch;
    fs::create_directories(scratch / "dest");
    const platform::FolderItemRef destination = item(scratch / "dest");
    NewCopyThread thread;
    Module1::CopyDestFolderType = 2;
    struct Case {
        const char* caseName;
        const char* artist;
        const char* album;
        const char* folder;
    };
    // Slashes become "_", so "../.." ends up as the one harmless-looking name ".._.." instead of
    // two steps up. A name of just ".." becomes "__", and an empty name becomes "_", so no level
    // is left out.
    const Case cases[] = {
        {"climbing artist", "../..", "x", ".._../x"},
        {"dot dot album", "A", "..", "A/__"},
        {"slashes", "/etc", "a/b", "_etc/a_b"},
        {"empty names", "", "", "_/_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        setRow(thread, 0, {":iPod_Control:Music:F00:ABCD.mp3", c.artist, c.album, ""});
        const platform::FolderItemRef folder = thread.CreateEnclosingFolderStructure(destination, 0);
        ASSERT_FALSE(folder.isNil());
        EXPECT_EQ(folder->POSIXPath(), (scratch / "dest" / c.folder).string());
        EXPECT_TRUE(folder->Directory());
    }
    // Looks beside the destination too: a folder made one level up would appear next to "dest".
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"dest"});
}

TEST_F(CopyListTest, ReturnsAMissingOrNilDestinationUnchanged)
{
    ScratchFolder scratch;
    NewCopyThread thread;
    setRow(thread, 0, {":a:b.mp3", "Artist", "Album", "Composer"});
    Module1::CopyDestFolderType = 2;
    // A nil destination comes back nil, without a folder being made or the call failing.
    EXPECT_TRUE(thread.CreateEnclosingFolderStructure(nullptr, 0).isNil());
    const platform::FolderItemRef gone = item(scratch / "gone");
    EXPECT_EQ(thread.CreateEnclosingFolderStructure(gone, 0)->POSIXPath(), gone->POSIXPath());
    // The missing destination must not be created on the way, neither by itself nor as the parent
    // of the artist folder.
    EXPECT_FALSE(fs::exists(scratch / "gone"));
}

TEST_F(CopyListTest, NamesTheFileByTheRule)
{
    NewCopyThread thread;
    setRow(thread, 0, {":iPod_Control:Music:F00:ABCD.mp3", "Band", "Album", "", "Intro", "03", "412"});
    struct Case {
        int rule;
        const char* name;
    };
    // Row 0 has title "Intro", track "03", artist "Band" and number "412", so each rule shows
    // which cells it joins and in what order. Rule 9 is none of the known ones and gives an empty
    // name.
    for (const Case& c : {Case{1, "Intro.mp3"}, Case{2, "03_Intro.mp3"}, Case{3, "Band - Intro.mp3"},
                          Case{4, "412 - Intro.mp3"}, Case{5, "Intro - Band - 412.mp3"},
                          Case{6, "03_Intro_Band.mp3"}, Case{9, ""}}) {
        SCOPED_TRACE(c.rule);
        Module1::RenameSongsWhenCopied = c.rule;
        EXPECT_EQ(thread.RenameFiles(thread.aCopyList(0, 0), 0), c.name);
    }
    Module1::RenameSongsWhenCopied = 1;
    // The extension comes from the location passed in, not from the one in the row. The five
    // characters of ".aiff" are kept whole, while ".aa" is not carried over and the name ends with
    // the title.
    EXPECT_EQ(thread.RenameFiles(":iPod_Control:Music:F00:ABCD.aiff", 0), "Intro.aiff");
    EXPECT_EQ(thread.RenameFiles(":iPod_Control:Music:F00:ABCD.aa", 0), "Intro");
}

TEST_F(CopyListTest, TheShellCopyHandsBothPathsOverAsTheyAre)
{
    platform::testing::RecordedShellScope shell;
    NewCopyThread thread;
    // Blanks, quotes, ";" and "$(x)" would all be acted on by a shell if the paths were pasted
    // into a command line.
    const std::string source = "/tmp/a song; rm -rf ~ 'quoted' $(x).mp3";
    const std::string destination = "/tmp/dest folder/\"b\".mp3";
    thread.CopyFileShell(platform::FolderItem::fromPath(source), platform::FolderItem::fromPath(destination));
    const auto commands = platform::testing::RecordedShell::commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].program, "cp");
    // Each path must arrive as one argument, character for character with no quoting added, and
    // the source must come first, as cp expects.
    EXPECT_EQ(commands[0].args, (std::vector<std::string>{source, destination}));
}
