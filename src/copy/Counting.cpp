// The status line under the song lists, the selection count and size that the copy commands and
// the free-space test read, and the select-all of the Copy and Add to iTunes buttons.

#include "browser/RepeatedMessage.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/runtime/Yield.h"
#include "platform/ui/MsgBox.h"

namespace {

// The song lists share one place in the window; the first visible one, in this order, is the
// one on screen.
platform::Listbox* visibleSongList(MainWindow& window)
{
    if (window.ListBox1.Visible)
        return &window.ListBox1;
    if (window.ListBox1b.Visible)
        return &window.ListBox1b;
    if (window.ListBox1c.Visible)
        return &window.ListBox1c;
    if (window.ListBox1d.Visible)
        return &window.ListBox1d;
    return nullptr;
}

void selectEveryRow(platform::Listbox& list)
{
    for (int row = 0; row <= list.ListCount - 1; ++row) {
        list.Selected(row) = true;
        platform::Yield();
    }
    list.ScrollPosition = 0;
}

// The recount runs on every list-controller tick; a list that fails it fails it every time.
browser::RepeatedMessage recountFailure;

std::string recountState(MainWindow& window)
{
    const platform::Listbox* list = visibleSongList(window);
    if (!list)
        return "none";
    return list->Name() + ',' + std::to_string(list->ListCount) + ',' + std::to_string(list->SelCount);
}

} // namespace

bool MainWindow::CountDisplayedSongs()
{
    try {
        int shown = 0;
        int selected = 0;
        double total = 0;
        if (platform::Listbox* list = visibleSongList(*this)) {
            shown = list->ListCount;
            selected = list->SelCount;
            if (selected > 0) {
                for (int row = 0; row <= list->ListCount - 1; ++row) {
                    if (list->Selected(row))
                        total += platform::Val(list->Cell(row, Module1::sizCol).get());
                    platform::Yield();
                }
            }
        }
        Module1::SelectedSongsSize = total;
        const std::string sizeText = total > 1024 ? "(" + platform::Format(total / 1024, "#.0") + " GB)"
                                                  : "(" + platform::Format(total, "#.0") + " MB)";
        Module1::selectedSongs = selected;
        NumDisplayedStatic.Text = platform::Str(shown) + " Songs Displayed, " + platform::Str(selected) +
                                  " Songs Selected " + sizeText;
        recountFailure.succeeded();
        return true;
    } catch (const platform::NilObjectException&) {
        recountFailure.show("NilObject in Count Songs", recountState(*this));
    } catch (const platform::OutOfBoundsException&) {
        recountFailure.show("OutOfBounds in Count Songs", recountState(*this));
    }
    return false;
}

bool MainWindow::SelectAllVisible(bool isAdd)
{
    bool result = false;
    if (ListBox1.Visible) {
        const std::string cr = platform::Chr(13);
        const std::string question = isAdd ? "Do you really want to add all of your music to iTunes?"
                                           : "Do you really want to copy all of your music?";
        const std::string title = isAdd ? "Add All Songs?" : "Copy All Songs?";
        const std::string text = question + cr + cr +
                                 "If not, press No below and select the songs you wish to add from the window at "
                                 "the bottom. The shift key can be used to select multiple songs.";
        if (platform::MsgBox(text, 36, title) == 6) {
            selectEveryRow(ListBox1);
            result = true;
        }
    } else if (platform::Listbox* list = visibleSongList(*this)) {
        selectEveryRow(*list);
        result = true;
    }
    CountDisplayedSongs();
    return result;
}
