#include "itunes/ParseiTunesXMLThread.h"
#include "itunes/iTunesLibrary.h"
#include "shell/MainWindow.h"

#include "platform/ui/MsgBox.h"

#include <memory>

void itunes::showSongsNotInLibrary()
{
    if (MainWindow::instance().ListBox1.ListCount >= 1) {
        // Checked before any dialog, so that a busy program asks nothing it then cannot do.
        if (itunes::libraryJobBusy())
            platform::MsgBox(itunes::kLibraryBusy);
        else if (SongModule::findiTunesXML())
            std::make_shared<ParseiTunesXMLThread>()->Run();
    }
}
