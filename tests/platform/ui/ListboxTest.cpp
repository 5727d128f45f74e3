/*
 * Checks a list control on two levels: bare Listbox objects for rows, selection and sorting, and a
 * ListWindow, which shows the list in a window, for whatever needs its Qt view. Rows go in through
 * AddRow or fill and are read back with column, which follows the current row order and so shows
 * what a sort did. Several sort tests keep a mark for each row in a second column, which reveals
 * whether rows with equal keys kept their order. Changes reach the view through the event loop, so
 * the tests process events before they click, grab an image or compare the view with the list.
 * Handlers that throw are reported in a message box, whose answer must be scripted before the sort
 * starts.
 */
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/core/TextTable.h"
#include "platform/runtime/Thread.h"
#include "platform/runtime/Yield.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

using platform::Listbox;
using platform::OutOfBoundsException;

namespace {

// A shown window holding one list, so clicks, keys and painting reach it as they would a user's.
struct ListWindow {
    // Declared before the list, so the list is destroyed first, while the window still exists.
    platform::Window window{"ListWindow"};
    Listbox list;

    explicit ListWindow(int columns = 3)
    {
        window.Width = 400;
        window.Height = 300;
        list.Left = 10;
        list.Top = 10;
        list.Width = 380;
        list.Height = 280;
        list.ColumnCount = columns;
        window.addControl("TestList", list);
        window.Show();
        // Lets the events that showing the window set off run first, so that the cells have their
        // places when a test clicks or measures.
        platform::testing::processEventsFor(20);
    }
    ~ListWindow() { window.Close(); }

    // The cast is not checked: click, key and many tests rely on the list's widget being a
    // QTableView.
    QTableView* view() const { return static_cast<QTableView*>(list.widget()); }

    // Clicks the middle of a cell. The cell is scrolled into view first, because visualRect
    // answers in viewport coordinates and a cell outside the viewport could not be hit. The events
    // go to the viewport, where a Qt scroll area takes its mouse input, and sendEvent handles them
    // before it returns, so a test can check the result right after the call.
    void click(int row, int column, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        view()->scrollTo(view()->model()->index(row, column));
        const QRect cell = view()->visualRect(view()->model()->index(row, column));
        const QPointF at = cell.center();
        QMouseEvent press(QEvent::MouseButtonPress, at, view()->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, mods);
        QCoreApplication::sendEvent(view()->viewport(), &press);
        // On release the left button is the one that caused the event but is no longer held, hence
        // NoButton for the buttons still down.
        QMouseEvent release(QEvent::MouseButtonRelease, at, view()->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, mods);
        QCoreApplication::sendEvent(view()->viewport(), &release);
    }

    // Sends a press without a release to the view itself. The text is what a character key would
    // type; keys such as the arrows leave it empty.
    void key(int qtKey, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
        QCoreApplication::sendEvent(view(), &press);
    }
};

void fill(Listbox& list, const std::vector<std::vector<std::string>>& rows)
{
    for (const auto& cells : rows)
        list.AddRow(cells);
}

// Copies the texts of one column from top to bottom, so the result stays as it was when the list
// is sorted or emptied later.
std::vector<std::string> column(const Listbox& list, int c)
{
    std::vector<std::string> out;
    for (int r = 0; r < list.ListCount; ++r)
        out.push_back(list.Cell(r, c));
    return out;
}

} // namespace

// LastIndex names the row that was added or inserted last, not the bottom row: after InsertRow(1)
// it is 1 although the list has four rows. It is -1 for an empty list, both at the start and after
// DeleteAllRows.
TEST(Listbox, RowsAndCellsKeepTheirTextAndOrder)
{
    Listbox list;
    list.ColumnCount = 3;
    EXPECT_EQ(list.ListCount, 0);
    EXPECT_EQ(list.LastIndex, -1);

    list.AddRow("first");
    list.AddRow("");
    list.Cell(list.LastIndex, 2) = "Motörhead – Ace";
    list.Cell(list.LastIndex, 0) = "second";
    list.Cell(1, 2) = "short"; // a cell shrinking in the middle of the row
    list.AddRow(std::vector<std::string>{"third", "b", "c", "ignored: past the last column"});
    EXPECT_EQ(list.ListCount, 3);
    EXPECT_EQ(list.LastIndex, 2);
    EXPECT_EQ(list.Cell(0, 0), "first");
    EXPECT_EQ(list.Cell(0, 1), ""); // cells after the first start empty
    EXPECT_EQ(list.Cell(1, 0), "second");
    EXPECT_EQ(list.Cell(1, 2), "short");
    // Column -1 stands for the whole row, its cells joined with tabs. An empty cell still gets its
    // tab, which is why the row added next reads with two tabs in a row.
    EXPECT_EQ(list.Cell(2, -1), "third\tb\tc");
    const std::vector<std::string_view> block = {"fourth", "", "\xC3\xA9"};
    list.AddRow(platform::RowCells::fromCells(3, block));
    EXPECT_EQ(list.LastIndex, 3);
    EXPECT_EQ(list.Cell(3, -1), "fourth\t\t\xC3\xA9");
    // Back to three rows, on which the row numbers below are based.
    list.RemoveRow(3);

    list.Cell(0, -1) = "x\ty"; // the whole row, split at tabs; missing cells become empty
    EXPECT_EQ(list.Cell(0, 0), "x");
    EXPECT_EQ(list.Cell(0, 1), "y");
    EXPECT_EQ(list.Cell(0, 2), "");

    list.InsertRow(1, "inserted");
    EXPECT_EQ(list.LastIndex, 1);
    EXPECT_EQ(column(list, 0), (std::vector<std::string>{"x", "inserted", "second", "third"}));
    list.RemoveRow(0);
    EXPECT_EQ(column(list, 0), (std::vector<std::string>{"inserted", "second", "third"}));
    // The cells travel with their row: "second" was row 1, the insertion moved it to 2, and the
    // removal of row 0 brought it back to 1.
    EXPECT_EQ(list.Cell(1, 2), "short");

    // A column added later reads empty in old rows and takes text.
    list.ColumnCount = 4;
    EXPECT_EQ(list.Cell(2, 3), "");
    list.Cell(2, 3) = "four";
    EXPECT_EQ(list.Cell(2, -1), "third\tb\tc\tfour");

    list.DeleteAllRows();
    EXPECT_EQ(list.ListCount, 0);
    EXPECT_EQ(list.LastIndex, -1);
}

