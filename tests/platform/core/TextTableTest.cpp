// The song table's storage: one arena of row blocks, cells read as views.

#include "platform/core/Exceptions.h"
#include "platform/core/TextTable.h"

#include <gtest/gtest.h>

#include <string>

using platform::OutOfBoundsException;
using platform::TextTable;

namespace {

// Redim takes the last index of each dimension, not a count: Redim(3, 19) makes 4 rows of 20
// columns, and -1 leaves a dimension empty. Ubound(1) is the last row and Ubound(2) the last
// column, so there is no third dimension to ask for.
TEST(TextTable, BoundsShapeAndRedimKeepWhatStillFits)
{
    TextTable t;
    EXPECT_EQ(t.Ubound(1), -1);
    EXPECT_EQ(t.Ubound(2), -1);
    EXPECT_THROW(t(0, 0), OutOfBoundsException);
    t.Redim(3, 19);
    EXPECT_EQ(t.rowCount(), 4);
    EXPECT_EQ(t.columnCount(), 20);
    EXPECT_EQ(t(3, 19), "") << "new cells are empty";
    t.setCell(2, 0, "two");
    t.setCell(2, 19, "id");
    EXPECT_THROW(t(4, 0), OutOfBoundsException);
    EXPECT_THROW(t(0, 20), OutOfBoundsException);
    EXPECT_THROW(t(-1, 0), OutOfBoundsException);
    EXPECT_THROW(t.setCell(0, -1, "x"), OutOfBoundsException);
    EXPECT_THROW(t.Ubound(3), OutOfBoundsException);

    t.Redim(2, 19); // fewer rows, same columns
    EXPECT_EQ(t(2, 19), "id");
    t.Redim(5, 4);  // other columns: the rows are written anew
    // Column 0 fits in both shapes, so its text survives; "id" stood in column 19, which is gone
    // when the last column becomes 4.
    EXPECT_EQ(t(2, 0), "two");
    EXPECT_EQ(t(5, 4), "");
    EXPECT_THROW(t(2, 19), OutOfBoundsException);
    t.Redim(-1, -1);
    EXPECT_EQ(t.rowCount(), 0);
}

TEST(TextTable, SetCellKeepsTheOtherCellsOfItsRowWhateverTheLength)
{
    TextTable t(1, 4);
    TextTable::RowBuilder row(5);
    row.set(0, "1");
    row.set(1, "Song \xC3\xA9");
    row.set(1, "Later title wins");
    // The two marks enclose the text appended between them, and setSpan makes that stretch cell 3.
    const size_t from = row.mark();
    row.append("written in place");
    row.setSpan(3, from, row.mark());
    // This drops the rows but keeps five columns, the width of the builder, so the appended row
    // becomes row 0.
    t.Redim(-1, 4);
    t.appendRow(row);
    EXPECT_EQ(t(0, 0), "1");
    EXPECT_EQ(t(0, 1), "Later title wins");
    EXPECT_EQ(t(0, 2), "");
    EXPECT_EQ(t(0, 3), "written in place");

    t.setCell(0, 2, "7");                                // grows within the block's room
    t.setCell(0, 1, "");                                 // shrinks
    t.setCell(0, 4, std::string(5000, 'x'));             // moves the row to a larger block
    t.setCell(0, 0, "10");
    EXPECT_EQ(t(0, 0), "10");
    EXPECT_EQ(t(0, 1), "");
    EXPECT_EQ(t(0, 2), "7");
    EXPECT_EQ(t(0, 3), "written in place");
    EXPECT_EQ(t(0, 4), std::string(5000, 'x'));

    TextTable copy = t;
    t.setCell(0, 3, "changed");
    EXPECT_EQ(copy(0, 3), "written in place") << "a copy has cells of its own";
    TextTable moved = std::move(copy);
    EXPECT_EQ(moved(0, 4).size(), 5000u);
    EXPECT_EQ(copy.rowCount(), 0);
}

TEST(TextTable, ManyRowsSpanChunksAndReadBackExactly)
{
    TextTable t;
    t.Redim(-1, 2);
    TextTable::RowBuilder row(3);
    // The last cell runs through lengths 0 to 96. Column 1 is not set, so anything left in the
    // reused builder after clear() would show there.
    for (int r = 0; r < 20000; ++r) {
        row.clear();
        row.set(0, std::to_string(r));
        row.set(2, std::string(static_cast<size_t>(r % 97), 'a' + r % 26));
        t.appendRow(row);
    }
    // A step of 7 shares no factor with 97 or 26, so the sample still meets every pairing of
    // length and letter.
    for (int r = 0; r < 20000; r += 7) {
        ASSERT_EQ(t(r, 0), std::to_string(r));
        ASSERT_EQ(t(r, 1), "");
        ASSERT_EQ(t(r, 2), std::string(static_cast<size_t>(r % 97), 'a' + r % 26));
    }
}

} // namespace
