// The column layout shared by the four song lists: once a second the visible list gives the
// others its column widths and, among the first three, its horizontal scroll position, so that a
// change of view keeps the layout and the widths stored with ListBox1 are the ones last set.
// Once the lists agree, the timer rests until a list's widths, scroll position or visibility
// change (a border dragged, a scroll, another view), and then goes on at its own beat.

#include "shell/MainWindow.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/MsgBox.h"

#include <array>
#include <string>
#include <vector>

namespace {

// What the sharing reads and writes.
std::vector<std::string> columnLayout(MainWindow& window)
{
    std::vector<std::string> layout;
    for (platform::Listbox* list : window.songLists())
        layout.push_back(std::to_string(list->Visible.get()) + ';' + list->ColumnWidths.get() + ';' +
                         std::to_string(list->ScrollPositionX.get()));
    return layout;
}

} // namespace

void MainWindow::ColWidthTimer_Action()
{
    std::vector<std::string> before = columnLayout(*this);
    if (!KeepColSizeCorrect())
        return;
    // Nothing to share: the next second would find the same.
    if (columnLayout(*this) == before)
        ColWidthTimer.park([this, before = std::move(before)] { return columnLayout(*this) != before; });
}

bool MainWindow::KeepColSizeCorrect()
{
    try {
        const std::array<platform::Listbox*, 4> lists = songLists();
        platform::Listbox* source = nullptr;
        for (platform::Listbox* list : lists) {
            if (list->Visible) {
                source = list;
                break;
            }
        }
        if (!source)
            return true;
        const std::string widths = source->ColumnWidths;
        for (platform::Listbox* list : lists)
            if (list != source && list->ColumnWidths.get() != widths)
                list->ColumnWidths = widths;
        // The playlist songs cover the filter lists as well, so they keep their own position.
        if (source == &ListBox1d)
            return true;
        const int scrollX = source->ScrollPositionX;
        for (platform::Listbox* list : {&ListBox1, &ListBox1b, &ListBox1c})
            if (list != source)
                list->ScrollPositionX = scrollX;
        return true;
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in KeepColSize");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in KeepColSize");
    }
    return false;
}
