#include "platform/musiclibrary/MusicLibrarySeam.h"

#include <QDir>
#include <QFile>
#include <QString>

// With the test seams, not with the library: the program never starts from an empty library.
namespace musiclibrary::testing {

void startEmpty()
{
    MusicLibrary::forget();
    const MusicLibrary& fresh = MusicLibrary::shared();
    const std::string file = fresh.libraryFilePath();
    const std::string music = fresh.musicFolderPath();
    MusicLibrary::forget();
    QFile::remove(QString::fromStdString(file));
    QDir(QString::fromStdString(music)).removeRecursively();
}

} // namespace musiclibrary::testing
