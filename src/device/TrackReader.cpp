#include "device/TrackReader.h"

#include "device/CellText.h"
#include "device/ImageSource.h"
#include "device/DistinctNames.h"
#include "device/SongModule.h"
#include "device/Utf16Text.h"
#include "shell/Module1.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/runtime/Yield.h"

#include <algorithm>
#include <cstring>
#include <cassert>
#include <initializer_list>

namespace device {

namespace {

// Offsets in a track record, counted from the first byte of its tag. A piece of the image
// starts just after the tag, so a field at record offset o is at piece offset o - 4.
constexpr size_t kTagSize = 4;
constexpr size_t kSongIdAt = 16 - kTagSize;
constexpr size_t kRatingAt = 31 - kTagSize;
constexpr size_t kModifiedAt = 32 - kTagSize;
constexpr size_t kSizeAt = 36 - kTagSize;
constexpr size_t kLengthAt = 40 - kTagSize;
constexpr size_t kTrackNumberAt = 44 - kTagSize;
constexpr size_t kYearAt = 52 - kTagSize;
constexpr size_t kBitRateAt = 56 - kTagSize;
constexpr size_t kPlayCountAt = 80 - kTagSize;
constexpr size_t kLastPlayedAt = 88 - kTagSize;
constexpr size_t kAddedAt = 104 - kTagSize;

// A track record's fields all lie in its first 255 bytes after the tag.
constexpr size_t kRecordHeadBytes = 256 - kTagSize;

// Offsets in a string record, likewise from its tag.
constexpr size_t kStringTypeAt = 12 - kTagSize;
constexpr size_t kStringLengthAt = 28 - kTagSize;
constexpr size_t kStringTextAt = 40 - kTagSize;

enum StringType : uint8_t {
    kTitle = 1,
    kLocation = 2,
    kAlbum = 3,
    kArtist = 4,
    kGenre = 5,
    kKind = 6,
    kComment = 8,
    kComposer = 12,
};

bool isAsciiBlank(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The title without white space at either end. Most titles have none, and need no new string.
std::string trimmed(std::string text)
{
    if (text.empty())
        return text;
    const auto first = static_cast<unsigned char>(text.front());
    const auto last = static_cast<unsigned char>(text.back());
    if (first < 0x80 && !isAsciiBlank(first) && last < 0x80 && !isAsciiBlank(last))
        return text;
    return platform::Trim(text);
}

const std::string kUnnamedArtist = "Unnamed Artist";
const std::string kUnnamedAlbum = "Unnamed Album";
const std::string kUnnamedComposer = "Unnamed Composer";

class Loader {
public:
    Loader(SongTables& out, const TrackReadOptions& options)
        : m_out(out), m_col(options.columns), m_composerFiltered(options.composerFiltered),
          m_artists(out.artists), m_albums(out.albums)
    {
    }

    // Reads the piece [start, end) of the image into `row`. `strings` points at the first of the
    // index's "mhod" positions not yet used and moves on past those of this piece.
    void readPiece(ImageSource& image, size_t start, size_t end, int row, const size_t*& strings, const size_t* stringsEnd);

private:
    void readNumbers(ByteView piece, int row);
    void readString(ByteView record, int row);
    std::string& cell(int row, int column) { return m_out.songs(row, column); }

    SongTables& m_out;
    const SongColumns& m_col;
    bool m_composerFiltered;
    DistinctNames m_artists;
    DistinctNames m_albums;
    DateTextCache m_dates;
    bool m_hasArtist = false;
    bool m_hasAlbum = false;
    bool m_hasComposer = false;
};

void Loader::readPiece(ImageSource& image, size_t start, size_t end, int row, const size_t*& strings, const size_t* stringsEnd)
{
    // Only the bytes up to offset 255 of the record hold fields that are read.
    readNumbers(image.bytes(start, std::min<size_t>(end - start, kRecordHeadBytes)), row);
    m_hasArtist = m_hasAlbum = m_hasComposer = false;

    // The string records are the stretches after each "mhod" tag, up to the next one or to the
    // end of the piece; of each, only what the longest text needs is read.
    while (strings != stringsEnd && *strings < start)
        ++strings;
    while (strings != stringsEnd && *strings < end && kTagSize <= end - *strings) {
        const size_t fieldStart = *strings + kTagSize;
        ++strings;
        const size_t fieldEnd = strings != stringsEnd && *strings < end ? *strings : end;
        readString(image.bytes(fieldStart, std::min(fieldEnd - fieldStart, kStringTextAt + kMaxStringBytes)), row);
        platform::Yield();
    }

    // The defaults stand where the track has no string of that type (an empty string is a string
    // and replaces its default). Written last rather than first, so that a default that a string
    // replaces is never built.
    if (!m_hasAlbum)
        cell(row, m_col.album) = kUnnamedAlbum;
    if (!m_hasArtist)
        cell(row, m_col.artist) = kUnnamedArtist;
    if (!m_hasComposer)
        cell(row, m_col.composer) = kUnnamedComposer;
}

void Loader::readNumbers(ByteView piece, int row)
{
    // The size is read unsigned: a video file of more than 2 GiB is a real file size, not a
    // negative one.
    const uint32_t size = piece.u32(kSizeAt);
    const int32_t length = piece.i32(kLengthAt);
    const int32_t year = piece.i32(kYearAt);
    const int32_t playCount = piece.i32(kPlayCountAt);
    const uint32_t added = piece.u32(kAddedAt);
    const uint32_t modified = piece.u32(kModifiedAt);
    const uint32_t lastPlayed = piece.u32(kLastPlayedAt);

    cell(row, m_col.num) = std::to_string(row);
    cell(row, m_col.bitRate) = std::to_string(piece.i32(kBitRateAt));
    cell(row, m_col.size) = sizeText(size);
    cell(row, m_col.track) = paddedDecimal(piece.i32(kTrackNumberAt), 2);
    cell(row, m_col.time) = timeText(length);
    cell(row, m_col.songID) = std::to_string(piece.i32(kSongIdAt));
    m_out.times(row) = length;
    cell(row, m_col.rating) = ratingText(piece.u8(kRatingAt));
    if (year != 0)
        cell(row, m_col.year) = std::to_string(year);
    if (playCount != 0)
        cell(row, m_col.playCount) = std::to_string(playCount);

    m_out.dates(row, 0) = added;
    m_out.dates(row, 1) = modified;
    m_out.dates(row, 2) = lastPlayed;
    cell(row, m_col.added) = m_dates.text(added);
    cell(row, m_col.modified) = m_dates.text(modified);
    if (lastPlayed != 0)
        cell(row, m_col.lastPlayed) = m_dates.text(lastPlayed);
}

void Loader::readString(ByteView record, int row)
{
    const uint8_t type = record.u8(kStringTypeAt);
    switch (type) {
    case kTitle: case kLocation: case kAlbum: case kArtist: case kGenre: case kKind: case kComment: case kComposer:
        break;
    default:
        return;
    }
    // Only the lower half of the 32-bit length field is read. Read unsigned, a text of 32,768
    // bytes or more still gives its first 6,000 bytes; and the text never reaches past the end
    // of its record, whatever length the record claims.
    const size_t claimed = std::min<size_t>(record.u16(kStringLengthAt), kMaxStringBytes);
    std::string text = utf16Text(record.sub(kStringTextAt, claimed));

    switch (type) {
    case kTitle:
        text = trimmed(std::move(text));
        m_out.names(row) = text;
        cell(row, m_col.song) = std::move(text);
        break;
    case kLocation:
        cell(row, m_col.location) = std::move(text);
        break;
    case kAlbum:
        m_hasAlbum = true;
        m_albums.add(text);
        cell(row, m_col.album) = std::move(text);
        break;
    case kArtist:
        m_hasArtist = true;
        if (!m_composerFiltered)
            m_artists.add(text);
        cell(row, m_col.artist) = std::move(text);
        break;
    case kGenre:
        cell(row, m_col.genre) = std::move(text);
        break;
    case kKind:
        cell(row, m_col.type) = std::move(text);
        break;
    case kComment:
        cell(row, m_col.comments) = std::move(text);
        break;
    case kComposer:
        m_hasComposer = true;
        if (m_composerFiltered)
            m_artists.add(text);
        cell(row, m_col.composer) = std::move(text);
        break;
    default:
        break;
    }
}

} // namespace

SongColumns SongColumns::fromModules()
{
    SongColumns c;
    c.num = Module1::numCol;
    c.song = Module1::songCol;
    c.artist = Module1::artCol;
    c.album = Module1::albCol;
    c.genre = Module1::genCol;
    c.type = Module1::typeCol;
    c.location = Module1::fldCol;
    c.composer = Module1::compCol;
    c.comments = Module1::commCol;
    c.size = Module1::sizCol;
    c.time = Module1::timCol;
    c.bitRate = Module1::brateCol;
    c.track = Module1::trackNumCol;
    c.year = Module1::yearCol;
    c.rating = Module1::ratingsCol;
    c.added = SongModule::addedCol;
    c.modified = SongModule::modCol;
    c.lastPlayed = SongModule::lastPlayedCol;
    c.playCount = SongModule::playCountCol;
    c.songID = Module1::songIDcol;
    return c;
}

int SongColumns::last() const
{
    return std::max({num, song, artist, album, genre, type, location, composer, comments, size, time, bitRate,
                     track, year, rating, added, modified, lastPlayed, playCount, songID});
}

TagIndex indexTags(ImageSource& image, int maxRecords)
{
    // One pass through the image, a window at a time: every "m" is looked at once, and a tag
    // found is stepped over whole, so tags never overlap (none of them can overlap itself or
    // another). A tag may straddle two windows: the last three bytes of a window are looked at
    // again at the start of the next.
    TagIndex index;
    const size_t cap = static_cast<size_t>(std::clamp(maxRecords, 0, kMaxTrackRecords));
    // The string records noted since the first dataset header after the latest track; they are
    // dropped again when no further track comes, as they then belong to no track.
    size_t stringsBeforeDataset = 0;
    bool datasetSinceTrack = false;
    size_t pos = 0;   // the first position not looked at yet
    while (pos < image.size() && 4 <= image.size() - pos) {
        const ByteView window = image.bytes(pos, image.windowBytes());
        if (window.size() < 4)
            break;
        const char* data = window.data();
        const size_t last = window.size() - 4;   // the last start of a whole tag in the window
        size_t at = 0;
        while (at <= last) {
            const void* hit = std::memchr(data + at, 'm', last + 1 - at);
            if (!hit) {
                at = last + 1;
                break;
            }
            at = static_cast<size_t>(static_cast<const char*>(hit) - data);
            const size_t where = pos + at;
            const char c1 = data[at + 1], c2 = data[at + 2], c3 = data[at + 3];
            bool tag = c1 == 'h';
            if (tag && c2 == 'o' && c3 == 'd') {
                if (index.trackTags <= cap)
                    index.strings.push_back(where);
            } else if (tag && c2 == 'i' && c3 == 't') {
                if (index.trackTags <= cap)
                    index.tracks.push_back(where);
                ++index.trackTags;
                datasetSinceTrack = false;
            } else if (tag && c2 == 's' && c3 == 'd') {
                if (index.firstDataset == ByteView::npos)
                    index.firstDataset = where;
                if (!datasetSinceTrack && index.trackTags > 0) {
                    datasetSinceTrack = true;
                    stringsBeforeDataset = index.strings.size();
                    index.lastTrackEnd = where;
                }
            } else if (tag && c2 == 'y' && c3 == 'p') {
                if (index.firstPlaylist == ByteView::npos)
                    index.firstPlaylist = where;
                else if (index.secondPlaylist == ByteView::npos)
                    index.secondPlaylist = where;
            } else {
                tag = false;
            }
            at += tag ? 4 : 1;
        }
        pos += at;
    }
    if (datasetSinceTrack) {
        // Past the dataset header that follows the last track nothing belongs to a track.
        index.strings.resize(stringsBeforeDataset);
    } else {
        index.lastTrackEnd = image.size();
    }
    if (index.trackTags == 0) {
        // Without tracks, the bytes up to the first dataset header are read like a track.
        index.lastTrackEnd = index.firstDataset != ByteView::npos ? index.firstDataset : image.size();
    }
    return index;
}

TagIndex indexTags(ByteView image, int maxRecords)
{
    ImageSource source(image);
    return indexTags(source, maxRecords);
}

TrackReadResult readTracks(ByteView image, SongTables& out, const TrackReadOptions& options)
{
    ImageSource source(image);
    return readTracks(source, indexTags(source, options.maxRecords), out, options);
}

TrackReadResult readTracks(ByteView image, const TagIndex& tags, SongTables& out, const TrackReadOptions& options)
{
    ImageSource source(image);
    return readTracks(source, tags, out, options);
}

TrackReadResult readTracks(ImageSource& image, const TagIndex& tags, SongTables& out, const TrackReadOptions& options)
{
    TrackReadResult result;
    const int cap = std::clamp(options.maxRecords, 0, kMaxTrackRecords);
    result.capped = tags.trackTags > static_cast<size_t>(cap);
    const int records = result.capped ? cap : static_cast<int>(tags.trackTags);
    const int pieces = records + 1;
    assert(tags.tracks.size() >= static_cast<size_t>(records) && "the index comes from the same image and cap");

    // Sized once for every record, instead of growing per song.
    out.artists = platform::Array<std::string>(0);
    out.albums = {};
    out.songs = {};
    out.songs.Redim(records, options.columns.last());
    out.dates = {};
    out.dates.Redim(records, 2);
    out.times = {};
    out.times.Redim(records);
    out.names = {};
    out.names.Redim(records);

    Loader loader(out, options);
    const size_t* strings = tags.strings.data();
    const size_t* stringsEnd = strings + tags.strings.size();
    size_t pos = 0;
    for (int k = 1; k <= pieces; ++k) {
        if (k % 100 == 0 && options.progress)
            options.progress(k, pieces);
        // A track runs to the next track's tag; the last one to the dataset header that follows
        // the track list, or to the end of the image when there is none. Records beyond the cap
        // are left out, so the last one read then ends at the next track's tag too.
        const size_t end = k < pieces || result.capped ? tags.tracks[static_cast<size_t>(k - 1)] : tags.lastTrackEnd;
        loader.readPiece(image, pos, std::max(end, pos), k - 1, strings, stringsEnd);
        pos = end + kTagSize;
        platform::Yield();
    }

    result.songs = records;
    out.numbers = platform::Array<int32_t>(records);
    for (int i = 0; i <= records; ++i)
        out.numbers(i) = i;
    out.inLibrary = platform::Array<bool>(records);
    out.names(0) = std::string();
    out.times(0) = 0;

    addDistinctName(out.albums, kUnnamedAlbum);
    addDistinctName(out.artists, options.composerFiltered ? kUnnamedComposer : kUnnamedArtist);
    out.artists.Sort(platform::textLess);
    out.albums.Sort(platform::textLess);
    return result;
}

std::string readDeviceName(ByteView bytes)
{
    // The first playlist record, without its tag, up to the next playlist record.
    const size_t first = bytes.find(kPlaylistTag, 0);
    if (first == ByteView::npos)
        return {};
    const size_t next = bytes.find(kPlaylistTag, first + kTagSize);
    const ByteView record = bytes.sub(first + kTagSize, next == ByteView::npos ? ByteView::npos : next - first - kTagSize);

    // Its first string record, tag included, of which only the first 512 bytes are looked at.
    const size_t title = record.find(kStringTag, 0);
    if (title == ByteView::npos)
        return {};
    constexpr size_t kWindow = 512;
    constexpr size_t kTextAt = 40;
    const ByteView window = record.sub(title, kWindow);
    const int32_t length = window.i32(28);
    if (length < 0 || static_cast<size_t>(length) > kWindow - kTextAt)
        throw platform::OutOfBoundsException("device name of " + std::to_string(length) + " bytes does not fit in " +
                                             std::to_string(kWindow - kTextAt));
    const ByteView text = window.sub(kTextAt, static_cast<size_t>(length));
    return utf16Text(text);
}

} // namespace device
