#pragma once

// The music library's place on disk, the folders that receive added songs, the library arrays
// of the comparison, and the rule that one library job runs at a time.

#include "device/SongModule.h"

#include "platform/core/Array.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <string>

namespace SongModule {

// The library's music folder, found again by every findiTunesMusicFolder; nil when unknown.
extern FolderItemRef iTunesMusicFolder;

// True when iTunesXMLLocation names an existing file called "iTunes Music Library.XML" (letter
// case ignored); asks for the file when it is not known, and refuses a file of another name.
bool findiTunesXML();
// True when iTunesMusicFolder names an existing folder: the library file's "Music Folder", or
// the folder the user picks when that cannot be found.
bool findiTunesMusicFolder();

// One element per track of the library file, all seven in step.
extern platform::Array<std::string> aSongNamesiTunes;
extern platform::Array<std::string> aSongArtistiTunes;
extern platform::Array<std::string> aSongAlbumiTunes;
extern platform::Array<int32_t> aSongTrackNumiTunes;
extern platform::Array<int32_t> aSongTimesiTunes;
extern platform::Array<int32_t> aSongBitRateiTunes;
extern platform::Array<std::string> aSongKindiTunes;

// A text value of the library file, cleaned: mis-decoded accented letters repaired, character
// entities decoded, white space trimmed.
std::string DecodeiTunesString(const std::string& text);

} // namespace SongModule

namespace itunes {

// The folder the runs copy into, "_Melodrift Music" in the music folder, created when missing;
// nil when the music folder is unknown or gone.
platform::Ref<platform::FolderItem> rootFolder();
// The day's folder "Added_YYYY-MM-DD" inside `root` (the root made again first when it went),
// created when missing; nil for a nil root.
platform::Ref<platform::FolderItem> datedFolder(const platform::Ref<platform::FolderItem>& root);
// The child of `folder` for a file name that came from a device: made one safe path component,
// so it always lies directly inside `folder`; then the first free "n_" name beside a taken one.
platform::Ref<platform::FolderItem> freeChildForDeviceName(const platform::Ref<platform::FolderItem>& folder,
                                                          const std::string& name);

// Edit > "Show songs not in iTunes": with songs listed, the library file found and no other
// library job under way, starts the comparison thread.
void showSongsNotInLibrary();

// The item a Location cell (":"-separated, first field unused) names under `volumeRoot`, as
// SongModule::convertiPodPath finds it, for a run that looked its device's volume up once
// (the volume list is read from the system at every look-up). Nil for a nil root or a field
// that is empty, "." or "..", or holds "/".
platform::Ref<platform::FolderItem> fileOnVolume(const platform::Ref<platform::FolderItem>& volumeRoot,
                                                const std::string& location);

// Adding, cloning and comparing share the progress window, the cancel flag and the library:
// one runs at a time, and none while a database is read. The message for a refused start.
enum class LibraryJob { None, Add, Clone, Compare };
inline constexpr const char* kLibraryBusy = "Please wait until the current iTunes task has finished.";
// The job under way (an add counts from the copy command's start to the end of its run).
LibraryJob runningLibraryJob();
bool libraryJobBusy();
// Marks a clone or comparison as running while it lives.
class LibraryJobScope {
public:
    explicit LibraryJobScope(LibraryJob job);
    ~LibraryJobScope();
    LibraryJobScope(const LibraryJobScope&) = delete;
    LibraryJobScope& operator=(const LibraryJobScope&) = delete;

private:
    LibraryJob m_previous;
};

} // namespace itunes
