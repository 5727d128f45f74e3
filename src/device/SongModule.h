#pragma once

// The song table's companion arrays and lookups, and the song-related preference globals.

#include "platform/core/Array.h"
#include "platform/core/Ref.h"
#include "platform/core/Table.h"

#include <cstdint>
#include <string>

namespace platform {
class FolderItem;
class Date;
}

namespace SongModule {

using FolderItemRef = platform::Ref<platform::FolderItem>;

// Column indices of the date and play-count columns, assigned once at start-up.
extern int32_t addedCol;
extern int32_t modCol;
extern int32_t lastPlayedCol;
extern int32_t playCountCol;

// Companion arrays, one entry per song-table row.
extern platform::Array<std::string> aSongsName;
extern platform::Array<int64_t> aSongsTime;
// The songs' file sizes in bytes, by song-table row (entry 0 is 0): the Size cells are rounded.
extern platform::Array<int64_t> aSongsSize;
extern platform::Array<int32_t> aSongsNum;
extern platform::Table<double> aSongDateAML; // (row, 0 added | 1 modified | 2 last played), seconds since 1904
extern platform::Array<bool> isAlreadyIniTunes;

// Preference globals kept with the song module.
extern FolderItemRef iTunesXMLLocation;
extern bool DontShowAddDialog;
extern bool DontShowCloneDialog;
extern bool DontShowiPhoneWarning;

// The song-table row (1 ... last row) whose SongID cell equals the ID, compared as text with
// letter case ignored and nothing trimmed; -1 when no row does, also for an empty table. The
// number form looks up the number's decimal text. Yields after each row that does not match.
int32_t decodeSongID(int64_t songID);
int32_t decodeSongID(const std::string& songID);

// The item that a Location cell (":"-separated, from the device root, first field unused)
// names on volume `volumeIndex` of the last search (Module1::searchedVolume): the volume itself
// for a location without ":". Nil when the index names no volume or that volume has gone, or when a field is empty, ".", ".." or holds "/", so no
// database can name an item outside its volume. The item need not exist. Yields per field.
FolderItemRef convertiPodPath(int32_t volumeIndex, const std::string& location);
// The same on the chosen device's volume (Module1::currentiPod).
FolderItemRef convertiPodPath(const std::string& location);

} // namespace SongModule
