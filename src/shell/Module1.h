#pragma once

// The program's shared module: the globals through which the subsystems hand work to each other,
// the tables of a loaded device, the preference globals and a few shared helpers. The definitions
// live in Module1.cpp. Subsystems that own further Module1 globals declare them in their own
// headers by reopening the namespace.

#include "platform/core/Array.h"
#include "platform/core/Ref.h"
#include "platform/core/Table.h"
#include "platform/core/TextTable.h"
#include "platform/files/FileRange.h"
#include "platform/files/Volumes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class FolderItem;
class Date;
class Window;
}

namespace Module1 {

using FolderItemRef = platform::Ref<platform::FolderItem>;

// Identity and version check.
extern std::string AppName;
extern std::string downloadSite;
extern std::string webVersion;
extern std::string webAddress;
extern std::string webFeatures;
extern bool StillDownloading;
extern bool TCPconnected;

// Diagnostics.
extern bool createLogFiles;

// Device state.
extern bool iPodFound;
extern int32_t currentiPod;
extern platform::Array<int32_t> aAvailableiPods;
// The mounted volumes as the last search listed them. currentiPod and the entries of
// aAvailableiPods are positions in this list, not in the mount table as it is now, so they keep
// naming the volume the search chose whatever is mounted or unmounted since.
extern std::vector<platform::MountedVolume> searchedVolumes;
// The root folder of entry `index` of searchedVolumes while that same mount is still there; nil
// when it has gone (another volume mounted in its place is not it) or no search listed it.
FolderItemRef searchedVolume(int32_t index);
// Says that the device chosen in the pop-up is no longer there and resets the main window.
void reportDeviceGone();
extern bool lookingForiPods;
extern bool listThreadActive;
extern int32_t timeToLoad;

// Hand-over flags and counts.
extern bool needToBuildList;
extern bool playlistWindowIsOpen;
extern bool artistChanged;
extern bool albumChanged;
extern bool playListChanged;
extern bool timeToSearch;
extern bool SearchThreadIsRunning;
extern bool KillSearchNow;
extern bool needToAddToLibrary;
extern bool FilterColHasChanged;
extern int32_t selectedSongs;
extern double SelectedSongsSize;
// The one cancel flag: set by the progress window's Cancel button, tested between units of work
// by the cancellable jobs. Each such job clears it when it starts, so a flag left over from an
// earlier job cannot stop the next one before it has begun.
extern bool CancelList;

// Song preview.
extern FolderItemRef QuicktimeSongToOpen;
extern FolderItemRef QuicktimeMovieToOpen;

// Tables of a load and of the layout.
// The song table: (row, column) display texts, read as views (TextTable.h); rows 1 ... N.
extern platform::TextTable aSongs;
extern platform::Array<std::string> aArtist;
extern platform::Array<std::string> aAlbum;
extern platform::Table<std::string> aPlaylists;
extern int32_t numOfLists;
// The playlist records of the loaded image: the bytes from its second playlist record to its end,
// as a range of the open database file (not copied into memory).
extern platform::FileRange playListStringData;
extern platform::Array<bool> columnIsSizeable;

// Column indices, assigned once at start-up.
extern int32_t numCol;
extern int32_t songCol;
extern int32_t artCol;
extern int32_t albCol;
extern int32_t genCol;
extern int32_t typeCol;
extern int32_t fldCol;
extern int32_t compCol;
extern int32_t commCol;
extern int32_t sizCol;
extern int32_t timCol;
extern int32_t brateCol;
extern int32_t trackNumCol;
extern int32_t yearCol;
extern int32_t ratingsCol;
extern int32_t songIDcol;

// Preference globals.
extern bool copyOverOrig;
extern bool OnlyIfNewerModDate;
extern bool changeCharsForPC;
extern bool DisableFreeSpaceCheck;
extern int32_t CopyDestFolderType;
extern int32_t RenameSongsWhenCopied;
extern bool AutoCheckVersion;
extern bool IsComposerFiltered;
extern int32_t PlayListSide;
extern bool DisableRowShading;
extern bool preserveRatings;
extern bool OverwriteTags;
extern bool EnableiPhoneSupport;
extern FolderItemRef QuicktimeLocation;

// Shared helpers.
std::string ApplescriptDQuotes(const std::string& s);
std::string CreateAliasRecord(const FolderItemRef& f);
FolderItemRef ReadAliasRecord(const std::string& record);
bool IsInternetLive();
std::string DateTimeToString(const platform::Ref<platform::Date>& d);
void SetupWindowProps(platform::Window* w);
FolderItemRef prefixFileName(const FolderItemRef& f);

// The host that IsInternetLive pings: the build setting MELODRIFT_PING_HOST (empty by default,
// which means no network).
extern std::string probeHost;

// The network probe behind IsInternetLive: one ping of `host` (empty: False, nothing is run), and
// the reading of ping's summary, which differs between systems ("1 packets received" on BSD,
// "1 received" on Linux).
bool pingAnswers(const std::string& host);
bool pingReportsOneReply(const std::string& output);

// Releases every table, text and object the module holds; run once the event loop has ended.
void releaseModuleState();

// Defined with the device reader and the copy engine.
void FindiPod();
std::string ReadiPodName(const std::string& image);
bool isThereEnoughRoom(const FolderItemRef& destination);

} // namespace Module1
