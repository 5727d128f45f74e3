// The list's row storage on its own: no window, no view, no display.

#include "platform/core/Exceptions.h"
#include "platform/ui/ListRows.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using platform::ListRows;
using platform::OutOfBoundsException;
using platform::RowCells;

namespace {

std::vector<std::string> columnOf(const ListRows& list, int column)
{
    std::vector<std::string> out;
    for (int r = 0; r < list.rowCount(); ++r)
        out.push_back(list.cellText(r, column));
    return out;
}

TEST(ListRows, RowBlocksKeepEveryCellThroughEditsOfAnyLength)
{
    const std::vector<std::string_view> cells = {"one", "", "three \xC3\xA9", "4"};
    // Four cells are given for a row of six, and the other two are filled up as empty. The third
    // cell holds a two-byte UTF-8 character, so lengths have to be counted in bytes.
    RowCells row = RowCells::fromCells(6, cells);
    EXPECT_EQ(row.count(), 6);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(row.cell(c), cells[static_cast<size_t>(c)]);
    EXPECT_EQ(row.cell(4), "");
    EXPECT_EQ(row.cell(5), "");
    EXPECT_EQ(row.cell(40), "") << "cells past the count read as empty";

    // The three edits lengthen a cell, shorten one to nothing and write past the end. The
    // neighbours must come through each of them unchanged. Writing cell 8 makes the count 9, with
    // cells 6 and 7 empty.
    row.setCell(1, "now longer than before");
    row.setCell(2, "");
    row.setCell(8, "grows the row");
    EXPECT_EQ(row.count(), 9);
    EXPECT_EQ(row.cell(0), "one");
    EXPECT_EQ(row.cell(1), "now longer than before");
    EXPECT_EQ(row.cell(2), "");
    EXPECT_EQ(row.cell(3), "4");
    EXPECT_EQ(row.cell(7), "");
    EXPECT_EQ(row.cell(8), "grows the row");
    EXPECT_THROW(row.setCell(70000, "x"), OutOfBoundsException);
}

TEST(ListRows, WholeRowTextSplitsAndJoinsAtTabsAndIndicesAreChecked)
{
    ListRows list;
    list.resizeColumns(3);
    list.appendRow(RowCells(3, "first"));
    // Column -1 stands for the whole row, with its cells separated by tabs. Here two fields meet
    // three columns.
    list.setCellText(0, -1, "a\tb");
    EXPECT_EQ(columnOf(list, 0), std::vector<std::string>{"a"});
    EXPECT_EQ(list.cellText(0, 1), "b");
    EXPECT_EQ(list.cellText(0, 2), "") << "a missing field empties its cell";
    // Four fields for three columns: the surplus one is dropped and not joined to the last cell.
    list.setCellText(0, -1, "x\ty\tz\textra");
    EXPECT_EQ(list.cellText(0, -1), "x\ty\tz");
    EXPECT_THROW(list.cellText(1, 0), OutOfBoundsException);
    EXPECT_THROW(list.cellText(0, 3), OutOfBoundsException);
    EXPECT_THROW(list.setCellText(-1, 0, "x"), OutOfBoundsException);
    EXPECT_THROW(list.insertRow(2, RowCells(3, "")), OutOfBoundsException);
}

TEST(ListRows, SelectionCountsAndRemovalKeepLastIndexInStep)
{
    ListRows list;
    for (const char* text : {"r0", "r1", "r2", "r3"})
        list.appendRow(RowCells(1, text));
    EXPECT_EQ(list.lastIndex, 3);
    // The result tells whether the selection changed. The ends of the range may come in either
    // order, so 2 to 1 below is the same range.
    EXPECT_TRUE(list.selectRange(1, 2, false));
    EXPECT_FALSE(list.selectRange(2, 1, false)) << "the same range again changes nothing";
    EXPECT_EQ(list.selCount, 2);
    EXPECT_EQ(list.lowestSelected(), 1);
    // Selected row "r2" moves up from 2 to 1. That is why lowestSelected still reads 1 although
    // the row that was there is gone, while selCount falls from 2 to 1 and lastIndex from 3 to 2.
    EXPECT_TRUE(list.removeRow(1)) << "the removed row was selected";
    EXPECT_EQ(list.selCount, 1);
    EXPECT_EQ(list.lowestSelected(), 1);
    EXPECT_EQ(list.lastIndex, 2);
    EXPECT_FALSE(list.removeRow(2));
    EXPECT_EQ(list.lastIndex, -1) << "the row added last is gone";
    EXPECT_TRUE(list.selectOnly(0));
    EXPECT_FALSE(list.selectOnly(0));
    EXPECT_TRUE(list.clearRows());
    EXPECT_EQ(list.selCount, 0);
    EXPECT_EQ(list.lowestSelected(), -1);
}

TEST(ListRows, SortTakesTheHandlersAnswersAndTextOrderForTheRest)
{
    ListRows list;
    list.resizeColumns(2);
    // Column 1 numbers the rows in their original order, so reading it after a sort shows where
    // each row went.
    const std::vector<std::vector<std::string_view>> rows = {
        {"\xC3\xA9t\xC3\xA9", "1"}, {"Zebra", "2"}, {"apple", "3"}, {"\xC3\x89T\xC3\x89", "4"}, {"Apple", "5"}};
    for (const auto& r : rows)
        list.appendRow(RowCells::fromCells(2, r));
    list.setRowSelected(1, true);

    // Without a handler the text decides. Accented letters also ignore case and come after
    // "Zebra", which gives 3, 5, 2, 1, 4. Within each pair of equal texts the earlier row stays
    // first.
    EXPECT_TRUE(list.sortBy(0, 1, nullptr));
    EXPECT_EQ(columnOf(list, 1), (std::vector<std::string>{"3", "5", "2", "1", "4"}))
        << "letter case ignored, equal texts keep their order";
    EXPECT_TRUE(list.rows[2].selected) << "the selection travels with its row";

    // The handler orders column 1 numerically downwards for the rows it knows, text for "5".
    auto compare = [&](int a, int b, int column, int& result) {
        // Returning false leaves this pair to the text order. Otherwise a negative result puts row
        // a first, so the larger number gets -1 and comes earlier.
        const std::string ta = list.cellText(a, column);
        const std::string tb = list.cellText(b, column);
        if (ta == "5" || tb == "5")
            return false;
        result = std::stoi(ta) > std::stoi(tb) ? -1 : (std::stoi(ta) < std::stoi(tb) ? 1 : 0);
        return true;
    };
    EXPECT_TRUE(list.sortBy(1, 1, compare));
    // The handler puts 4, 3, 2, 1 in falling order, and by text "5" comes after each of them, so
    // "4" is first.
    EXPECT_EQ(columnOf(list, 1).front(), "4");

    const std::vector<std::string> before = columnOf(list, 1);
    auto disturbing = [&](int, int, int, int& result) {
        list.appendRow(RowCells(2, "late"));
        result = 0;
        return true;
    };
    // The handler adds rows while the sort is running. The sort must notice, give up and return
    // false. The added rows are at the end, so the first five are compared with the order before.
    EXPECT_FALSE(list.sortBy(1, -1, disturbing));
    const std::vector<std::string> after = columnOf(list, 1);
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 5), before)
        << "rows changed during the sort keep their old order";
}

} // namespace

