#pragma once

// The iTunesDB track reader: the song table, its companion arrays and the artist and album
// name lists, from a database image (in memory, or a file read as it goes: ImageSource.h). It
// needs no window, so tests and the fuzz target drive it directly; MainWindow::BuildNewList
// hands it the module tables.
//
// Records are found by their four-byte tags, never by the lengths stored in them: a track
// record runs from one "mhit" tag to the next, the last one to the next "mhsd" tag (or to the
// end of the image when none follows), and a track's strings are the pieces between its
// "mhod" tags. The bytes before the first "mhit" are read like a track into row 0, which
// holds no song. Whatever the bytes, the reader reads only inside the image, and the table
// has one row per "mhit" tag (at most kMaxTrackRecords). A file is read forward once, through a
// window, so the reader needs memory for the tables but not for the file. It yields (platform::Yield) after
// every string record and every track (TrackReadOptions::yield), so a long load lets the event
// loop and the cooperative threads run; past the last track, where the pass only looks for
// stray track tags among the playlists, it yields at every tag. A large image is read in
// stretches side by side, on threads of the operating system that touch only tables of their
// own, which then join in order; the result is exactly the one pass's. Side by side reads the
// image only where its bytes are in memory already or the drive is fast; a file from a slow
// device is read once, in order, ahead of one pass.
//
// The reader and its helpers (ByteView, ImageSource, CellText, Utf16Text, DistinctNames) build
// as a library of their own (src/device/parser) on the platform's core and file layers only,
// so the fuzz target and the parser's tests link it without the program's modules or windows.

#include "device/ByteView.h"
#include "device/ImageSource.h"
#include "platform/core/Array.h"
#include "platform/core/Table.h"
#include "platform/core/TextTable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace device {

// No device holds anywhere near this many songs; the cap keeps a damaged file made of little
// but "mhit" tags from asking for a table larger than memory. Records past it are not read.
inline constexpr int kMaxTrackRecords = 500000;

// The longest text taken from a string record, in bytes of UTF-16 (3,000 units).
inline constexpr int kMaxStringBytes = 6000;

// Where each kind of cell goes in a song-table row.
struct SongColumns {
    int num = 0, song = 1, artist = 2, album = 3, genre = 4, type = 5, location = 6, composer = 7,
        comments = 8, size = 9, time = 10, bitRate = 11, track = 12, year = 13, rating = 14,
        added = 15, modified = 16, lastPlayed = 17, playCount = 18, songID = 19;

    // The column indices as start-up assigned them in Module1 and SongModule (defined with the
    // program's loader, outside the parser library).
    static SongColumns fromModules();
    // The highest index, the table's upper column bound.
    int last() const;
};

// The tables a load fills. Each is emptied and sized by the load.
struct SongTables {
    platform::TextTable& songs;               // (row, column), rows 0 ... N
    platform::Array<std::string>& names;       // titles, trimmed; entry 0 empty
    platform::Array<int64_t>& times;           // lengths in milliseconds; entry 0 is 0
    platform::Table<double>& dates;            // (row, 0 added | 1 modified | 2 last played), seconds since 1904
    platform::Array<int32_t>& numbers;         // entry i holds i
    platform::Array<bool>& inLibrary;          // all false
    platform::Array<std::string>& artists;     // "" first, then distinct artists (or composers), sorted
    platform::Array<std::string>& albums;      // distinct albums, sorted
    // File sizes in bytes as the records give them, unrounded; entry 0 is 0. Filled only when
    // given.
    platform::Array<int64_t>* sizes = nullptr;
};

struct TrackReadOptions {
    SongColumns columns;
    // The artist list holds composers instead of artists.
    bool composerFiltered = false;
    // Track records beyond this many are not read (tests lower it to reach the cap).
    int maxRecords = kMaxTrackRecords;
    // Called at every 100th track record with how far into the image it lies and the image's
    // size, in bytes.
    std::function<void(size_t position, size_t size)> progress;
    // Called after every string record and every track record, so that a long load lets other
    // work run (the program passes platform::Yield); none by default. While a large image is read
    // side by side, it is called about every millisecond on the calling thread instead.
    void (*yield)() = nullptr;
    // An image of at least two such stretches is read side by side on threads of the operating
    // system, a stretch each, up to `tasks` of them (0: as many as the machine has cores, at
    // most kMostTasks; 1: one pass on the calling thread). Tests lower the stretch to split
    // small images.
    int tasks = 0;
    size_t bytesPerTask = size_t{2} << 20;
    // A file that the page cache does not hold is read ahead in order (ImageSource::
    // startReadAhead), and read side by side only when its first megabytes came at least at
    // kFastDriveBytesPerSecond. Tests take a file as such a one, whatever the page cache holds,
    // and set the read-ahead's reads smaller.
    bool takeFileAsCold = false;
    size_t readAheadChunkBytes = ImageSource::kReadAheadChunkBytes;
};

// A drive that reads at least this fast (an internal disk, a fast USB 3 drive) is read side by
// side even when its file is not in the page cache: threads that read places of their own cost
// it little. Slower ones (a USB 2.0 iPod: 25 MB/s, and a seek for every read that does not
// continue the one before) are read once, in order.
inline constexpr double kFastDriveBytesPerSecond = 400e6;
// The bytes of the file read before the choice, and how fast they came.
inline constexpr size_t kDriveProbeBytes = size_t{4} << 20;

// The most threads a load reads with: past this, joining the stretches and the memory's own
// speed are what limits.
inline constexpr int kMostTasks = 8;

// The bytes of the image from its first playlist record on that the device-name reader takes.
inline constexpr size_t kDeviceNameBytes = 1024;

struct TrackReadResult {
    int songs = 0;                             // N, the rows 1 ... N filled
    bool capped = false;                       // the image held more than maxRecords track records
    size_t trackTags = 0;                      // the "mhit" tags met (all of them unless capped)
    size_t firstPlaylist = ByteView::npos;     // the first "mhyp" tag
    size_t secondPlaylist = ByteView::npos;    // the next one after it
    std::string deviceNameBytes;               // kDeviceNameBytes of the image from firstPlaylist on
};

// Reads the track records of `image` in one forward pass, noting the playlist tags on the way.
TrackReadResult readTracks(ImageSource& image, SongTables& out, const TrackReadOptions& options);
TrackReadResult readTracks(ByteView image, SongTables& out, const TrackReadOptions& options);

// Where the tags stand that the device search and the tests look for, found in one pass.
struct TagIndex {
    size_t trackTags = 0;                        // how many "mhit" tags the image holds
    size_t firstDataset = ByteView::npos;        // the first "mhsd" tag
    size_t firstPlaylist = ByteView::npos;       // the first "mhyp" tag
    size_t secondPlaylist = ByteView::npos;      // the next one after it
};
TagIndex indexTags(ImageSource& image);
TagIndex indexTags(ByteView image);

// The device's name: the title of the first playlist record in `bytes` (which the callers take
// as the 1,024 bytes of the image that begin at its first "mhyp" tag). The title is the first
// string record after that tag, whatever its type. No playlist record or no string record in it
// gives "".
std::string readDeviceName(ByteView bytes);

// The title of a playlist from its first string record (`fromStringRecord` starts at that
// record's "mhod" tag): the UTF-16 text at offset 40 whose byte length stands at offset 28, read
// within the record's first 512 bytes. A length that passes that window (more than 472 bytes, or
// negative) gives the text that fits, cut at a character boundary.
std::string playlistTitle(ByteView fromStringRecord);

} // namespace device
