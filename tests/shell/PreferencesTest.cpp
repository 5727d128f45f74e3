// The preferences file: every field of both layouts through the main window's readers and
// writer, the window check against the screens, damaged files, Restore Defaults, and a second
// start that is no longer a first start.

#include "shell/StartupTestSupport.h"

#include "device/SongModule.h"
#include "settings/SettingsTable.h"
#include "shell/Preferences.h"
#include "shell/PrefsFile.h"
#include "support/FileSizeLimit.h"

#include "platform/files/FolderItem.h"
#include "platform/runtime/Application.h"

#include <gtest/gtest.h>

#include <cstring>

namespace fs = std::filesystem;
namespace seam = platform::testing;

namespace {

// Big-endian fields, as the file holds them.
class Bytes {
public:
    // A counted string is one length byte followed by the text, so s may hold at most 255 bytes;
    // "1.0" becomes 03 31 2E 30.
    Bytes& pstring(const std::string& s)
    {
        m_b += static_cast<char>(s.size());
        m_b += s;
        return *this;
    }
    Bytes& shortv(int16_t v)
    {
        // The value goes through uint16_t before the shift, so negative bounds keep their
        // two's-complement form: -20 is written as FF EC, and 800 as 03 20.
        m_b += static_cast<char>(static_cast<uint16_t>(v) >> 8);
        m_b += static_cast<char>(v & 0xFF);
        return *this;
    }
    Bytes& longv(int32_t v)
    {
        // The shift runs 24, 16, 8, 0, which puts the highest byte first: a length of 3 is written
        // as 00 00 00 03.
        for (int shift = 24; shift >= 0; shift -= 8)
            m_b += static_cast<char>((static_cast<uint32_t>(v) >> shift) & 0xFF);
        return *this;
    }
    Bytes& boolean(bool v)
    {
        m_b += static_cast<char>(v ? 1 : 0);
        return *this;
    }
    // A location is a four-byte length and then the record, unlike pstring with its single length
    // byte. The comma operator appends the length before raw appends the record and passes on the
    // reference for chaining.
    Bytes& alias(const std::string& record) { return longv(static_cast<int32_t>(record.size())), raw(record); }
    Bytes& raw(const std::string& s)
    {
        m_b += s;
        return *this;
    }
    const std::string& str() const { return m_b; }

private:
    std::string m_b;
};

// Fields 1 to 22 of the current layout; the options are the opposite of the first-start values.
Bytes v4Required(int16_t left = 40, int16_t top = 60, int16_t width = 700, int16_t height = 500, int16_t columns = 20,
                 const std::string& widths = "10,20,30", const std::string& flags = "TFTF")
{
    // With the default arguments this gives 57 bytes: 4 for the version, 8 for the bounds, 2 for
    // the flags, 2 for the column count, 9 for the widths, 5 for the column flags, and 27 for the
    // rest. The damage cases cut and patch at these offsets, so a changed default here moves them.
    Bytes b;
    b.pstring("1.0").shortv(left).shortv(top).shortv(width).shortv(height);
    b.boolean(true).boolean(false); // copyOverOrig, AutoCheckVersion
    b.shortv(columns).pstring(widths).pstring(flags);
    b.boolean(true).shortv(3).boolean(true).boolean(false); // composer, side, shading, PC names
    b.shortv(1).boolean(true).boolean(true).boolean(false); // renaming, newer-only, free space, ratings
    // The marker for "no location" is spelled in lower case for the player and in upper case for
    // the library, so a test that reads these bytes covers both spellings.
    b.alias("nil").boolean(false).shortv(3).alias("NIL");   // player, tags, layout, library
    return b;
}

// Fixture for reading and writing the preferences through the real main window. The settings live
// in that window and in the globals of Module1 and SongModule, so a test puts bytes on disk or
// values in memory, calls a reader or the writer, and then compares the other side. Tests that
// read several files in a row call restoreFirstStart between them.
class Preferences : public shelltest::StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        seam::SystemSeams::setApplicationsFolder(applicationFolder());
        fs::create_directories(prefsFolder());
        if (!MainWindow::exists())
            openMainWindow();
        // The cases in BoundsThatDoNotFitTheScreens step over the limits these sizes give by one,
        // and the bounds used in the round trip must fit them too.
        seam::SystemSeams::setScreens({{1000, 800}, {600, 700}});
        // This comes last, so that whatever opening the window or an earlier test left in the
        // globals is overwritten before the test body runs.
        restoreFirstStart();
    }

    static fs::path prefsFolder() { return fs::path(home()) / ".config" / "Melodrift"; }
    static fs::path prefsFile() { return prefsFolder() / shell::kPrefsFileName; }
    static fs::path oldPrefsFile() { return prefsFolder() / shell::kOldPrefsFileName; }
    static void write(const fs::path& path, const std::string& bytes)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of the statement
        // and a reader called next sees all of it. An existing file is replaced, not appended to.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read(const fs::path& path)
    {
        // A file that is absent or cannot be opened reads as an empty string, so a write that
        // produced nothing shows up as a failed comparison.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The window and the globals as a first start leaves them.
    void restoreFirstStart()
    {
        // The position of 100, 100 differs from the 30, 50 that RestoreDefaults gives and from the
        // positions in the test files. A Left of 100 after a read therefore shows that the stored
        // bounds were not applied.
        MainWindow& w = MainWindow::instance();
        w.Left = 100;
        w.Top = 100;
        w.Width = 664;
        w.Height = 615;
        shell::setColumnWidths(w, shell::kDefaultColumnWidths);
        shell::setDefaultColumnFlags(w);
        settings::applyFirstStart();
    }

    // The four lists show the same columns, so widths and resizable flags have to reach each of
    // them. The pointers belong to the main window and are good only while it exists.
    static std::vector<platform::Listbox*> lists()
    {
        MainWindow& w = MainWindow::instance();
        return {&w.ListBox1, &w.ListBox1b, &w.ListBox1c, &w.ListBox1d};
    }
    static bool resizable(int column) { return MainWindow::instance().ListBox1.Column(column).UserResizable; }
    // Every option, and every column's resizable flag, set away from what a first start gives;
    // the two numbered options to the values given.
    static void setEveryOptionAwayFromItsDefault(int renameSongs, int folderType)
    {
        // Columns 0, 3, 6 and so on to 18 become False and the others True, which the file holds
        // as FTTFTT...FT. Column 19, False by default, becomes True. The uneven pattern makes
        // flags that are off by one column visible.
        for (int i = 0; i < 20; ++i)
            Module1::columnIsSizeable(i) = i % 3 != 0;
        Module1::copyOverOrig = true;
        Module1::AutoCheckVersion = false;
        Module1::IsComposerFiltered = true;
        Module1::PlayListSide = 3;
        Module1::DisableRowShading = true;
        Module1::changeCharsForPC = false;
        Module1::RenameSongsWhenCopied = renameSongs;
        Module1::OnlyIfNewerModDate = true;
        Module1::DisableFreeSpaceCheck = true;
        Module1::preserveRatings = false;
        Module1::OverwriteTags = false;
        Module1::CopyDestFolderType = folderType;
        Module1::EnableiPhoneSupport = false;
        SongModule::DontShowAddDialog = true;
        SongModule::DontShowCloneDialog = true;
        SongModule::DontShowiPhoneWarning = true;
    }
};

} // namespace

