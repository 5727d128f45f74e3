// Deleting what the program leaves behind: the temporary copies of a phone's database files and
// the temporary music folders. Only what the program itself made is deleted: a symbolic link is
// never followed (one planted where a copy or a music folder would be is left alone, and one
// inside a music folder is removed itself, not what it points to).

#include "shell/MainWindow.h"

#include "platform/core/Text.h"
#include "platform/files/FolderItem.h"
#include "platform/files/SpecialFolder.h"
#include "platform/runtime/Yield.h"

#include <deque>
#include <string>

namespace {

constexpr const char* kTemporaryCopies[] = {"iTunesDB", "Play Counts", "OTGPlaylistInfo", "iTunesPrefs"};
constexpr const char* kMusicFolderPrefix = "_Melodrift Music_";

bool isRealFolder(const platform::FolderItemRef& item)
{
    return !item.isNil() && item->Directory() && !item->isSymbolicLink();
}

// Deletes the first item of `folder` `times` times; one that cannot be deleted stays first, so
// the items after it stay too. A real folder among them is emptied one level first.
void deleteFirstItems(const platform::FolderItemRef& folder, int times, bool emptySubfolders)
{
    for (int n = 0; n < times; ++n) {
        const platform::FolderItemRef item = folder->Item(1);
        if (item.isNil())
            return;
        if (emptySubfolders && isRealFolder(item))
            deleteFirstItems(item, item->Count(), false);
        item->Delete();
    }
}

} // namespace

void MainWindow::DeleteTempFiles()
{
    const platform::FolderItemRef temporary = platform::TemporaryFolder();
    if (!temporary.isNil()) {
        for (const char* name : kTemporaryCopies) {
            const platform::FolderItemRef copy = temporary->Child(name);
            if (!copy.isNil() && copy->Exists() && !copy->isSymbolicLink() && !copy->Directory())
                copy->Delete();
        }
    }

    const platform::FolderItemRef music = platform::SpecialFolder::Music();
    if (music.isNil() || !music->Exists())
        return;
    // Collected first and deleted afterwards, so the numbering of the items stays valid.
    std::deque<platform::FolderItemRef> folders;
    const std::string prefix = kMusicFolderPrefix;
    const int items = music->Count();
    for (int i = 1; i <= items; ++i) {
        const platform::FolderItemRef item = music->Item(i);
        if (!isRealFolder(item))
            continue;
        const std::string name = item->Name;
        if (name.size() >= prefix.size() && platform::textEquals(name.substr(0, prefix.size()), prefix))
            folders.push_back(item);
    }
    while (!folders.empty()) {
        const platform::FolderItemRef folder = folders.front();
        folders.pop_front();
        if (isRealFolder(folder)) {
            deleteFirstItems(folder, folder->Count(), true);
            folder->Delete();
        }
        platform::Yield();
    }
}
