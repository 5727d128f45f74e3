#include "recovery/RecoverThread.h"

#include "browser/BrowserState.h"
#include "browser/PlaylistWindow.h"
#include "device/SongModule.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/files/FolderItem.h"
#include "platform/files/Volumes.h"
#include "platform/runtime/Yield.h"
#include "platform/ui/MsgBox.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Accepts a capital F followed by digits only: "F0" and "F123" pass, while "F", "f01" and "F1a" do
// not.
bool isMusicFolderName(const std::string& name)
{
    return name.size() >= 2 && name[0] == 'F' &&
           std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A real folder: not a symbolic link, whatever it points to.
bool isPlainFolder(const platform::FolderItemRef& item)
{
    // The nil test must stay first, as the later tests use the item.
    return !item.isNil() && item->Exists() && !item->isSymbolicLink() && item->Directory();
}

// The items of `folder` that the run lists: every entry but symbolic links.
int countListable(const platform::FolderItemRef& folder)
{
    int count = 0;
    const int n = folder->Count();
    // Folder items are numbered from 1 to Count().
    for (int j = 1; j <= n; ++j) {
        platform::FolderItemRef item = folder->Item(j);
        if (!item.isNil() && item->Exists() && !item->isSymbolicLink())
            ++count;
    }
    return count;
}

// Only the all-songs list shows, empty, and the progress window comes up. The recovered rows are
// the only songs there are now: nothing of the last load (its dates above all, which the date
// columns sort by) may stand for them.
void clearForRecovery(MainWindow& main)
{
    main.ListBox1.DeleteAllRows();
    main.ListBox2.DeleteAllRows();
    main.ListBox3.DeleteAllRows();
    if (Module1::playlistWindowIsOpen) {
        PlaylistWindow::instance().Close();
        Module1::playlistWindowIsOpen = false;
    }
    main.ListBox1.Visible = true;
    main.ListBox1b.Visible = false;
    main.ListBox1c.Visible = false;
    main.ListBox1d.Visible = false;
    main.ListBox2.Visible = false;
    main.ListBox3.Visible = false;
    main.Refresh();

    ProgressWindow::instance().Show();
    ProgressWindow::instance().ProgressBar1.Maximum = 0;
    ProgressWindow::instance().CopyStatic.Text = "Finding Songs";
    ProgressWindow::instance().CancelButton.Visible = true;

    Module1::aSongs.Redim(-1, -1);
    Module1::aArtist.Redim(-1);
    Module1::aAlbum.Redim(-1);
    SongModule::aSongDateAML = {};
    SongModule::aSongsTime = {};
    SongModule::aSongsName = {};
    SongModule::aSongsSize = {};
    Module1::mainListHoldsRecoveredRows = true;
}

// The names of everything in the Music folder.
std::vector<std::string> itemNames(const platform::FolderItemRef& music)
{
    std::vector<std::string> names;
    const int n = music->Count();
    for (int i = 1; i <= n; ++i) {
        platform::FolderItemRef item = music->Item(i);
        if (!item.isNil())
            names.push_back(item->Name);
    }
    return names;
}

// Counts into `total`, as it goes, the items the listing will show.
void countSongs(const platform::FolderItemRef& music, const std::vector<std::string>& folderNames, int32_t& total)
{
    for (const std::string& name : folderNames) {
        platform::FolderItemRef folder = music->Child(name);
        if (isPlainFolder(folder))
            total += countListable(folder);
        platform::Yield();
    }
}

// Lists the items of one music folder as rows of the all-songs list, numbering them on from `row`.
void listFolder(MainWindow& main, const platform::FolderItemRef& folder, const std::string& name, int32_t& row,
                int32_t totalSongs)
{
    // The device path as the database stores it: colon-separated from the volume's root.
    const std::string folderLocation = ":iPod_Control:Music:" + name + ":";
    const int count = folder->Count();
    for (int j = 1; j <= count; ++j) {
        platform::FolderItemRef item = folder->Item(j);
        if (!item.isNil() && item->Exists() && !item->isSymbolicLink()) {
            if (Module1::CancelList)
                break;
            ++row;
            ProgressWindow::instance().CopyStatic.Text =
                "iPod Recover Activity: Listing #" + platform::Str(row) + " of " + platform::Str(totalSongs);
            ProgressWindow::instance().ProgressBar1.Value = row;
            const std::string itemName = item->Name;
            main.ListBox1.AddRow(platform::Str(row));
            const int added = main.ListBox1.LastIndex;
            main.ListBox1.Cell(added, Module1::songCol) = itemName;
            main.ListBox1.Cell(added, Module1::artCol) = name;
            main.ListBox1.Cell(added, Module1::albCol) = name;
            main.ListBox1.Cell(added, Module1::fldCol) = folderLocation + itemName;
        }
        platform::Yield();
    }
}

} // namespace