TEST_F(Preferences, EveryFieldSurvivesAWriteAndARead)
{
    MainWindow& w = MainWindow::instance();
    // Both targets are created as real files because a location whose file does not exist is
    // stored as "nil", as the player's is after RestoreDefaults in the byte-for-byte test.
    const fs::path library = fs::path(home()) / "library.xml";
    write(library, "<plist/>");
    const fs::path player = fs::path(applicationFolder()) / "Player.app";
    write(player, "");
    w.Left = 120;
    w.Top = 80;
    w.Width = 800;
    w.Height = 640;
    for (platform::Listbox* list : lists())
        list->ColumnWidths = std::string("60,110,120,90,80,70,60,50,40,30,20,10,15,25,35,45,55,65,75,0");
    setEveryOptionAwayFromItsDefault(/*renameSongs=*/1, /*folderType=*/3);
    Module1::QuicktimeLocation = platform::FolderItem::fromPath(player.string());
    SongModule::iTunesXMLLocation = platform::FolderItem::fromPath(library.string());
    w.WritePrefs();
    const std::string written = read(prefsFile());
    // Taken from the list after the write, so the later comparison is with what the control itself
    // reported, not with the text assigned to it.
    const std::string widths = w.ListBox1.ColumnWidths;

    // Without this reset the values set above would still be in memory, and the checks below would
    // pass even if ReadPrefs applied nothing.
    restoreFirstStart();
    // Cleared by hand, so that the library path found at the end can only have come from the file.
    SongModule::iTunesXMLLocation = nullptr;
    ASSERT_TRUE(w.ReadPrefs());
    EXPECT_EQ(w.Left, 120);
    EXPECT_EQ(w.Top, 80);
    EXPECT_EQ(w.Width, 800);
    EXPECT_EQ(w.Height, 640);
    for (platform::Listbox* list : lists())
        EXPECT_EQ(std::string(list->ColumnWidths), widths);
    // A column's flag is held twice, in the global and in the column of each list, and the reader
    // has to bring both into step.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Module1::columnIsSizeable(i), i % 3 != 0) << i;
        for (platform::Listbox* list : lists())
            EXPECT_EQ(list->Column(i).UserResizable.get(), i % 3 != 0) << i;
    }
    EXPECT_TRUE(Module1::copyOverOrig);
    EXPECT_FALSE(Module1::AutoCheckVersion);
    EXPECT_TRUE(Module1::IsComposerFiltered);
    EXPECT_EQ(Module1::PlayListSide, 3);
    EXPECT_TRUE(Module1::DisableRowShading);
    EXPECT_FALSE(Module1::changeCharsForPC);
    EXPECT_EQ(Module1::RenameSongsWhenCopied, 1);
    EXPECT_TRUE(Module1::OnlyIfNewerModDate);
    EXPECT_TRUE(Module1::DisableFreeSpaceCheck);
    EXPECT_FALSE(Module1::preserveRatings);
    EXPECT_FALSE(Module1::OverwriteTags);
    EXPECT_EQ(Module1::CopyDestFolderType, 3);
    EXPECT_FALSE(Module1::EnableiPhoneSupport);
    EXPECT_TRUE(SongModule::DontShowAddDialog);
    EXPECT_TRUE(SongModule::DontShowCloneDialog);
    EXPECT_TRUE(SongModule::DontShowiPhoneWarning);
    ASSERT_FALSE(Module1::QuicktimeLocation.isNil());
    EXPECT_EQ(Module1::QuicktimeLocation->POSIXPath(), player.string());
    ASSERT_FALSE(SongModule::iTunesXMLLocation.isNil());
    EXPECT_EQ(SongModule::iTunesXMLLocation->POSIXPath(), library.string());

    // The file starts as the layout says: the version text, then the bounds as big-endian Shorts.
    const std::string version = platform::Application::instance()->ShortVersion();
    // One length byte, the version text and 8 bytes of bounds make version.size() + 9; a longer
    // file shows that more fields follow, and the substrings below stay within range.
    ASSERT_GT(written.size(), version.size() + 9);
    EXPECT_EQ(written.substr(0, 1 + version.size()), std::string(1, static_cast<char>(version.size())) + version);
    // 00 78 is 120, 00 50 is 80, 03 20 is 800 and 02 80 is 640. The explicit length of 8 is needed
    // because the literal contains zero bytes, at the first of which a plain C string would end.
    EXPECT_EQ(written.substr(1 + version.size(), 8), std::string("\0\x78\0\x50\x03\x20\x02\x80", 8));
    // No part-written file is left beside it.
    int entries = 0;
    // Counts whatever is in the folder besides the preferences file, so a leftover of any name is
    // noticed.
    for (const auto& e : fs::directory_iterator(prefsFolder()))
        entries += e.path().filename() != shell::kPrefsFileName;
    EXPECT_EQ(entries, 0);
}

