// The lists' look: alternate rows shaded, the song lists' column layout kept in step, and the
// minor list events.

#include "BrowserTestSupport.h"

#include "platform/testing/WindowInput.h"
#include "platform/ui/Picture.h"

using namespace browsertest;

namespace {

// Both colours are in the form pixelRgb returns, so they can be compared with the painted corners
// directly.
constexpr unsigned kShade = 0xEDF3FE;
constexpr unsigned kWhite = 0xFFFFFF;

class ListLook : public BrowserTest {};

// Paints one cell of `size` through `paint` onto a white picture; the colours of its corners.
template<class Paint>
std::vector<unsigned> paintedCorners(int width, int height, Paint paint)
{
    platform::Picture cell(width, height);
    // The handler is expected to return false even when it has painted the cell.
    EXPECT_FALSE(paint(cell.Graphics()));
    using platform::testing::pixelRgb;
    // Four corners are enough to show whether a fill reaches every edge: one 1000 wide in a cell
    // of 1500 would leave the two right-hand corners white.
    return {pixelRgb(cell, 0, 0), pixelRgb(cell, width - 1, 0), pixelRgb(cell, 0, height - 1),
            pixelRgb(cell, width - 1, height - 1)};
}

} // namespace

TEST_F(ListLook, EvenRowsOfEveryListAreShadedWholeUnlessSwitchedOff)
{
    // The PlaylistBox handler belongs to the drawer's window, so the drawer is opened first.
    window->PlayListButton_Action();
    PlaylistWindow& drawer = PlaylistWindow::instance();
    using Handler = std::function<bool(platform::Graphics&, int)>;
    // Each entry fixes a column and leaves the row open, which gives the seven handlers one
    // signature. The columns differ on purpose, since the shade goes by the row alone.
    const std::vector<std::pair<const char*, Handler>> lists = {
        {"ListBox1", [&](platform::Graphics& g, int r) { return window->ListBox1_CellBackgroundPaint(g, r, 3); }},
        {"ListBox1b", [&](platform::Graphics& g, int r) { return window->ListBox1b_CellBackgroundPaint(g, r, 0); }},
        {"ListBox1c", [&](platform::Graphics& g, int r) { return window->ListBox1c_CellBackgroundPaint(g, r, 19); }},
        {"ListBox1d", [&](platform::Graphics& g, int r) { return window->ListBox1d_CellBackgroundPaint(g, r, 1); }},
        {"ListBox2", [&](platform::Graphics& g, int r) { return window->ListBox2_CellBackgroundPaint(g, r, 0); }},
        {"ListBox3", [&](platform::Graphics& g, int r) { return window->ListBox3_CellBackgroundPaint(g, r, 0); }},
        {"PlaylistBox", [&](platform::Graphics& g, int r) { return drawer.PlaylistBox_CellBackgroundPaint(g, r, 0); }},
    };
    for (const auto& [name, paint] : lists) {
        SCOPED_TRACE(name);
        // With 8 songs loaded, 60000 lies far past the last row: the shade follows from the row
        // number, not from what the list holds.
        for (int row : {0, 1, 2, 7, 60000}) {
            SCOPED_TRACE(row);
            const unsigned expected = row % 2 == 0 ? kShade : kWhite;
            // A cell wider than its list too: the fill covers any cell, whatever the widths.
            for (int width : {20, 1500}) {
                Module1::DisableRowShading = false;
                EXPECT_EQ(paintedCorners(width, 18, [&](platform::Graphics& g) { return paint(g, row); }),
                          std::vector<unsigned>(4, expected));
                // The last pass leaves the switch on; the fixture's TearDown turns it off again
                // for the next test.
                Module1::DisableRowShading = true;
                EXPECT_EQ(paintedCorners(width, 18, [&](platform::Graphics& g) { return paint(g, row); }),
                          std::vector<unsigned>(4, kWhite));
            }
        }
    }
}

TEST_F(ListLook, TheVisibleListsColumnLayoutReachesTheOthers)
{
    platform::Listbox* lists[] = {&window->ListBox1, &window->ListBox1b, &window->ListBox1c, &window->ListBox1d};
    // One width for each of the columns 0 to 19. The first three differ from the starting widths
    // set in the loop, so a list that was not updated is noticed.
    const std::string widths = "60,110,90,100,100,100,100,100,100,50,50,50,50,50,50,125,125,125,100,0";
    // The entries of takesScroll go by position in the lists array. The visible list has false,
    // because it gives the position and does not take it.
    struct Case {
        const char* caseName;
        int visible; // -1: none
        std::vector<bool> takesScroll;
    };
    const Case cases[] = {
        {"all songs", 0, {false, true, true, false}},
        {"filtered", 1, {true, false, true, false}},
        {"search results", 2, {true, true, false, false}},
        {"playlist songs give no scroll position", 3, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseName);
        for (int i = 0; i < 4; ++i) {
            // Every list is put back to the starting layout, so a case cannot pass on what the
            // previous one copied.
            lists[i]->Visible = i == c.visible;
            lists[i]->ColumnWidths = "50,100,100,100,100,100,100,100,100,50,50,50,50,50,50,125,125,125,100,0";
            lists[i]->ScrollPositionX = 0;
        }
        platform::Listbox& source = *lists[c.visible];
        source.ColumnWidths = widths;
        source.ScrollPositionX = 40;
        const int sourceScroll = source.ScrollPositionX; // what the list allows
        // A source still at 0 would look the same as a list that was never scrolled, and the
        // checks below would prove nothing.
        ASSERT_GT(sourceScroll, 0);
        window->ColWidthTimer_Action();
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(lists[i]->Name());
            EXPECT_EQ(lists[i]->ColumnWidths.get(), source.ColumnWidths.get());
            if (c.takesScroll[static_cast<size_t>(i)]) {
                EXPECT_EQ(lists[i]->ScrollPositionX, sourceScroll);
            } else if (i != c.visible) {
                // ListBox1d keeps 0 whichever list is visible, and when it is the visible one, the
                // other three keep 0 as well.
                EXPECT_EQ(lists[i]->ScrollPositionX, 0);
            }
        }
    }

    // No list visible: nothing changes.
    for (platform::Listbox* list : lists)
        list->Visible = false;
    // Makes a hidden list differ from ListBox1, so that copying from it by mistake would show.
    window->ListBox1b.ColumnWidths = "10,10";
    const std::string before = window->ListBox1.ColumnWidths;
    window->KeepColSizeCorrect();
    EXPECT_EQ(window->ListBox1.ColumnWidths.get(), before);
}

TEST_F(ListLook, RowsOfTheAllSongsListCannotBeDragged)
{
    platform::DragItem drag;
    // The drag is refused twice over: the handler returns false for a row that exists, and the
    // list has dragging switched off.
    EXPECT_FALSE(window->ListBox1_DragRow(drag, 0));
    EXPECT_FALSE(window->ListBox1.EnableDrag);
}
