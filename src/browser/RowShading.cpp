// Every other row of the program's lists shaded pale blue (unless the preference switches it
// off), and the song lists' minor events.

#include "browser/PlaylistWindow.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/MsgBox.h"

#include <algorithm>

namespace {

constexpr platform::Color kShade = platform::RGB(237, 243, 254);

// The shade is drawn as a rectangle as large as the painting list (or, for the filter lists
// and the drawer, its window), which the clipping cuts down to the cell; a column dragged wider
// than the list still gets its whole cell shaded.
void fillCell(platform::Graphics& g, int width, int height)
{
    g.FillRect(0, 0, std::max<int>(width, g.Width), std::max<int>(height, g.Height));
}

bool shadeAsLargeAs(platform::Graphics& g, int row, const platform::Window& window)
{
    if (Module1::DisableRowShading)
        return false;
    g.ForeColor = kShade;
    if (row % 2 == 0)
        fillCell(g, window.Width, window.Height);
    return false;
}

} // namespace

bool MainWindow::PaintRowBack(platform::Graphics& g, int row, int width, int height)
{
    try {
        if (Module1::DisableRowShading)
            return false;
        if (row % 2 != 0)
            return false;
        g.ForeColor = kShade;
        fillCell(g, width, height);
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in Paint Row");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in Paint Row");
    }
    return false;
}

bool MainWindow::ListBox1_CellBackgroundPaint(platform::Graphics& g, int row, int)
{
    return PaintRowBack(g, row, ListBox1.Width, ListBox1.Height);
}

bool MainWindow::ListBox1b_CellBackgroundPaint(platform::Graphics& g, int row, int)
{
    return PaintRowBack(g, row, ListBox1b.Width, ListBox1b.Height);
}

bool MainWindow::ListBox1c_CellBackgroundPaint(platform::Graphics& g, int row, int)
{
    return PaintRowBack(g, row, ListBox1c.Width, ListBox1c.Height);
}

bool MainWindow::ListBox1d_CellBackgroundPaint(platform::Graphics& g, int row, int)
{
    return PaintRowBack(g, row, ListBox1d.Width, ListBox1d.Height);
}

bool MainWindow::ListBox2_CellBackgroundPaint(platform::Graphics& g, int row, int)
{
    return shadeAsLargeAs(g, row, *this);
}

bool MainWindow::ListBox3_CellBackgroundPaint(platform::Graphics& g, int row, int)
{
    return shadeAsLargeAs(g, row, *this);
}

bool PlaylistWindow::PlaylistBox_CellBackgroundPaint(platform::Graphics& g, int row, int)
{
    return shadeAsLargeAs(g, row, *this);
}

// The selection counts come from the list controller's recount on every tick.
void MainWindow::ListBox1b_Change()
{
}

void MainWindow::ListBox1c_Change()
{
}

bool MainWindow::ListBox1_DragRow(platform::DragItem&, int)
{
    return false;
}