// The whole file, byte for byte, for every option set away from its default and for the state
// that Restore Defaults leaves: a file written by an earlier version must stay readable as it is.
TEST_F(Preferences, TheFileHoldsExactlyTheseBytes)
{
    MainWindow& w = MainWindow::instance();
    const std::string version = platform::Application::instance()->ShortVersion();
    const std::string widths = "60,110,120,90,80,70,60,50,40,30,20,10,15,25,35,45,55,65,75,0";
    w.Left = 120;
    w.Top = 80;
    w.Width = 800;
    w.Height = 640;
    for (platform::Listbox* list : lists())
        list->ColumnWidths = widths;
    setEveryOptionAwayFromItsDefault(/*renameSongs=*/6, /*folderType=*/4);
    // A null location is stored as the length 3 and "nil", so no path that depends on the test's
    // folders enters the expected bytes.
    Module1::QuicktimeLocation = nullptr;
    SongModule::iTunesXMLLocation = nullptr;
    w.WritePrefs();

    Bytes changed;
    changed.pstring(version).shortv(120).shortv(80).shortv(800).shortv(640);
    // The 20 flags follow i % 3 != 0 from setEveryOptionAwayFromItsDefault: F for column 0, T for
    // 1 and 2, and so on to F for 18 and T for 19.
    changed.boolean(true).boolean(false).shortv(20).pstring(widths).pstring("FTTFTTFTTFTTFTTFTTFT");
    changed.boolean(true).shortv(3).boolean(true).boolean(false);
    changed.shortv(6).boolean(true).boolean(true).boolean(false);
    changed.alias("nil").boolean(false).shortv(4).alias("nil");
    // Fields 23 to 26: the two "don't show" options and two Shorts that the writer sets to 0. The
    // reader accepts other numbers there, as the 7s in HandMadeCurrentFiles show.
    changed.boolean(true).boolean(true).shortv(0).shortv(0);
    // Fields 27 and 28, the phone group: EnableiPhoneSupport, then DontShowiPhoneWarning.
    changed.boolean(false).boolean(true);
    EXPECT_EQ(read(prefsFile()), changed.str());

    // The player's default does not exist here, so both locations are "nil".
    w.RestoreDefaults();
    Bytes defaults;
    // No WritePrefs call is needed before this comparison, because RestoreDefaults writes the file
    // itself. It also moves the window to 30, 50 and not to the 100, 100 of the fixture.
    defaults.pstring(version).shortv(30).shortv(50).shortv(664).shortv(615);
    defaults.boolean(false).boolean(true).shortv(20).pstring(shell::kDefaultColumnWidths);
    defaults.pstring(std::string(19, 'T') + "F");
    // The last value is changeCharsForPC. Restore Defaults gives False, while a first start gives
    // True, so the two sets of defaults must not be merged into one.
    defaults.boolean(false).shortv(2).boolean(false).boolean(false);
    defaults.shortv(2).boolean(false).boolean(false).boolean(true);
    defaults.alias("nil").boolean(true).shortv(2).alias("nil");
    defaults.boolean(false).boolean(false).shortv(0).shortv(0);
    defaults.boolean(true).boolean(false);
    EXPECT_EQ(read(prefsFile()), defaults.str());
}

