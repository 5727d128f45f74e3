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
extern platform::Array<int32_t> aSongsNum;
extern platform::Table<double> aSongDateAML; // (row, 0 added | 1 modified | 2 last played), seconds since 1904
extern platform::Array<bool> isAlreadyIniTunes;

// Preference globals kept with the song module.
extern FolderItemRef iTunesXMLLocation;
extern bool DontShowAddDialog;
extern bool DontShowCloneDialog;
extern bool DontShowiPhoneWarning;

int32_t decodeSongID(int64_t songID);
int32_t decodeSongID(const std::string& songID);
FolderItemRef convertiPodPath(const std::string& location);

} // namespace SongModule
