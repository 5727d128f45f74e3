// Every checked container raises OutOfBoundsException on both sides of each limit and changes
// nothing when it does.

#include "platform/core/Array.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MemoryBlock.h"
#include "platform/core/Ref.h"
#include "platform/core/Table.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace platform;

namespace {

TEST(Array, IndexBounds)
{
    // The constructor takes the highest index, not a count, so 2 gives three elements.
    Array<std::string> a(2); // indexes 0 to 2
    EXPECT_EQ(a.Ubound(), 2);
    EXPECT_THROW(a(-1), OutOfBoundsException);
    EXPECT_NO_THROW(a(0));
    EXPECT_NO_THROW(a(2));
    EXPECT_THROW(a(3), OutOfBoundsException);
    EXPECT_THROW(a[3], OutOfBoundsException);
    // The const access operator is a separate overload and needs its own check.
    const Array<std::string>& constA = a;
    EXPECT_THROW(constA(3), OutOfBoundsException);
    EXPECT_THROW(a.Remove(3), OutOfBoundsException);
    EXPECT_THROW(a.Insert(-1, "x"), OutOfBoundsException);
    EXPECT_THROW(a.Insert(4, "x"), OutOfBoundsException);
    // Insert accepts one index past the last, which appends: with Ubound 2, index 3 works and 4
    // throws.
    a.Insert(3, "end");
    EXPECT_EQ(a(3), "end");
    // -1 is the lowest bound allowed and means an empty array. The refused -2 leaves the four
    // elements in place, as the next line shows.
    EXPECT_THROW(a.Redim(-2), OutOfBoundsException);
    EXPECT_EQ(a.Ubound(), 3);
    a.Redim(-1);
    EXPECT_EQ(a.Ubound(), -1);
    EXPECT_THROW(a(0), OutOfBoundsException);
}

// A std::vector<bool> hands out proxy objects that cannot bind to bool&, so Array has to store
// real bools for this to compile and for the write through the reference to reach the element.
TEST(Array, BoolElementsAreRealReferences)
{
    Array<bool> flags(19);
    flags(19) = true;
    bool& last = flags[19];
    last = false;
    EXPECT_FALSE(flags(19));
    // -1 is the answer for a value not found; index 19 was the only one ever set to true.
    EXPECT_EQ(flags.IndexOf(true), -1);
}

TEST(Table, CellBounds)
{
    Table<std::string> t(2, 19); // rows 0 to 2, columns 0 to 19
    EXPECT_EQ(t.Ubound(1), 2);
    EXPECT_EQ(t.Ubound(2), 19);
    // Dimensions are numbered from 1, and a table has just two.
    EXPECT_THROW(t.Ubound(3), OutOfBoundsException);
    EXPECT_NO_THROW(t(0, 0));
    EXPECT_NO_THROW(t(2, 19));
    EXPECT_THROW(t(-1, 0), OutOfBoundsException);
    EXPECT_THROW(t(3, 0), OutOfBoundsException);
    EXPECT_THROW(t(0, -1), OutOfBoundsException);
    EXPECT_THROW(t(0, 20), OutOfBoundsException);
    t(1, 5) = "kept";
    // Rows grow while columns shrink from 20 to 10. Counted row by row, cell (1, 5) moves from
    // place 25 to place 15, so contents must be carried over by row and column.
    t.Redim(4, 9);
    EXPECT_EQ(t(1, 5), "kept");
    EXPECT_THROW(t(1, 10), OutOfBoundsException);
    EXPECT_THROW(t.Redim(-2, 0), OutOfBoundsException);
    t.Redim(-1, -1);
    EXPECT_THROW(t(0, 0), OutOfBoundsException);
}

TEST(Ref, NilRaisesNilObjectException)
{
    Ref<std::string> nil;
    EXPECT_TRUE(nil.isNil());
    // The exception comes from the arrow operator itself, before size() could run on a null
    // pointer.
    EXPECT_THROW(nil->size(), NilObjectException);
    EXPECT_THROW(*nil, NilObjectException);
    Ref<std::string> s = makeRef<std::string>("x");
    EXPECT_EQ(s->size(), 1u);
}

TEST(MemoryBlock, ValuesInBothByteOrders)
{
    MemoryBlock m(8);
    EXPECT_TRUE(m.LittleEndian);
    m.setUInt32Value(0, 0x11223344u);
    // Little-endian order puts the lowest byte, 0x44, first.
    EXPECT_EQ(m.StringValue(0, 4), std::string("\x44\x33\x22\x11"));
    // The flag governs how later calls read and write and leaves stored bytes alone, so the same
    // four bytes now read as 0x44332211.
    m.LittleEndian = false;
    EXPECT_EQ(m.UInt32Value(0), 0x44332211u);
    m.setUInt16Value(4, 0xABCD);
    EXPECT_EQ(m.UInt8Value(4), 0xAB);
    // 0xABCD is 43981, beyond int16_t, and reads as 43981 - 65536 = -21555.
    EXPECT_EQ(m.Int16Value(4), static_cast<int16_t>(0xABCD));
    m.LittleEndian = true;
    m.setInt32Value(4, -2);
    EXPECT_EQ(m.Int32Value(4), -2);
    // Signed and unsigned reads see the same bits: -2 is 2^32 - 2.
    EXPECT_EQ(m.UInt32Value(4), 0xFFFFFFFEu);
    m.setInt8Value(0, -1);
    EXPECT_EQ(m.UInt8Value(0), 0xFF);
    m.setUInt64Value(0, 0x0102030405060708ull);
    EXPECT_EQ(m.Int64Value(0), 0x0102030405060708ll);
    m.setStringValue(2, "hi");
    EXPECT_EQ(m.StringValue(2, 2), "hi");
    EXPECT_EQ(MemoryBlock::fromString("abc").toString(), "abc");
}

TEST(MemoryBlock, EveryAccessIsBoundsChecked)
{
    MemoryBlock m(8);
    // Fills the last four bytes with a known value that the refused writes at the end must leave
    // alone.
    m.setUInt32Value(4, 0x01020304u);
    // Width 1, 2, 4 and 8: the last offset that fits, and one past it.
    EXPECT_NO_THROW(m.UInt8Value(7));
    // An access fits when its offset is not negative and offset plus width is at most 8: width 4
    // fits at 4 (4 + 4 = 8) but not at 5.
    EXPECT_THROW(m.UInt8Value(8), OutOfBoundsException);
    EXPECT_NO_THROW(m.UInt16Value(6));
    EXPECT_THROW(m.UInt16Value(7), OutOfBoundsException);
    EXPECT_NO_THROW(m.UInt32Value(4));
    EXPECT_THROW(m.UInt32Value(5), OutOfBoundsException);
    EXPECT_THROW(m.Int32Value(5), OutOfBoundsException);
    EXPECT_NO_THROW(m.UInt64Value(0));
    EXPECT_THROW(m.UInt64Value(1), OutOfBoundsException);
    EXPECT_THROW(m.UInt8Value(-1), OutOfBoundsException);
    // INT_MAX + 4 overflows an int, so a check that simply added the two could let this offset
    // through.
    EXPECT_THROW(m.UInt32Value(INT_MAX), OutOfBoundsException) << "no wrap-around";
    EXPECT_THROW(m.UInt32Value(INT_MIN), OutOfBoundsException);
    EXPECT_NO_THROW(m.StringValue(0, 8));
    EXPECT_THROW(m.StringValue(0, 9), OutOfBoundsException);
    EXPECT_THROW(m.StringValue(1, 8), OutOfBoundsException);
    EXPECT_THROW(m.StringValue(0, -1), OutOfBoundsException);
    // Reading nothing at the very end is allowed, since 8 + 0 is still within the size.
    EXPECT_EQ(m.StringValue(8, 0), "");
    // A failed write changes nothing.
    EXPECT_THROW(m.setUInt32Value(5, 0xFFFFFFFFu), OutOfBoundsException);
    // Two of the three characters would fit at 6 and 7; the whole range is checked first, so not
    // even those are written.
    EXPECT_THROW(m.setStringValue(6, "abc"), OutOfBoundsException);
    EXPECT_THROW(m.setInt16Value(7, 1), OutOfBoundsException);
    EXPECT_EQ(m.UInt32Value(4), 0x01020304u);
    MemoryBlock empty;
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_THROW(empty.UInt8Value(0), OutOfBoundsException);
    // A negative size gives an empty block, not an exception.
    EXPECT_EQ(MemoryBlock(-5).Size(), 0);
}

TEST(MemoryBlock, ViewsAndPointersReadTheMemoryInPlace)
{
    unsigned char record[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    MemoryBlock holder(static_cast<int>(sizeof(void*)));
    holder.setPointerValue(0, record);
    // Ptr reads the address stored at offset 0 and wraps the 8 bytes found there. They belong to
    // the local array, so the view must not free them or be used after the array is gone.
    MemoryBlock view = holder.Ptr(0, 8);
    EXPECT_EQ(view.Size(), 8);
    EXPECT_EQ(view.UInt32Value(4), 2u);
    view.setUInt32Value(0, 9);
    EXPECT_EQ(record[0], 9);
    EXPECT_THROW(view.UInt32Value(5), OutOfBoundsException);
    MemoryBlock copy = view;
    EXPECT_EQ(copy.data(), view.data()) << "copies share the bytes";
    holder.setPointerValue(0, nullptr);
    // A stored null pointer gives an empty view whatever length is asked for.
    EXPECT_EQ(holder.Ptr(0, 8).Size(), 0);
    // A pointer takes 8 bytes on a 64-bit build, so a block of 4 cannot hold one.
    EXPECT_THROW(MemoryBlock(4).PointerValue(0), OutOfBoundsException);
}

} // namespace
