// The one reader of device bytes: both sides of every edge.

#include "device/ByteView.h"

#include <gtest/gtest.h>

using device::ByteView;

// Values are put together lowest byte first, and the bytes missing at the end count as zeros: from
// offset 2 only 03 04 05 are left, which gives 0x00050403.
TEST(ByteView, ReadsPastTheEndAsZero)
{
    const std::string bytes("\x01\x02\x03\x04\x05", 5);
    const ByteView v(bytes);
    EXPECT_EQ(v.u32(0), 0x04030201u);
    EXPECT_EQ(v.u32(1), 0x05040302u);
    EXPECT_EQ(v.u32(2), 0x00050403u);
    EXPECT_EQ(v.u32(4), 0x00000005u);
    EXPECT_EQ(v.u32(5), 0u);
    // Adding the width to this offset would wrap around to a small number, so a bounds check
    // written as offset + 4 <= size would wrongly pass.
    EXPECT_EQ(v.u32(ByteView::npos - 1), 0u);
    EXPECT_EQ(v.u16(4), 0x0005);
    EXPECT_EQ(v.u8(4), 5);
    EXPECT_EQ(v.u8(5), 0);
    EXPECT_EQ(v.i16(0), 0x0201);
    EXPECT_EQ(ByteView(std::string("\xFF\xFF\xFF\xFF", 4)).i32(0), -1);
    EXPECT_EQ(ByteView().u32(0), 0u);
}

TEST(ByteView, CutsStretchesToTheBytesThere)
{
    const std::string bytes = "0123456789";
    const ByteView v(bytes);
    EXPECT_EQ(v.sub(2, 3).str(), "234");
    EXPECT_EQ(v.sub(8, 5).str(), "89");
    EXPECT_EQ(v.sub(9).str(), "9");
    EXPECT_EQ(v.sub(10).size(), 0u);
    // A start past the end gives an empty stretch, where std::string::substr would throw.
    EXPECT_EQ(v.sub(11, 3).size(), 0u);
    EXPECT_EQ(v.sub(ByteView::npos, ByteView::npos).size(), 0u);
    // The stretch holds "34" alone. Its u32(1) must give '4' and three zeros, not the bytes that
    // follow in the longer string.
    EXPECT_EQ(v.sub(3, 2).u32(1), static_cast<uint32_t>('4'));
}

TEST(ByteView, FindsTagsAnywhereAndCountsThemWithoutOverlap)
{
    // Whole tags stand at 0, 9 and 13; the "mhi" at 6 and at 17 are incomplete and must not count.
    const std::string bytes = "mhitxxmhimhitmhitmhi";
    const ByteView v(bytes);
    EXPECT_EQ(v.find(device::kTrackTag), 0u);
    EXPECT_EQ(v.find(device::kTrackTag, 1), 9u);
    EXPECT_EQ(v.find(device::kTrackTag, 10), 13u);
    EXPECT_EQ(v.find(device::kTrackTag, 14), ByteView::npos);
    EXPECT_EQ(v.find(device::kTrackTag, 100), ByteView::npos);
    EXPECT_EQ(v.count(device::kTrackTag), 3u);
    EXPECT_EQ(ByteView(std::string("mhi")).find(device::kTrackTag), ByteView::npos);
    EXPECT_EQ(ByteView(std::string("mhit")).find(device::kTrackTag), 0u);
    EXPECT_EQ(ByteView(std::string("mhit")).find(device::kTrackTag, 1), ByteView::npos);
    EXPECT_EQ(ByteView().count(device::kTrackTag), 0u);
}
