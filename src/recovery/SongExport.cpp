#include "recovery/SongExport.h"

#include "copy/FileMoves.h"
#include "platform/core/Text.h"
#include "platform/files/FolderItem.h"
#include "platform/files/TextOutputStream.h"
#include "platform/runtime/Yield.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "shell/MainWindow.h"
#include "shell/ProgressWindow.h"

namespace {

// The first visible of the four song lists; the main window always shows one, but should none
// be visible the export has nothing to write.
platform::Listbox* visibleSongList(MainWindow& main)
{
    for (platform::Listbox* list : main.songLists())
        if (list->Visible)
            return list;
    return nullptr;
}

// One line of the export: each included column's field followed by a tab, the last column's by
// the end of line; an excluded column leaves nothing. `field(c)` gives column c's text. The export
// yields between columns, so `unchanged()` is asked before each field is read: false when the
// rows are no longer those the export began with, and the line is abandoned.
template<class Field, class Unchanged>
bool writeLine(platform::TextOutputStream& out, platform::Listbox& list, int columns, Field field, Unchanged unchanged)
{
    for (int c = 0; c < columns; ++c) {
        if (!unchanged())
            return false;
        const bool included = list.Column(c).UserResizable;
        if (c < columns - 1) {
            if (included)
                out.Write(SongModule::csvQuotes(field(c)) + "\t");
            platform::Yield();
        } else {
            out.Write(included ? SongModule::csvQuotes(field(c)) + platform::EndOfLine : std::string(platform::EndOfLine));
        }
    }
    return true;
}

// A free hidden name beside the chosen file under which the export is written before it takes
// its final name. A name already taken belongs to someone else (a planted link among them) and
// is left alone; nil when none is free.
platform::FolderItemRef partialBeside(const platform::FolderItemRef& destination)
{
    platform::FolderItemRef folder = destination->Parent();
    if (folder.isNil())
        return nullptr;
    const std::string stem = "." + destination->Name.get() + ".melodrift-partial";
    for (int attempt = 1; attempt <= 100; ++attempt) {
        platform::FolderItemRef item = folder->Child(attempt == 1 ? stem : stem + "-" + std::to_string(attempt));
        if (item.isNil())
            return nullptr;
        if (!item->Exists())
            return item;
    }
    return nullptr;
}

} // namespace

namespace SongModule {

std::string csvQuotes(const std::string& text)
{
    return "\"" + platform::ReplaceAll(text, "\"", "\"\"") + "\"";
}

void ExportCurrentList()
{
    MainWindow& main = MainWindow::instance();
    platform::Listbox* list = visibleSongList(main);
    if (list == nullptr)
        return;
    const int rows = list->ListCount;
    const int columns = list->ColumnCount;
    const int redrawStep = rows / 20;
    if (rows <= 0)
        return;

    platform::FolderItemRef destination = platform::GetSaveFolderItem("any", "Melodrift Export.tab");
    if (destination.isNil())
        return;
    platform::FolderItemRef partial = partialBeside(destination);

    ProgressWindow::instance().Show();
    ProgressWindow::instance().ProgressBar1.Maximum = rows;
    ProgressWindow::instance().CopyStatic.Text = "Exporting...";

    platform::Ref<platform::TextOutputStream> out = partial.isNil() ? nullptr : partial->CreateTextFile();
    if (out.isNil()) {
        ProgressWindow::instance().Close();
        platform::MsgBox("The song list could not be exported: \"" + destination->Name.get() + "\" could not be created (error " +
                         std::to_string(partial.isNil() ? int(platform::InvalidName) : partial->LastErrorCode()) + ").");
        return;
    }

    // A device that leaves, a new search or a sort changes the rows while the export waits at a
    // yield: what was written so far is half of one list and maybe half of another, so the
    // export stops and writes nothing.
    const uint64_t generation = list->contentVersion();
    const auto unchanged = [&] { return list->contentVersion() == generation && list->ListCount == rows; };
    bool complete = writeLine(*out, *list, columns, [&](int c) { return list->Heading(c).get(); }, unchanged);
    for (int r = 0; complete && r < rows; ++r) {
        ProgressWindow::instance().ProgressBar1.Value = r + 1;
        complete = writeLine(*out, *list, columns, [&](int c) { return list->Cell(r, c).get(); }, unchanged);
        if ((redrawStep != 0 && r % redrawStep == 0) || (redrawStep == 0 && r == 0))
            ProgressWindow::instance().Refresh();
        platform::Yield();
    }
    complete = complete && unchanged();
    out->Close();
    if (!complete) {
        partial->Delete();
        ProgressWindow::instance().Close();
        platform::MsgBox("The song list changed while it was being exported, so the export to \"" +
                         destination->Name.get() + "\" did not complete; nothing was written there.");
        return;
    }

    const bool written = !out->WriteError();
    if (written && copy::moveOver(partial, destination)) {
        destination->MacType = "TEXT";
        destination->MacCreator = "XCEL";
        ProgressWindow::instance().Close();
        return;
    }
    partial->Delete();
    ProgressWindow::instance().Close();
    platform::MsgBox("The song list could not be exported to \"" + destination->Name.get() + "\" (error " +
                     std::to_string(written ? int(platform::AccessDenied) : out->LastErrorCode()) +
                     "); nothing was written there.");
}

} // namespace SongModule