// Keeps the music folders and sorts them by number: "F10", "Music", "F2", "F02" gives "F02", "F2",
// "F10". Working on text means a long run of digits can't overflow.
std::vector<std::string> RecoverThread::musicFolderNames(const std::vector<std::string>& names)
{
    std::vector<std::string> folders;
    for (const std::string& name : names)
        if (isMusicFolderName(name))
            folders.push_back(name);
    // Digits only, so the number is compared by its length without leading zeros, then its text.
    auto number = [](const std::string& name) {
        // The search starts after the F. A name with only zeros, such as "F00", gives an empty
        // number, which is the shortest and so sorts first.
        const size_t first = name.find_first_not_of('0', 1);
        return first == std::string::npos ? std::string() : name.substr(first);
    };
    std::sort(folders.begin(), folders.end(), [&](const std::string& a, const std::string& b) {
        const std::string na = number(a), nb = number(b);
        if (na.size() != nb.size())
            return na.size() < nb.size();
        if (na != nb)
            return na < nb;
        // Equal numbers with different zeros fall back to the full name, so the order doesn't
        // depend on the input's order.
        return a < b;
    });
    return folders;
}

// Turns these two exceptions into a message; any other type passes on to the caller.
void RecoverThread::Event_Run()
{
    try {
        runSteps();
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObjectException in RecoverThreadRun");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBoundsException in RecoverThreadRun");
    }
}

void RecoverThread::runSteps()
{
    totalSongs = 0;
    int32_t row = 0;

    MainWindow& main = MainWindow::instance();
    clearForRecovery(main);

    if (!Module1::iPodFound) {
        platform::MsgBox("There is no iPod connected.");
        endRun();
        return;
    }

    platform::FolderItemRef volume = Module1::searchedVolume(Module1::currentiPod);
    if (volume.isNil())
        throw platform::NilObjectException("no mounted volume " + std::to_string(Module1::currentiPod));
    platform::FolderItemRef control = volume->Child("iPod_Control");
    platform::FolderItemRef music = isPlainFolder(control) ? control->Child("Music") : nullptr;
    if (!isPlainFolder(music)) {
        endRun();
        return;
    }

    const std::vector<std::string> folderNames = musicFolderNames(itemNames(music));
    countSongs(music, folderNames, totalSongs);
    ProgressWindow::instance().ProgressBar1.Maximum = totalSongs;

    for (const std::string& name : folderNames) {
        platform::FolderItemRef folder = music->Child(name);
        if (!isPlainFolder(folder)) {
            platform::Yield();
            continue;
        }
        if (Module1::CancelList)
            break;
        listFolder(main, folder, name, row, totalSongs);
        Sleep(1);
        platform::Yield();
    }
    endRun();
}

void RecoverThread::endRun()
{
    // Without this, a cancelled run would make the next one stop at its first folder.
    Module1::CancelList = false;
    // Set before Close, since instance() would build a new window afterwards.
    ProgressWindow::instance().CopyStatic.Text = "iPod Recover Activity: Done";
    ProgressWindow::instance().Close();
    MainWindow& main = MainWindow::instance();
    main.ListBox1.Visible = true;
    main.ListBox1b.Visible = false;
    main.ListBox1c.Visible = false;
    main.ListBox1d.Visible = false;
}