// Each limit is tried just outside and, for some, just inside, on a list of two rows and two
// columns. Where -1 has a meaning, as the whole row for Cell or no selection for ListIndex, the
// first bad value is -2.
TEST(Listbox, IndicesOutsideTheListRaiseOutOfBounds)
{
    Listbox list;
    list.ColumnCount = 2;
    list.AddRow("a");
    list.AddRow("b");
    struct Case {
        const char* name;
        std::function<void()> access;
        bool throws;
    };
    // The cases share one list and run in this order, so a call that wrongly added or removed a
    // row would also shift the limits for the cases after it. The reads end in get() to make sure
    // the value is really fetched.
    const std::vector<Case> cases = {
        {"cell row -1", [&] { (void)list.Cell(-1, 0).get(); }, true},
        {"cell row 0", [&] { (void)list.Cell(0, 0).get(); }, false},
        {"cell last row", [&] { (void)list.Cell(1, 1).get(); }, false},
        {"cell row count", [&] { (void)list.Cell(2, 0).get(); }, true},
        {"cell column -2", [&] { (void)list.Cell(0, -2).get(); }, true},
        {"cell column count", [&] { (void)list.Cell(0, 2).get(); }, true},
        {"set cell row count", [&] { list.Cell(2, 0) = "x"; }, true},
        {"set cell column count", [&] { list.Cell(0, 2) = "x"; }, true},
        {"selected -1", [&] { (void)list.Selected(-1).get(); }, true},
        {"selected row count", [&] { list.Selected(2) = true; }, true},
        {"ListIndex -1", [&] { list.ListIndex = -1; }, false},
        {"ListIndex -2", [&] { list.ListIndex = -2; }, true},
        {"ListIndex last", [&] { list.ListIndex = 1; }, false},
        {"ListIndex row count", [&] { list.ListIndex = 2; }, true},
        {"RemoveRow row count", [&] { list.RemoveRow(2); }, true},
        {"RemoveRow -1", [&] { list.RemoveRow(-1); }, true},
        {"InsertRow row count + 1", [&] { list.InsertRow(3, "x"); }, true},
        {"heading column count", [&] { list.Heading(2) = "x"; }, true},
        {"sort direction -1", [&] { list.ColumnSortDirection(-1) = 1; }, true},
        {"column column count", [&] { (void)list.Column(2); }, true},
        {"PressHeader column count", [&] { list.PressHeader(2); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.throws)
            EXPECT_THROW(c.access(), OutOfBoundsException);
        else
            EXPECT_NO_THROW(c.access());
    }
    EXPECT_EQ(list.ListCount, 2); // failed calls changed nothing
    EXPECT_EQ(list.Cell(1, 0), "b");
}

// Counts the Change events through one long sequence, so each expected number includes everything
// before it. An assignment that leaves the selection as it was must not add to the count.
TEST(Listbox, SelectionFollowsCodeAndRaisesChangeOnlyWhenItChanges)
{
    Listbox list;
    int changes = 0;
    list.Change = [&] { ++changes; };
    for (const char* name : {"a", "b", "c", "d"})
        list.AddRow(name);
    EXPECT_EQ(list.ListIndex, -1);

    // Single selection: selecting a row replaces the selection.
    list.ListIndex = 2;
    EXPECT_EQ(changes, 1);
    list.ListIndex = 2;
    EXPECT_EQ(changes, 1) << "setting the same selection again changes nothing";
    list.Selected(1) = true;
    EXPECT_EQ(list.SelCount, 1);
    EXPECT_EQ(list.ListIndex, 1);
    EXPECT_FALSE(list.Selected(2));
    // Row 1 taking the place of row 2 is one change, not one for the row that goes and another for
    // the row that comes.
    EXPECT_EQ(changes, 2);

    // Multiple selection: rows add up; ListIndex is the lowest.
    list.SelectionType = 1;
    list.Selected(3) = true;
    list.Selected(0) = true;
    // Row 1 is still selected from the single selection before, so rows 0, 1 and 3 make three. The
    // two assignments raised one Change each, from 2 to 4.
    EXPECT_EQ(list.SelCount, 3);
    EXPECT_EQ(list.ListIndex, 0);
    EXPECT_EQ(changes, 4);
    list.Selected(2) = false; // was not selected
    EXPECT_EQ(changes, 4);

    // Removing a selected row changes the selection; removing another one does not.
    list.RemoveRow(2);
    // Row 2 was "c", which was not selected. Its removal moves the selected "d" from row 3 to row
    // 2 without counting as a change.
    EXPECT_EQ(changes, 4);
    list.RemoveRow(0);
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(list.SelCount, 2);
    EXPECT_EQ(list.ListIndex, 0); // "b" moved up to row 0

    // Setting -1 clears the selection in multiple mode too. Two rows lose it at once, yet Change
    // is raised once.
    list.ListIndex = -1;
    EXPECT_EQ(list.SelCount, 0);
    EXPECT_EQ(changes, 6);
    list.DeleteAllRows(); // nothing was selected
    EXPECT_EQ(changes, 6);
    list.AddRow("x");
    list.ListIndex = 0;
    list.DeleteAllRows();
    // Selecting "x" was the seventh change, and emptying the list while it was selected the
    // eighth.
    EXPECT_EQ(changes, 8);
    EXPECT_EQ(list.SelCount, 0);
}

// The handler edits the selection from inside the event that reports it, so the list must have
// finished its own update before it raises Change. The process settles because deselecting a row
// that is not selected is no change.
TEST(Listbox, ChangeHandlerMayChangeTheSelectionAgain)
{
    // The filter lists' rule: choosing row 0 leaves it selected alone, done inside Change.
    Listbox list;
    list.SelectionType = 1;
    for (const char* name : {"All", "a", "b", "c"})
        list.AddRow(name);
    int changes = 0;
    list.Change = [&] {
        ++changes;
        if (list.ListIndex == 0)
            for (int i = 1; i < list.ListCount; ++i)
                list.Selected(i) = false;
    };
    // With rows 2 and 3 selected, ListIndex is 2 and the handler does nothing. Selecting row 0
    // makes 0 the lowest, and the handler then clears rows 1 to 3.
    list.Selected(2) = true;
    list.Selected(3) = true;
    list.Selected(0) = true;
    EXPECT_EQ(list.SelCount, 1);
    EXPECT_TRUE(list.Selected(0));
    // At least one event for each of the three assignments. How many more the handler's own edits
    // raise is left open.
    EXPECT_GE(changes, 3);
}

// Pressing a heading sorts by its column, and pressing it again turns the direction round. The
// second column tells "Apple" and "apple" apart from their order: they compare as equal, so they
// must stay in the order they were added.
TEST(Listbox, SortsByTextIgnoringCaseAndBothDirections)
{
    Listbox list;
    list.ColumnCount = 2;
    list.SelectionType = 1;
    fill(list, {{"banana", "1"}, {"Apple", "2"}, {"cherry", "3"}, {"apple", "4"}});
    list.Selected(2) = true; // "cherry"
    EXPECT_EQ(list.SortedColumn, -1);

    list.PressHeader(0);
    EXPECT_EQ(list.SortedColumn, 0);
    EXPECT_EQ(list.HeadingIndex, 0);
    EXPECT_EQ(column(list, 0), (std::vector<std::string>{"Apple", "apple", "banana", "cherry"}));
    EXPECT_EQ(column(list, 1), (std::vector<std::string>{"2", "4", "1", "3"})) << "equal texts keep their order";
    EXPECT_TRUE(list.Selected(3)) << "the selection moves with its row";
    EXPECT_EQ(list.SelCount, 1);

    list.PressHeader(0); // the same heading again reverses
    EXPECT_EQ(list.ColumnSortDirection(0), -1);
    // Descending is not the ascending list read backwards, which would put "apple" before "Apple".
    // Rows with equal texts keep their first order in both directions.
    EXPECT_EQ(column(list, 0), (std::vector<std::string>{"cherry", "banana", "Apple", "apple"}));

    list.ColumnSortDirection(1) = 0; // no sort arrow: the rows keep the order they were added in
    list.PressHeader(1);
    // Pressing a heading with direction 0 does not even make its column the sorted one, so column
    // 0 keeps that role.
    EXPECT_EQ(list.SortedColumn, 0);
    EXPECT_EQ(column(list, 0), (std::vector<std::string>{"cherry", "banana", "Apple", "apple"}));
}

// The handler returns whether it has decided, and gives the decision in result: positive when row1
// comes after row2, negative when before, 0 when equal. Returning false passes the pair on to the
// list's own text order.
TEST(Listbox, CompareRowsDecidesWhereItAnswersAndTextOrderElsewhere)
{
    Listbox list;
    list.ColumnCount = 2;
    fill(list, {{"10", "b"}, {"9", "a"}, {"100", "c"}, {"9.5", "d"}});
    std::vector<std::pair<std::string, std::string>> seen;
    list.CompareRows = [&](int row1, int row2, int col, int& result) {
        // Rows stay where they were while the sort runs, so the handler reads the right cells.
        if (col != 0)
            return false;
        const double a = platform::Val(list.Cell(row1, col));
        const double b = platform::Val(list.Cell(row2, col));
        seen.emplace_back(list.Cell(row1, 1), list.Cell(row2, 1));
        result = a > b ? 1 : (a < b ? -1 : 0);
        return true;
    };
    list.SortedColumn = 0;
    list.Sort();
    EXPECT_EQ(column(list, 0), (std::vector<std::string>{"9", "9.5", "10", "100"}));
    // The list's own text order also ranks numbers by value, so the sequence alone would not show
    // that the handler was asked.
    EXPECT_FALSE(seen.empty());

    // The handler goes on answering in ascending terms; applying the direction is the list's job.
    // Sort, unlike a repeated PressHeader, leaves the direction as it is set.
    list.ColumnSortDirection(0) = -1;
    list.Sort();
    EXPECT_EQ(column(list, 0), (std::vector<std::string>{"100", "10", "9.5", "9"}));

    list.PressHeader(1); // the handler declines: text order of column 1
    EXPECT_EQ(column(list, 1), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// SortKeys gives one number per row in a single call, in place of a CompareRows call for each
// pair. The order of asking is SortKeys, then CompareRows, then the texts, and each step is
// reached only when the one before it is absent, declines or fails.
TEST(Listbox, SortKeysAreAskedOncePerSortAndReplaceThePairwiseQuestions)
{
    platform::testing::ScriptedAnswersScope script;
    Listbox list;
    list.ColumnCount = 2;
    fill(list, {{"10", "b"}, {"9", "a"}, {"100", "c"}, {"9", "d"}, {"-1", "e"}});
    int keyCalls = 0;
    int pairCalls = 0;
    list.CompareRows = [&](int, int, int, int&) {
        ++pairCalls;
        return false;
    };
    list.SortKeys = [&](int column, std::vector<double>& keys) {
        ++keyCalls;
        if (column != 0)
            return false;
        // Key r belongs to row r as the rows are before the sort, so there must be exactly
        // ListCount keys, in row order.
        for (int r = 0; r < list.ListCount; ++r)
            keys.push_back(platform::Val(list.Cell(r, 0)));
        return true;
    };
    list.Selected(1) = true; // "9", "a"
    list.PressHeader(0);
    EXPECT_EQ(keyCalls, 1);
    EXPECT_EQ(pairCalls, 0);
    // The keys are 10, 9, 100, 9 and -1 for rows b, a, c, d and e. Ascending gives e, a, d, b, c,
    // with a before d because both have 9 and a was added first.
    EXPECT_EQ(column(list, 1), (std::vector<std::string>{"e", "a", "d", "b", "c"})) << "equal keys keep their order";
    EXPECT_TRUE(list.Selected(1)) << "the selection travels with its row";
    list.PressHeader(0);
    // Descending gives c (100), b (10), a and d (both 9), e (-1): the tied pair does not change
    // places.
    EXPECT_EQ(column(list, 1), (std::vector<std::string>{"c", "b", "a", "d", "e"}));
    EXPECT_EQ(keyCalls, 2);

    // Declined: the pairwise question and then the texts, as without the handler.
    list.PressHeader(1);
    EXPECT_EQ(keyCalls, 3);
    EXPECT_GT(pairCalls, 0);
    EXPECT_EQ(column(list, 1), (std::vector<std::string>{"a", "b", "c", "d", "e"}));

    // Keys that do not match the rows are not used.
    list.SortKeys = [&](int, std::vector<double>& keys) {
        // Two keys for five rows. Although the handler returns true, the list has to notice the
        // wrong count and ignore them.
        keys = {1, 2};
        return true;
    };
    list.CompareRows = nullptr;
    // The second press above left this column at -1. Column 1 has been sorted since, so the next
    // press on heading 0 uses the direction set here instead of reversing it.
    list.ColumnSortDirection(0) = 1;
    list.PressHeader(0);
    EXPECT_EQ(column(list, 0), (std::vector<std::string>{"-1", "9", "9", "10", "100"}))
        << "the list's own text order, numbers by value";

    // The exception must not leave the sort: its text appears in a message box, which the script
    // answers with 1. The check for pending expectations at the end proves that the box was shown.
    platform::testing::expectMessageBox("keys exploded", 1);
    list.SortKeys = [&](int, std::vector<double>&) -> bool { throw std::runtime_error("keys exploded"); };
    list.PressHeader(1);
    EXPECT_EQ(column(list, 1).front(), "a") << "a failed handler leaves the sort to the texts";
    EXPECT_TRUE(platform::testing::pendingExpectations().empty());
}

// Texts that share long beginnings, differ in case, numbers, leading zeros and the odd NUL or
// non-ASCII letter: what a list of thousands of songs sorts.
std::vector<std::string> manyTexts(size_t count)
{
    const char* const starts[] = {"Love Night River ", "love night river ", "LOVE NIGHT ", "Track ", "",
                                  "Ünïcødé ", "Straße ", "夜 東京 ", "a", "A"};
    // "x" comes now and then with a NUL after it.
    const char* const ends[] = {"", "0", "00", "1", "01", "2", "10", "9", "Blue", "blue", "2:30", "10:05",
                                "x", "x", "Ça va", "ça va"};
    // The result holds count + 60 texts, the last 60 being the short ones with NULs, so a call
    // with 3000 gives 3060.
    std::vector<std::string> texts;
    // A fixed start value makes the same texts in every run, so a failing order can be repeated.
    uint64_t state = 12345;
    // A linear congruential generator that returns a number from 0 to n - 1; n must not be 0. The
    // multiplication wraps around, which is well defined for unsigned integers. The upper bits are
    // used because the lowest bits of such a generator repeat after short cycles.
    auto below = [&](uint64_t n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<size_t>((state >> 33) % n);
    };
    for (size_t i = 0; i < count; ++i) {
        std::string text = starts[below(std::size(starts))];
        // From 0 to 3 endings: with none, the text is just its beginning, which may itself be
        // empty. Many texts therefore occur more than once and put the stability of the sort to
        // the test.
        const size_t parts = below(4);
        for (size_t p = 0; p < parts; ++p) {
            const std::string end = std::string(ends[below(std::size(ends))]);
            // The length 2 is needed, since a string made from the literal alone would stop at the
            // NUL.
            text += end == "x" && below(2) == 0 ? std::string("x\0", 2) : end;
            if (below(3) == 0)
                text += ' ';
        }
        texts.push_back(text);
    }
    // Short texts that differ only in NULs at their ends, the longest first: the shorter is the
    // smaller.
    for (size_t i = 0; i < 60; ++i)
        texts.push_back(std::string("ab\0\0", 4 - i % 3));
    return texts;
}

// The rows' first cells in a stable order of `less`, as the list must give them.
template<class Less>
std::vector<std::string> stablyOrdered(const std::vector<std::string>& texts, Less less)
{
    // Sorts row numbers and leaves the texts in place, so less gets two indices and can look up
    // any kind of key. Only the number of texts is used here. The numbers come back as strings
    // because the tests store them in the list's second column that way.
    std::vector<size_t> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // This order is the reference for the list, so less must be a strict weak ordering; otherwise
    // std::stable_sort has undefined behaviour.
    std::stable_sort(order.begin(), order.end(), less);
    std::vector<std::string> out;
    for (size_t i : order)
        out.push_back(std::to_string(i));
    return out;
}

// Compares the list with std::stable_sort on some three thousand rows, by text and by number, in
// both directions. What is compared is each row's original number, because the texts alone would
// not show two equal rows changing places.
TEST(Listbox, ALongListSortsAsAStableSortOfItsKeys)
{
    const std::vector<std::string> texts = manyTexts(3000);
    // Each key is made once and then compared as a std::string, which goes byte by byte as
    // unsigned values and does not stop at a NUL.
    std::vector<std::string> keys;
    for (const std::string& t : texts)
        keys.push_back(platform::naturalSortKey(t));
    const auto up = stablyOrdered(texts, [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    // The operands are swapped rather than the result reversed, because a reversed result would
    // also reverse the rows with equal keys.
    const auto down = stablyOrdered(texts, [&](size_t a, size_t b) { return keys[b] < keys[a]; });

    // The constructor takes the last row and the last column, not their counts: size - 1 and 1
    // give room for size rows and two columns.
    platform::TextTable table(static_cast<int>(texts.size()) - 1, 1);
    for (size_t i = 0; i < texts.size(); ++i) {
        table.setCell(static_cast<int>(i), 0, texts[i]);
        table.setCell(static_cast<int>(i), 1, std::to_string(i));
    }
    // The same texts and the same expected order for both ways of holding rows. The table is
    // declared outside the loop, so it outlives the list that takes its rows from it.
    for (bool fromTable : {false, true}) {
        SCOPED_TRACE(fromTable ? "rows shown from a table" : "rows of the list's own");
        Listbox list;
        list.ColumnCount = 2;
        for (size_t i = 0; i < texts.size(); ++i) {
            if (fromTable)
                list.AddRowFrom(table, static_cast<int>(i));
            else
                list.AddRow({texts[i], std::to_string(i)});
        }
        list.PressHeader(0);
        EXPECT_EQ(column(list, 1), up);
        list.PressHeader(0);
        EXPECT_EQ(column(list, 1), down) << "descending, equal keys still in their first order";
    }

    // Numbers from a key handler, with what a careless one may give.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> odd = {3, -0.0, 0.0, nan, -inf, inf, -2.5, 1e300, -1e-300, 7, 3, 0.0};
    std::vector<double> numbers;
    // Every fifth row takes one of the odd values in turn: row 0 gets 3, row 5 gets -0.0, row 15
    // NaN. The others lie between -500.5 and 498.5; row 1, for example, gets 919 - 500.5 = 418.5.
    // They repeat after 1000 rows, so there are many ties here as well.
    for (size_t i = 0; i < texts.size(); ++i)
        numbers.push_back(i % 5 == 0 ? odd[(i / 5) % odd.size()] : static_cast<double>((i * 7919) % 1000) - 500.5);
    // NaN compares as not less than anything in both directions, which would make it equal to
    // every number and break the ordering std::stable_sort needs. Counting it as 0 gives the
    // reference order the same rule that the list must follow.
    auto plain = [&](size_t i) { return std::isnan(numbers[i]) ? 0.0 : numbers[i]; };
    const auto numbersUp = stablyOrdered(texts, [&](size_t a, size_t b) { return plain(a) < plain(b); });
    const auto numbersDown = stablyOrdered(texts, [&](size_t a, size_t b) { return plain(b) < plain(a); });
    Listbox list;
    list.ColumnCount = 2;
    for (size_t i = 0; i < texts.size(); ++i)
        list.AddRow({texts[i], std::to_string(i)});
    // Finds each row's number through the original row number in its second cell. After the first
    // sort the rows have moved, so the current row r would pick the wrong entry.
    list.SortKeys = [&](int, std::vector<double>& out) {
        out.clear();
        for (int r = 0; r < list.ListCount; ++r)
            out.push_back(numbers[std::stoul(list.Cell(r, 1))]);
        return true;
    };
    list.PressHeader(1);
    EXPECT_EQ(column(list, 1), numbersUp) << "NaN counts 0, and -0 is 0";
    list.PressHeader(1);
    EXPECT_EQ(column(list, 1), numbersDown);
}

// sortInProgress is 0 outside a sort and otherwise a number that stays the same for all
// comparisons of one sort but differs in the next. A handler can use it to tell whether something
// it remembered still belongs to the running sort.
TEST(Listbox, EachSortHasItsOwnNumberWhileItRuns)
{
    Listbox list;
    fill(list, {{"c"}, {"a"}, {"b"}});
    std::set<uint64_t> seen;
    list.CompareRows = [&](int, int, int, int&) {
        seen.insert(list.sortInProgress());
        return false;
    };
    EXPECT_EQ(list.sortInProgress(), 0u);
    list.PressHeader(0);
    // An assertion, because the next line reads the first element. A size of 1 means that every
    // comparison of this sort saw the same number.
    ASSERT_EQ(seen.size(), 1u);
    const uint64_t first = *seen.begin();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(list.sortInProgress(), 0u);
    seen.clear();
    list.PressHeader(0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(*seen.begin(), first);
}

TEST(Listbox, CompareRowsFailureIsReportedAndThatPairComparesAsText)
{
    platform::testing::ScriptedAnswersScope script;
    Listbox list;
    fill(list, {{"b"}, {"c"}, {"a"}});
    int calls = 0;
    // Only the first call throws; the later ones decline. A failure thus costs the sort one
    // answer: the pair falls back to the texts and the rest goes on, so the result is still a, b,
    // c.
    list.CompareRows = [&](int, int, int, int&) -> bool {
        if (++calls == 1)
            throw std::runtime_error("compare exploded");
        return false;
    };
    platform::testing::expectMessageBox("compare exploded", 1);
    list.PressHeader(0);
    EXPECT_EQ(column(list, 0), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(platform::testing::pendingExpectations().empty());
}

TEST(Listbox, ColumnWidthsRoundTripAndFollowTheUser)
{
    // Twenty widths for twenty columns. The last one is 0, which must be kept as a width and not
    // taken for one that is missing.
    const std::string design = "50,100,100,100,100,100,100,100,100,50,50,50,50,50,50,125,125,125,100,0";
    ListWindow w(20);
    w.list.ColumnsResizable = true;
    w.list.ColumnWidths = design;
    EXPECT_EQ(w.list.ColumnWidths.get(), design);
    EXPECT_EQ(w.list.Column(19).WidthActual, 0);
    EXPECT_EQ(w.view()->horizontalHeader()->sectionSize(1), 100);

    w.list.ColumnWidths = "60,"; // a trailing comma adds nothing; unnamed columns keep theirs
    // substr(2) drops the first "50", leaving the text from its comma on, so only the first of the
    // twenty widths differs.
    EXPECT_EQ(w.list.ColumnWidths.get(), "60" + design.substr(2));
    // Column 0 becomes 70, column 1 keeps its 100 and column 2 becomes 0. The columns after them
    // are not named and stay as they are.
    w.list.ColumnWidths = "70,,abc"; // an empty field keeps its width, a non-number reads 0
    EXPECT_EQ(w.list.Column(0).WidthActual, 70);
    EXPECT_EQ(w.list.Column(1).WidthActual, 100);
    EXPECT_EQ(w.list.Column(2).WidthActual, 0);

    // Dragging a column border (what the header does for the user) shows in ColumnWidths.
    w.list.ColumnWidths = design;
    w.view()->horizontalHeader()->resizeSection(3, 140);
    EXPECT_EQ(w.list.Column(3).WidthActual, 140);
    // The first four widths with their commas, "50,100,100,100", are 14 characters long, so the
    // rest of the design follows unchanged from there.
    EXPECT_EQ(w.list.ColumnWidths.get(), "50,100,100,140" + design.substr(14));

    EXPECT_TRUE(w.list.Column(5).UserResizable);
    // Fixes this one column only: its neighbour 4 can still be dragged.
    w.list.Column(5).UserResizable = false;
    EXPECT_FALSE(w.list.Column(5).UserResizable);
    EXPECT_EQ(w.view()->horizontalHeader()->sectionResizeMode(5), QHeaderView::Fixed);
    EXPECT_EQ(w.view()->horizontalHeader()->sectionResizeMode(4), QHeaderView::Interactive);
}

TEST(Listbox, AColumnNeverGivenAWidthFillsTheList)
{
    ListWindow w(1);
    const int width = w.list.Column(0).WidthActual;
    EXPECT_GT(width, 300);
    // The list is 380 wide, but its frame may take some of that, so the test accepts a range and
    // then compares ColumnWidths with the actual value.
    EXPECT_LE(width, 380);
    EXPECT_EQ(w.list.ColumnWidths.get(), std::to_string(width));
}

TEST(Listbox, ClickSelectsUnlessCellClickTakesIt)
{
    ListWindow w(2);
    w.list.SelectionType = 1;
    for (int i = 0; i < 6; ++i)
        w.list.AddRow("row " + std::to_string(i));
    // Added rows reach the view through the event loop, and click asks the view's model for the
    // cell's place.
    platform::testing::processEventsFor(10);
    int changes = 0;
    w.list.Change = [&] { ++changes; };
    std::vector<int> clicked;
    bool takeClick = false;
    // Runs before the list acts on the click, and its result decides: true means the click is used
    // up, false lets the list select. The checks inside it apply to every click in this test, and
    // all of them are made in column 1.
    w.list.CellClick = [&](int row, int col, int x, int y) {
        clicked.push_back(row);
        EXPECT_EQ(col, 1);
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0); // within the cell
        return takeClick;
    };

    w.click(2, 1);
    EXPECT_EQ(clicked, std::vector<int>{2});
    EXPECT_EQ(w.list.ListIndex, 2);
    EXPECT_EQ(changes, 1);

    // Shift extends the selection from row 2 to row 4, which makes three rows but one Change. The
    // Control click then takes row 3 out again, leaving 2 and 4 and a count of 3.
    w.click(4, 1, Qt::ShiftModifier);
    EXPECT_EQ(w.list.SelCount, 3);
    EXPECT_TRUE(w.list.Selected(3));
    w.click(3, 1, Qt::ControlModifier);
    EXPECT_FALSE(w.list.Selected(3));
    EXPECT_EQ(w.list.SelCount, 2);
    EXPECT_EQ(changes, 3);

    takeClick = true;
    w.click(0, 1);
    EXPECT_EQ(w.list.ListIndex, 2) << "a handled click leaves the selection";
    EXPECT_EQ(changes, 3);
}

TEST(Listbox, HeadingClickSortsAndKeysGoToKeyDownFirst)
{
    ListWindow w(1);
    w.list.HasHeading = true;
    w.list.Heading(0) = "Artist";
    fill(w.list, {{"b"}, {"c"}, {"a"}});
    platform::testing::processEventsFor(10);
    EXPECT_EQ(w.view()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Artist"));

    QHeaderView* header = w.view()->horizontalHeader();
    // Five pixels into the first section and halfway down the heading. The header has a viewport
    // of its own, so the events go there and not to the table's.
    const QPoint at(header->sectionViewportPosition(0) + 5, header->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, header->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(header->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header->viewport(), &release);
    EXPECT_EQ(column(w.list, 0), (std::vector<std::string>{"a", "b", "c"}));

    std::vector<std::string> keys;
    bool takeKey = false;
    w.list.KeyDown = [&](const std::string& key) {
        keys.push_back(key);
        return takeKey;
    };
    w.list.ListIndex = 0;
    w.key(Qt::Key_B, QStringLiteral("b"));
    w.key(Qt::Key_Down);
    // A character key arrives as its text and the down arrow as character 31, although its event
    // carried no text.
    EXPECT_EQ(keys, (std::vector<std::string>{"b", std::string(1, char(31))}));
    EXPECT_EQ(w.list.ListIndex, 1) << "a key KeyDown leaves alone is the list's own";
    // From now on the handler keeps the key for itself, so another press of the down arrow must
    // leave the selection at row 1.
    takeKey = true;
    w.key(Qt::Key_Down);
    EXPECT_EQ(w.list.ListIndex, 1);
}

TEST(Listbox, CellBackgroundPaintDrawsIntoTheCellAndSelectionShowsOverIt)
{
    ListWindow w(2);
    w.list.ColumnWidths = "100,100";
    for (int i = 0; i < 4; ++i)
        w.list.AddRow("");
    std::vector<int> paintedRows;
    // Shades the even rows and returns false, so that the list goes on to draw its own part. The
    // rectangle is far larger than a cell: without the clipping it would run into row 1, which is
    // expected to stay unshaded.
    w.list.CellBackgroundPaint = [&](platform::Graphics& g, int row, int) {
        paintedRows.push_back(row);
        if (row % 2 == 0) {
            g.ForeColor = platform::RGB(237, 243, 254);
            g.FillRect(0, 0, 10000, 10000); // clipped to the cell
        }
        return false;
    };
    w.list.ListIndex = 2;
    platform::testing::processEventsFor(10);
    const QImage image = w.view()->viewport()->grab().toImage();
    // Takes the colour from the middle of the cell in column 1. The rows have no text, so no
    // letter can cover that point.
    auto colourAt = [&](int row) {
        const QRect cell = w.view()->visualRect(w.view()->model()->index(row, 1));
        return QColor(image.pixel(cell.center()));
    };
    EXPECT_FALSE(paintedRows.empty());
    EXPECT_EQ(colourAt(0), QColor(237, 243, 254));
    EXPECT_NE(colourAt(1), QColor(237, 243, 254));
    EXPECT_NE(colourAt(2), QColor(237, 243, 254)) << "the selection highlight is drawn over the shade";
    // Row 2 is even and was shaded as well, so the highlight must come after the handler. It is
    // expected in the palette's active colour although this test never activates the window.
    EXPECT_EQ(colourAt(2), w.view()->palette().color(QPalette::Active, QPalette::Highlight));
}

TEST(Listbox, ScrollPositionIsTheTopVisibleRow)
{
    ListWindow w(1);
    for (int i = 0; i < 200; ++i)
        w.list.AddRow(std::to_string(i));
    w.list.ScrollPosition = 50;
    EXPECT_EQ(w.list.ScrollPosition, 50);
    // Asks the view which row lies one pixel below its top edge, so the position is checked on the
    // screen and not only as a stored value.
    EXPECT_EQ(w.view()->rowAt(1), 50);
    w.list.ScrollPosition = 0;
    EXPECT_EQ(w.view()->rowAt(1), 0);
    // One column far wider than the list gives the view something to scroll sideways; otherwise
    // there would be no position 120 to go to.
    w.list.ColumnWidths = "2000";
    w.list.ScrollPositionX = 120;
    EXPECT_EQ(w.list.ScrollPositionX, 120);
}

// A thread writes 3000 rows of 20 cells and yields after each of the 60000 cells, so the event
// loop keeps running while the list is half filled. The list is hidden meanwhile, and the view
// must have every row once it is shown again.
TEST(Listbox, FillsFromAThreadWhileHiddenAndTheViewCatchesUp)
{
    ListWindow w(20);
    w.list.Visible = false;
    struct Filler : platform::Thread {
        Listbox* list = nullptr;
        bool done = false;
        void Event_Run() override
        {
            for (int r = 0; r < 3000; ++r) {
                list->AddRow("");
                for (int c = 0; c < 20; ++c) {
                    // LastIndex is read anew for each cell and must survive the Yield in between.
                    // It still names this thread's row because nothing else adds rows to the list.
                    list->Cell(list->LastIndex, c) = "r" + std::to_string(r) + "c" + std::to_string(c);
                    platform::Yield();
                }
            }
            done = true;
        }
    };
    auto filler = std::make_shared<Filler>();
    // Must be set before Run, since the thread uses the pointer as soon as it starts.
    filler->list = &w.list;
    filler->Run();
    ASSERT_TRUE(platform::testing::processUntil([&] { return filler->done; }, 20000));
    EXPECT_EQ(w.list.ListCount, 3000);
    EXPECT_EQ(w.list.Cell(2999, 19), "r2999c19");
    EXPECT_EQ(w.list.Cell(1234, 7), "r1234c7");
    w.list.Visible = true;
    platform::testing::processEventsFor(10);
    EXPECT_EQ(w.view()->model()->rowCount(), 3000);
    EXPECT_EQ(w.view()->model()->index(1234, 7).data().toString(), QStringLiteral("r1234c7"));
}

// Mixes edits to rows the view already knows with edits to rows it has not seen yet, all before
// the next event processing. A mistake in keeping the two apart would show as a wrong row count or
// as texts in the wrong rows.
TEST(Listbox, ViewShowsTheStorageAfterMixedEdits)
{
    ListWindow w(2);
    for (int i = 0; i < 10; ++i)
        w.list.AddRow("a" + std::to_string(i));
    platform::testing::processEventsFor(10); // the view knows these ten
    for (int i = 0; i < 5; ++i)
        w.list.AddRow("b" + std::to_string(i)); // not yet shown
    w.list.RemoveRow(12);                       // one the view has not seen
    w.list.RemoveRow(3);                        // one it has
    w.list.InsertRow(5, "inserted");            // among the known rows
    // The 15 rows have become 13 by the two removals and 14 by the first insertion, so "late" goes
    // in at row 13, just above "b4", and the list ends with 15 rows.
    w.list.InsertRow(w.list.ListCount - 1, "late");
    w.list.Cell(0, 1) = "changed";
    platform::testing::processEventsFor(10);
    QAbstractItemModel* model = w.view()->model();
    // An assertion, because the loop below would otherwise ask the model for rows it does not
    // have.
    ASSERT_EQ(model->rowCount(), w.list.ListCount);
    for (int r = 0; r < w.list.ListCount; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(model->index(r, 0).data().toString().toStdString(), w.list.Cell(r, 0).get());
    }
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("changed"));
    w.list.DeleteAllRows();
    // No events are processed in between: emptying the list must reach the view's model at once.
    EXPECT_EQ(model->rowCount(), 0);
}

// The handler empties the list in the middle of the sort and then declines, which asks for a
// comparison of rows that are gone. The sort has to notice this, must not read those rows, and
// must not bring them back when it ends.
TEST(Listbox, SortAbandonedWhenCompareRowsEmptiesTheList)
{
    Listbox list;
    fill(list, {{"b"}, {"c"}, {"a"}});
    list.CompareRows = [&](int, int, int, int&) {
        list.DeleteAllRows();
        return false;
    };
    list.PressHeader(0);
    EXPECT_EQ(list.ListCount, 0);
}