namespace {

TEST(ListRows, RowsOfATableShowItsCellsUntilTheirOwnAreWritten)
{
    // The arguments are the last indices and not the sizes: rows 0 to 3 and columns 0 to 2. This
    // is why the loop includes 3 and the list needs three columns.
    platform::TextTable table(3, 2);
    for (int r = 0; r <= 3; ++r)
        table.setCell(r, 0, "title " + std::to_string(3 - r));
    table.setCell(2, 2, "third column");

    ListRows list;
    list.resizeColumns(3);
    // List row 0 shows table row 1, and so on. The titles count downwards, so the list starts as
    // "title 2", "title 1", "title 0".
    for (int r = 1; r <= 3; ++r)
        list.appendSourceRow(table, r);
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.cellText(1, -1), "title 1\t\tthird column");
    table.setCell(1, 1, "changed in the table");
    EXPECT_EQ(list.cellText(0, 1), "changed in the table") << "the row shows the table as it is now";

    // Writing one cell gives the row its own copy of all its cells. List row 1 came from table row
    // 2, and the later change to that table row no longer reaches it.
    list.setCellText(1, 1, "own text");
    table.setCell(2, 0, "table changed again");
    EXPECT_EQ(list.cellText(1, -1), "title 1\town text\tthird column") << "a written row keeps its own copy";

    // Sorting moves the link to the table along with the row: the order becomes table row 3, the
    // row with its own copy, then table row 1. The checks after Redim rely on this.
    EXPECT_TRUE(list.sortBy(0, 1, nullptr));
    EXPECT_EQ(list.cellText(0, 0), "title 0");
    EXPECT_EQ(list.cellText(2, 0), "title 2");

    EXPECT_THROW(list.appendSourceRow(table, 4), OutOfBoundsException);
    platform::TextTable narrow(1, 1);
    EXPECT_THROW(list.appendSourceRow(narrow, 0), OutOfBoundsException) << "fewer columns than the list";
    // Its columns would fit, so the refusal comes only from the list already showing rows of
    // another table.
    platform::TextTable other(1, 2);
    EXPECT_THROW(list.appendSourceRow(other, 0), OutOfBoundsException) << "one table per list";

    table.Redim(1, 2); // table rows 2 and 3 are gone
    EXPECT_EQ(list.cellText(0, 0), "") << "table row 3 has vanished: it reads empty";
    EXPECT_EQ(list.cellText(1, 0), "title 1") << "its own copy";
    EXPECT_EQ(list.cellText(2, 0), "title 2") << "table row 1 is still there";
    list.clearRows();
    list.appendSourceRow(other, 1);
    EXPECT_EQ(list.cellText(0, 0), "") << "after clearing, another table may be shown";
}

} // namespace