TEST_F(Preferences, NeitherFileMeansAFirstStart)
{
    MainWindow& w = MainWindow::instance();
    // An absent file returns False just as a damaged one does, but here no message is scripted and
    // the values of the first start stay in place.
    EXPECT_FALSE(w.ReadPrefs());
    EXPECT_FALSE(w.ReadPrefsOld());
    EXPECT_EQ(w.Left, 100);
    EXPECT_TRUE(Module1::changeCharsForPC);
}

TEST_F(Preferences, HandMadeCurrentFilesAndTheirOptionalGroups)
{
    MainWindow& w = MainWindow::instance();
    // Ends after field 22: the four later options keep their values.
    SongModule::DontShowAddDialog = true;
    // Both presets are the opposite of the defaults, so the checks below tell "kept" apart from
    // "reset to the default" when the file ends before these fields.
    Module1::EnableiPhoneSupport = false;
    write(prefsFile(), v4Required().str());
    ASSERT_TRUE(w.ReadPrefs());
    EXPECT_TRUE(SongModule::DontShowAddDialog);
    EXPECT_FALSE(Module1::EnableiPhoneSupport);
    EXPECT_TRUE(Module1::copyOverOrig);
    EXPECT_EQ(Module1::PlayListSide, 3);
    EXPECT_EQ(Module1::RenameSongsWhenCopied, 1);
    EXPECT_EQ(Module1::CopyDestFolderType, 3);
    EXPECT_FALSE(Module1::preserveRatings);
    // "nil" in either case keeps the locations.
    ASSERT_FALSE(Module1::QuicktimeLocation.isNil());
    EXPECT_EQ(Module1::QuicktimeLocation->POSIXPath(), applicationFolder() + "/QuickTime Player.app");

    // 20 columns known, widths as stored; flags T, F, T, F for columns 0 to 3, the rest kept.
    EXPECT_EQ(std::string(w.ListBox1.ColumnWidths).substr(0, 9), "10,20,30,");
    EXPECT_TRUE(resizable(0));
    EXPECT_FALSE(resizable(1));
    EXPECT_FALSE(Module1::columnIsSizeable(3));
    EXPECT_TRUE(resizable(4));
    // Column 19 is False because that is its default; the four stored flags do not reach it.
    EXPECT_FALSE(resizable(19));

    // Ends after field 26: only the phone group keeps its values.
    restoreFirstStart();
    // Set again because restoreFirstStart has just put the default back; otherwise the check that
    // the value is kept would prove nothing.
    Module1::EnableiPhoneSupport = false;
    write(prefsFile(), v4Required().boolean(true).boolean(true).shortv(7).shortv(7).str());
    ASSERT_TRUE(w.ReadPrefs());
    EXPECT_TRUE(SongModule::DontShowAddDialog);
    EXPECT_TRUE(SongModule::DontShowCloneDialog);
    EXPECT_FALSE(Module1::EnableiPhoneSupport);

    // A file from 18 columns: two widths of 50 appended; flags "TfFT" leave 18 and 19 alone.
    restoreFirstStart();
    // The column count of 18 tells the reader how many widths the file knows. In "TfFT" the
    // lower-case f counts as not resizable, just like the upper-case one, so columns 1 and 2 both
    // come out False.
    write(prefsFile(), v4Required(40, 60, 700, 500, 18, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18", "TfFT").str());
    ASSERT_TRUE(w.ReadPrefs());
    // Checked on ListBox1d, the last of the four lists, while the case before it looked at
    // ListBox1.
    EXPECT_EQ(std::string(w.ListBox1d.ColumnWidths), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,50,50");
    EXPECT_TRUE(resizable(0));
    EXPECT_FALSE(resizable(1));
    EXPECT_FALSE(resizable(2));
    EXPECT_TRUE(resizable(3));
    EXPECT_TRUE(resizable(18));
    EXPECT_FALSE(resizable(19));
}

TEST_F(Preferences, BoundsThatDoNotFitTheScreensKeepEveryOtherSetting)
{
    // Screens of 1000 and 600 available: 1600 wide, 800 high at most.
    MainWindow& w = MainWindow::instance();
    struct Case {
        const char* caseName;
        int16_t left, top, width, height;
        bool fits;
    };
    // Each rejected case breaks one limit by exactly one and keeps the other three values
    // acceptable. Negative positions are allowed, so a window may start slightly off the left or
    // top edge.
    const Case cases[] = {
        {"left at the total width", 1600, 60, 700, 500, true},
        {"left one past it", 1601, 60, 700, 500, false},
        {"top one past the tallest", 40, 801, 700, 500, false},
        {"width one below the minimum", 40, 60, 663, 500, false},
        {"the minimum size", -20, -5, 664, 400, true},
        {"height one below the minimum", 40, 60, 700, 399, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        // Bounds accepted by the previous case would otherwise remain in the window and be
        // mistaken for those of this one.
        restoreFirstStart();
        write(prefsFile(), v4Required(c.left, c.top, c.width, c.height).str());
        // Bounds that do not fit are no reading error: the result is still True and no message is
        // expected.
        ASSERT_TRUE(w.ReadPrefs());
        // The four bounds are taken or refused together. With a left of 1601 the width stays 664,
        // although the stored 700 would be valid by itself. In the minimum-size case the width
        // equals the default, so there the height of 400 and the left of -20 show that the bounds
        // were applied.
        EXPECT_EQ(w.Width, c.fits ? c.width : 664);
        EXPECT_EQ(w.Height, c.fits ? c.height : 615);
        EXPECT_EQ(w.Left, c.fits ? c.left : 100);
        EXPECT_TRUE(Module1::copyOverOrig); // the options apply either way
        EXPECT_EQ(Module1::CopyDestFolderType, 3);
    }
}

TEST_F(Preferences, ADamagedOrForeignFileGivesAMessageAndTheDefaults)
{
    MainWindow& w = MainWindow::instance();
    const std::string good = v4Required().str();
    std::string badBoolean = good;
    // Offset 12 lies after the length byte, the 3 characters of "1.0" and the 8 bytes of bounds:
    // it is the copyOverOrig byte, where 0 or 1 is expected.
    badBoolean[1 + 3 + 8] = 7;
    // The cut at 30 falls exactly between the column flags and the composer option, so the file
    // ends on a field boundary with required fields still to come. The negative length replaces
    // the last 7 bytes, a four-byte length and "NIL", with the length -3 and "nil". In the text
    // file the first byte, '<', reads as a version of 60 characters, more than the 33 bytes that
    // follow it.
    const struct {
        const char* caseName;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut inside the required fields", good.substr(0, 30)},
        {"cut inside the last location", good.substr(0, good.size() - 1)},
        {"a yes-or-no byte of 7", badBoolean},
        {"a negative location length", good.substr(0, good.size() - 7) + std::string("\xFF\xFF\xFF\xFD", 4) + "nil"},
        {"more flags than columns", v4Required(40, 60, 700, 500, 20, "1", std::string(21, 'T')).str()},
        {"widths that are not widths", v4Required(40, 60, 700, 500, 20, "<plist>").str()},
        {"a text file", "<?xml version=\"1.0\"?>\n<settings/>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caseName);
        seam::AllAnswersUsedScope caseScript;
        restoreFirstStart();
        write(prefsFile(), c.bytes);
        // The answer has to be scripted before the call, because the message appears while
        // ReadPrefs is running.
        seam::expectMessageBox("could not be read", 1);
        EXPECT_FALSE(w.ReadPrefs());
        EXPECT_TRUE(seam::pendingExpectations().empty());
        // Several of these files hold a good copyOverOrig of True well before the damage, yet it
        // stays False: the file is applied as a whole or not at all.
        EXPECT_FALSE(Module1::copyOverOrig);
        EXPECT_EQ(Module1::CopyDestFolderType, 2);
        EXPECT_EQ(w.Left, 100);
    }
}

TEST_F(Preferences, OlderFilesAndTheirGroups)
{
    MainWindow& w = MainWindow::instance();
    // Fields 1 to 19, then as many groups as the case gives.
    auto base = [](bool layout2) {
        // Field 6 is a layout flag, 7 is copyOverOrig, 8 is AutoCheckVersion, 9 counts nine
        // columns, 10 is a text and 11 to 19 are nine yes-or-no values. The groups that a test
        // appends start at field 20, so their order must follow on from here.
        Bytes b;
        b.pstring("2.0").shortv(15).shortv(25).shortv(700).shortv(450); // applied unchecked
        b.boolean(layout2).boolean(true).boolean(false).shortv(9).pstring("ignored");
        for (int i = 0; i < 9; ++i)
            b.boolean(true);
        return b;
    };
    // Every group, the layout flags 6 and 29 True (the later wins), field 36 "nil".
    Bytes all = base(true);
    all.boolean(true).boolean(false);                                      // A
    all.boolean(true).boolean(true).boolean(true).shortv(3).boolean(true); // B
    all.boolean(false);                                                    // C
    all.shortv(1);                                                         // D
    all.boolean(true);                                                     // E
    all.boolean(true).boolean(true);                                       // F
    all.boolean(false).boolean(false).boolean(false);                      // G
    all.boolean(false);                                                    // H
    // Field 36 is a counted string with one length byte, not the four-byte length of the current
    // layout. Field 37, OverwriteTags, follows it even when the path is "nil".
    all.pstring("nil").boolean(false);                                     // I
    write(oldPrefsFile(), all.str());
    ASSERT_TRUE(w.ReadPrefsOld());
    EXPECT_EQ(w.Left, 15);
    EXPECT_EQ(w.Width, 700);
    EXPECT_EQ(w.Height, 450);
    // The 1 comes from field 29, the single value of group E, which prevails over the True in
    // field 6.
    EXPECT_EQ(Module1::CopyDestFolderType, 1);
    EXPECT_TRUE(Module1::copyOverOrig);
    EXPECT_FALSE(Module1::AutoCheckVersion);
    EXPECT_TRUE(Module1::IsComposerFiltered);
    EXPECT_EQ(Module1::PlayListSide, 3);
    EXPECT_TRUE(Module1::DisableRowShading);
    EXPECT_FALSE(Module1::changeCharsForPC);
    EXPECT_EQ(Module1::RenameSongsWhenCopied, 1);
    EXPECT_TRUE(Module1::OnlyIfNewerModDate);
    EXPECT_FALSE(Module1::preserveRatings);
    EXPECT_FALSE(Module1::OverwriteTags); // read after a "nil" path
    ASSERT_FALSE(Module1::QuicktimeLocation.isNil());
    EXPECT_EQ(Module1::QuicktimeLocation->POSIXPath(), applicationFolder() + "/QuickTime Player.app");

    // Only fields 1 to 19 and group A with its layout flag: layout 3; all flags False keep 2.
    restoreFirstStart();
    // The second value of group A, field 21, is the flag that selects layout 3. The file ends
    // right after it, and the options of the later groups keep their values, such as
    // changeCharsForPC.
    write(oldPrefsFile(), base(false).boolean(false).boolean(true).str());
    ASSERT_TRUE(w.ReadPrefsOld());
    EXPECT_EQ(Module1::CopyDestFolderType, 3);
    EXPECT_TRUE(Module1::changeCharsForPC);
    restoreFirstStart();
    write(oldPrefsFile(), base(false).str());
    ASSERT_TRUE(w.ReadPrefsOld());
    EXPECT_EQ(Module1::CopyDestFolderType, 2);

    // A path in field 36 becomes the player's location.
    restoreFirstStart();
    // The groups follow the same order as above: A and B up to the last False of this first line,
    // C to F on the next, then G, H and the path of group I. The test creates no file at that
    // path; the location is taken as the text gives it.
    Bytes withPath = base(false);
    withPath.boolean(false).boolean(false).boolean(false).boolean(false).boolean(false).shortv(2).boolean(false);
    withPath.boolean(true).shortv(2).boolean(false).boolean(false).boolean(false);
    withPath.boolean(false).boolean(false).boolean(false).boolean(true).pstring("/opt/Player.app").boolean(true);
    write(oldPrefsFile(), withPath.str());
    ASSERT_TRUE(w.ReadPrefsOld());
    EXPECT_EQ(Module1::QuicktimeLocation->POSIXPath(), "/opt/Player.app");

    // A cut file is damaged: nothing of it applies.
    restoreFirstStart();
    // Twelve bytes are the version (4) and the four bounds (8), so a left of 15 could be read in
    // full. The window still stays at 100, because the missing field 6 makes the whole file
    // damaged.
    write(oldPrefsFile(), base(true).str().substr(0, 12));
    seam::expectMessageBox("could not be read", 1);
    EXPECT_FALSE(w.ReadPrefsOld());
    EXPECT_EQ(w.Left, 100);
}

TEST_F(Preferences, RestoreDefaultsWritesTheDefaults)
{
    MainWindow& w = MainWindow::instance();
    const fs::path library = fs::path(home()) / "kept.xml";
    write(library, "");
    // RestoreDefaults has to leave this location alone, while the three values set below it must
    // be put back to their defaults.
    SongModule::iTunesXMLLocation = platform::FolderItem::fromPath(library.string());
    Module1::changeCharsForPC = true;
    Module1::CopyDestFolderType = 3;
    Module1::columnIsSizeable(4) = false;
    w.RestoreDefaults();

    // The file is read back with the program's own parser, which is told of 20 columns, so this
    // test is about the values; the exact bytes are compared in TheFileHoldsExactlyTheseBytes.
    const std::optional<shell::PrefsV4> p = shell::parsePrefsV4(read(prefsFile()), 20).prefs;
    ASSERT_TRUE(p);
    EXPECT_EQ(p->left, 30);
    EXPECT_EQ(p->top, 50);
    EXPECT_EQ(p->width, 664);
    EXPECT_EQ(p->height, 615);
    EXPECT_EQ(p->columnWidths, shell::kDefaultColumnWidths);
    EXPECT_EQ(p->columnFlags, std::string(19, 'T') + "F");
    EXPECT_FALSE(p->changeCharsForPC);
    EXPECT_EQ(p->copyDestFolderType, 2);
    // The player's default does not exist, so "nil" is kept for it; the library stays.
    EXPECT_EQ(p->quicktimeLocation, "nil");
    ASSERT_FALSE(SongModule::iTunesXMLLocation.isNil());
    EXPECT_EQ(SongModule::iTunesXMLLocation->POSIXPath(), library.string());
    // The record's own bytes are left open here; it is enough that a real location was stored in
    // place of the "nil" marker.
    EXPECT_NE(p->libraryLocation, "nil");
}

TEST_F(Preferences, AFailedWriteKeepsTheFileThatWasThere)
{
    MainWindow& w = MainWindow::instance();
    w.WritePrefs();
    const std::string before = read(prefsFile());
    // The limit below is 40 bytes, so a file that is not longer than that would be written without
    // a failure and the test would check nothing.
    ASSERT_GT(before.size(), 40u);
    // Makes the new contents differ from the old ones, so a write that went through after all
    // would show in the comparison with "before".
    Module1::copyOverOrig = true;
    {
        // A disk that fills up after 40 bytes.
        const testsupport::FileSizeLimit full(40);
        seam::expectMessageBox("could not be saved", 1);
        w.WritePrefs();
    }
    // Read after the block has ended, when the size limit is no longer in force. Equal bytes mean
    // that the old file was neither shortened nor partly overwritten by the failed attempt.
    EXPECT_EQ(read(prefsFile()), before);
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(prefsFolder()), fs::directory_iterator()), 1);

    // Something that cannot be replaced by a file stays as it is.
    fs::remove(prefsFile());
    // The file has to be removed first, since a directory cannot be created under a name that a
    // file already holds. The writer must then report the failure and leave the directory in
    // place.
    fs::create_directory(prefsFile());
    seam::expectMessageBox("could not be saved", 1);
    w.WritePrefs();
    EXPECT_TRUE(fs::is_directory(prefsFile()));
}

TEST_F(Preferences, ASecondStartIsNotAFirstStart)
{
    MainWindow& w = MainWindow::instance();
    Module1::copyOverOrig = true;
    // The file must exist before the window is opened again, because its presence is what makes
    // this a later start.
    w.WritePrefs();
    openMainWindow();
    EXPECT_EQ(troubleshootingShown(), 0);
    // A first start would have put this option back to False, so True shows that its defaults were
    // not applied over the saved settings.
    EXPECT_TRUE(Module1::copyOverOrig);
}
