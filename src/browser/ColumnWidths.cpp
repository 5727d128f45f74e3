// The column layout shared by the four song lists: once a second the visible list gives the
// others its column widths and, among the first three, its horizontal scroll position, so that a
// change of view keeps the layout and the widths stored with ListBox1 are the ones last set.

#include "shell/MainWindow.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/MsgBox.h"

#include <array>

void MainWindow::ColWidthTimer_Action()
{
    KeepColSizeCorrect();
}

void MainWindow::KeepColSizeCorrect()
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
            return;
        const std::string widths = source->ColumnWidths;
        for (platform::Listbox* list : lists)
            if (list != source && list->ColumnWidths.get() != widths)
                list->ColumnWidths = widths;
        // The playlist songs cover the filter lists as well, so they keep their own position.
        if (source == &ListBox1d)
            return;
        const int scrollX = source->ScrollPositionX;
        for (platform::Listbox* list : {&ListBox1, &ListBox1b, &ListBox1c})
            if (list != source)
                list->ScrollPositionX = scrollX;
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in KeepColSize");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in KeepColSize");
    }
}
