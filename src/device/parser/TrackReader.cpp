#include "device/TrackReader.h"

#include "device/CellText.h"
#include "device/ImageSource.h"
#include "device/DistinctNames.h"
#include "device/TagScanner.h"
#include "device/Utf16Text.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Parallel.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <cassert>
#include <initializer_list>
#include <memory>
#include <optional>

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

// Of a track record only the 255 bytes that follow its tag are looked at for its fields.
constexpr size_t kRecordHeadBytes = 255;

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

// The tags of the track pass: track, string, dataset and playlist records.
constexpr TagSet kTrackPassTags{kTrackTag, kStringTag, kDatasetTag, kPlaylistTag};
// And those of a pass that also keeps the playlist records for their reader: playlist list
// headers too, where that reader stops.
constexpr TagSet kKeepingPassTags{kTrackTag, kStringTag, kDatasetTag, kPlaylistTag, kPlaylistListTag};

bool isAsciiBlank(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

const std::string kUnnamedArtist = "Unnamed Artist";
const std::string kUnnamedAlbum = "Unnamed Album";
const std::string kUnnamedComposer = "Unnamed Composer";

// Writes the cells of one track record into a row block: its numbers from the record's first
// bytes, its strings one string record at a time, and at its end the defaults of the name
// cells that no string record filled; then the block joins the song table as one row.
class Loader {
public:
    // The song in row r goes to row r of the arrays of `out`, and to row r - firstRow of its song
    // table (a stretch of the image read on a thread of its own fills a song table of its own).
    Loader(SongTables& out, const TrackReadOptions& options, int firstRow)
        : m_out(out), m_col(options.columns), m_composerFiltered(options.composerFiltered),
          m_cells(options.columns.last() + 1), m_artists(out.artists), m_albums(out.albums), m_firstRow(firstRow)
    {
    }

    void beginTrack()
    {
        m_hasArtist = m_hasAlbum = m_hasComposer = false;
        m_cells.clear();
    }
    // `head`: the bytes after the record's tag, up to 255 of them and no further than the record.
    void readNumbers(ByteView head, int row);
    // `record`: a string record after its tag, no further than the record and the longest text.
    void readString(ByteView record, int row);
    void endTrack(int row);

    DistinctNames& artists() { return m_artists; }
    DistinctNames& albums() { return m_albums; }

private:
    void setDecimal(int column, int64_t value)
    {
        char digits[24];
        const auto done = std::to_chars(digits, digits + sizeof digits, value);
        m_cells.set(column, std::string_view(digits, static_cast<size_t>(done.ptr - digits)));
    }
    void setDate(int column, uint32_t seconds)
    {
        const size_t from = m_cells.mark();
        m_cells.append(m_dates.dateOf(seconds));
        m_cells.append("  ");
        m_cells.append(m_dates.timeOf(seconds));
        m_cells.setSpan(column, from, m_cells.mark());
    }

    SongTables& m_out;
    const SongColumns& m_col;
    bool m_composerFiltered;
    platform::TextTable::RowBuilder m_cells;
    DistinctNames m_artists;
    DistinctNames m_albums;
    DateTextCache m_dates;
    const int m_firstRow;
    bool m_hasArtist = false;
    bool m_hasAlbum = false;
    bool m_hasComposer = false;
};

void Loader::endTrack(int row)
{
    // The defaults stand where the track has no string of that type (an empty string is a string
    // and replaces its default).
    if (!m_hasAlbum)
        m_cells.set(m_col.album, kUnnamedAlbum);
    if (!m_hasArtist)
        m_cells.set(m_col.artist, kUnnamedArtist);
    if (!m_hasComposer)
        m_cells.set(m_col.composer, kUnnamedComposer);
    if (m_out.songs.rowCount() != row - m_firstRow)
        throw platform::OutOfBoundsException("song row " + std::to_string(row) + " out of order");
    m_out.songs.appendRow(m_cells);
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

    setDecimal(m_col.num, row);
    setDecimal(m_col.bitRate, piece.i32(kBitRateAt));
    m_cells.set(m_col.size, sizeText(size));
    m_cells.set(m_col.track, paddedDecimal(piece.i32(kTrackNumberAt), 2));
    m_cells.set(m_col.time, timeText(length));
    setDecimal(m_col.songID, piece.i32(kSongIdAt));
    m_out.times(row) = length;
    if (m_out.sizes)
        (*m_out.sizes)(row) = size;
    m_cells.set(m_col.rating, ratingText(piece.u8(kRatingAt)));
    if (year != 0)
        setDecimal(m_col.year, year);
    if (playCount != 0)
        setDecimal(m_col.playCount, playCount);

    m_out.dates(row, 0) = added;
    m_out.dates(row, 1) = modified;
    m_out.dates(row, 2) = lastPlayed;
    setDate(m_col.added, added);
    setDate(m_col.modified, modified);
    if (lastPlayed != 0)
        setDate(m_col.lastPlayed, lastPlayed);
}

void Loader::readString(ByteView record, int row)
{
    const uint8_t type = record.u8(kStringTypeAt);
    int column;
    switch (type) {
    case kTitle: column = m_col.song; break;
    case kLocation: column = m_col.location; break;
    case kAlbum: column = m_col.album; break;
    case kArtist: column = m_col.artist; break;
    case kGenre: column = m_col.genre; break;
    case kKind: column = m_col.type; break;
    case kComment: column = m_col.comments; break;
    case kComposer: column = m_col.composer; break;
    default:
        return;
    }
    // Only the lower half of the 32-bit length field is read. Read unsigned, a text of 32,768
    // bytes or more still gives its first 6,000 bytes; and the text never reaches past the end
    // of its record, whatever length the record claims.
    const size_t claimed = std::min<size_t>(record.u16(kStringLengthAt), kMaxStringBytes);
    // Converted straight into the row's buffer.
    const ByteView utf16 = record.sub(kStringTextAt, claimed);
    size_t from = m_cells.mark();
    m_cells.advance(writeUtf16Text(utf16, m_cells.room(maxUtf8Bytes(utf16.size()))));
    size_t to = m_cells.mark();

    if (type == kTitle && from < to) {
        // Without white space at either end. Most titles have none; ASCII blanks are cut in
        // place, and only a title that starts or ends outside ASCII asks the platform.
        const std::string_view title = m_cells.text(from, to);
        size_t first = 0;
        size_t end = title.size();
        while (first < end && isAsciiBlank(static_cast<unsigned char>(title[first])))
            ++first;
        while (end > first && isAsciiBlank(static_cast<unsigned char>(title[end - 1])))
            --end;
        if (first < end && (static_cast<unsigned char>(title[first]) >= 0x80 ||
                            static_cast<unsigned char>(title[end - 1]) >= 0x80)) {
            const std::string trimmed = platform::Trim(std::string(title.substr(first, end - first)));
            from = m_cells.mark();
            m_cells.append(trimmed);
            to = m_cells.mark();
        } else {
            to = from + end;
            from += first;
        }
    }
    m_cells.setSpan(column, from, to);
    const std::string_view text = m_cells.cell(column);

    switch (type) {
    case kTitle:
        m_out.names(row) = std::string(text);
        break;
    case kAlbum:
        m_hasAlbum = true;
        m_albums.add(text);
        break;
    case kArtist:
        m_hasArtist = true;
        if (!m_composerFiltered)
            m_artists.add(text);
        break;
    case kComposer:
        m_hasComposer = true;
        if (m_composerFiltered)
            m_artists.add(text);
        break;
    default:
        break;
    }
}

} // namespace

int SongColumns::last() const
{
    return std::max({num, song, artist, album, genre, type, location, composer, comments, size, time, bitRate,
                     track, year, rating, added, modified, lastPlayed, playCount, songID});
}

TagIndex indexTags(ImageSource& image)
{
    TagIndex index;
    TagScanner scanner(image, 0, image.size(), kTrackPassTags);
    TagScanner::Hit hit;
    while (scanner.next(hit)) {
        if (hit.kind == 'i') {
            ++index.trackTags;
        } else if (hit.kind == 's') {
            if (index.firstDataset == ByteView::npos)
                index.firstDataset = hit.at;
        } else if (hit.kind == 'y') {
            if (index.firstPlaylist == ByteView::npos)
                index.firstPlaylist = hit.at;
            else if (index.secondPlaylist == ByteView::npos)
                index.secondPlaylist = hit.at;
        }
    }
    return index;
}

TagIndex indexTags(ByteView image)
{
    ImageSource source(image);
    return indexTags(source);
}

namespace {

// Where one pass reads: from `begin` (0, where the bytes before the first track record are read
// like one into row 0, or a "mhit" tag) up to `end`. A pass that is not the last ends its last
// record at the "mhit" tag at `end`, where the next pass begins; the last pass reads on to the
// end of the image. A whole image is one pass.
struct Stretch {
    size_t begin = 0;
    size_t end = 0;
    int firstRow = 0;
    bool last = true;
    // The last "mhit" tag of the image, when known: past it, once the last record has met its
    // "mhsd" tag, nothing the pass reads can change its rows, and it stops.
    size_t lastTrackTag = ByteView::npos;
    // The arrays grow with the rows; read side by side they are sized before and must not.
    bool growArrays = true;
};

// The forward pass that reads the track records while it finds the tags.
//
// A track record runs from just after its "mhit" tag to the next "mhit" tag. Its string records
// are the stretches after its "mhod" tags; a stretch is read when the next tag ends it, or once
// the pass is past the longest text it can hold (the window still has those bytes then). The
// record open when the pass meets a "mhsd" tag ends there unless another "mhit" tag follows
// later: the string records after the "mhsd" are passed over, and looked for again only in
// that case. Playlist tags are noted on the way.
//
// The pass writes into `out` from row stretch.firstRow on, into tables that the caller has
// emptied (prepareTables).
class TrackPass {
public:
    TrackPass(ImageSource& image, SongTables& out, const TrackReadOptions& options, const Stretch& stretch)
        : m_image(image), m_out(out), m_options(options), m_stretch(stretch),
          m_cap(std::clamp(options.maxRecords, 0, kMaxTrackRecords)), m_loader(out, options, stretch.firstRow),
          m_nextRow(stretch.firstRow)
    {
    }

    TrackReadResult run();

    DistinctNames& artists() { return m_loader.artists(); }
    DistinctNames& albums() { return m_loader.albums(); }
    // How many track records the pass has closed so far (for progress from another thread).
    const std::atomic<int>& recordsRead() const { return m_recordsRead; }

private:
    static constexpr size_t npos = ByteView::npos;
    static constexpr size_t kLongestString = kStringTextAt + kMaxStringBytes;

    // False once the pass has reached its end.
    bool onTag(size_t where, char c2);
    void openTrack(size_t start);
    void closeTrack(size_t end);
    void readPendingString(size_t end);
    void rescanForStrings(size_t from, size_t to);
    void growTables(int row);
    void yield() const
    {
        if (m_options.yield)
            m_options.yield();
    }

    ImageSource& m_image;
    SongTables& m_out;
    const TrackReadOptions& m_options;
    const Stretch m_stretch;
    const int m_cap;
    Loader m_loader;
    TrackReadResult m_result;

    int m_row = -1;                 // the row of the open track record; -1 when none is open
    int m_nextRow;
    size_t m_start = 0;             // where the open record's bytes begin
    std::string m_head;             // its first bytes, for its numbers
    size_t m_pending = npos;        // its last "mhod" tag whose stretch is not read yet
    size_t m_dataset = npos;        // the first "mhsd" tag since it began
    bool m_listHeaderAfterSecond = false; // a "mhlp" tag since the second playlist
    bool m_tailEnded = false;
    size_t m_lastProgress = 0;
    std::atomic<int> m_recordsRead{0};
};

// Empties the tables of `out` and sizes them for about `rows` rows.
void prepareTables(SongTables& out, const TrackReadOptions& options, size_t rows)
{
    const int columns = options.columns.last();
    out.artists = platform::Array<std::string>(0);
    out.albums = {};
    out.songs = platform::TextTable();
    out.songs.Redim(-1, columns);
    out.songs.reserveRows(static_cast<int>(rows));
    out.dates = {};
    out.dates.Redim(-1, 2);
    out.dates.reserveRows(static_cast<int>(rows));
    out.times = {};
    out.times.reserve(static_cast<int>(rows));
    if (out.sizes) {
        *out.sizes = {};
        out.sizes->reserve(static_cast<int>(rows));
    }
    out.names = {};
    out.names.reserve(static_cast<int>(rows));
}

// What every load ends with, once rows 0 ... records are read: the companion arrays.
void finishArrays(SongTables& out, int records)
{
    out.numbers = platform::Array<int32_t>(records);
    for (int i = 0; i <= records; ++i)
        out.numbers(i) = i;
    out.inLibrary = platform::Array<bool>(records);
    out.names(0) = std::string();
    out.times(0) = 0;
    if (out.sizes)
        (*out.sizes)(0) = 0;
}

// And the name lists: the default names where no track gave them, then the lists sorted.
void finishNames(const TrackReadOptions& options, DistinctNames& artists, DistinctNames& albums)
{
    albums.add(kUnnamedAlbum);
    artists.add(options.composerFiltered ? kUnnamedComposer : kUnnamedArtist);
    artists.sortList();
    albums.sortList();
}

TrackReadResult TrackPass::run()
{
    // As many names as records at most, with text of a thirty-second of the stretch (a large
    // collection of long album names, each of its own, holds about a fortieth): the name
    // indexes then fill without growing.
    const size_t bytes = m_stretch.end - m_stretch.begin;
    for (DistinctNames* names : {&m_loader.artists(), &m_loader.albums()})
        names->reserve(std::min<size_t>(bytes / 512 + 64, static_cast<size_t>(m_cap) + 1), bytes / 32);

    size_t from = m_stretch.begin;
    if (m_stretch.begin == 0) {
        // The bytes before the first track record are read like one, into row 0.
        openTrack(0);
    } else {
        // A "mhit" tag.
        ++m_result.trackTags;
        openTrack(m_stretch.begin + kTagSize);
        from += kTagSize;
    }

    const size_t size = m_image.size();
    // A pass that is not the last also meets the tag at its end, which closes its last record.
    const size_t to = m_stretch.last ? size : std::min(size, m_stretch.end + kTagSize);
    // Only a pass that reads the whole image meets the playlists their reader wants.
    TagScanner scanner(m_image, from, to, m_stretch.begin == 0 && m_stretch.last ? kKeepingPassTags : kTrackPassTags);
    TagScanner::Hit hit;
    bool open = true;
    while (open && scanner.next(hit)) {
        // A string record's stretch is read once nothing can end it before its longest text
        // does; its bytes are still in the window then.
        if (m_row >= 0 && m_dataset == npos && m_pending != npos && m_pending + kTagSize + kLongestString <= hit.at)
            readPendingString(m_pending + kTagSize + kLongestString);
        if (hit.kind != 0)
            open = onTag(hit.at, hit.kind);
        if (m_dataset != npos && m_stretch.lastTrackTag != npos && hit.at > m_stretch.lastTrackTag)
            break;
        // Past a record's end (among the playlists, half of a large file) nothing else yields.
        if (m_dataset != npos || hit.kind == 0)
            yield();
    }

    if (m_row >= 0)
        closeTrack(m_dataset != npos ? m_dataset : size);
    m_result.songs = m_nextRow - 1;
    return m_result;
}

bool TrackPass::onTag(size_t where, char c2)
{
    if (c2 == 'o') {
        // "mhod": the stretch of the string record before it ends here.
        if (m_row >= 0 && m_dataset == npos) {
            readPendingString(where);
            m_pending = where;
        }
    } else if (c2 == 'i') {
        // "mhit": the open record ends here, and the next one begins unless the cap is reached
        // or the next pass begins here.
        const bool stretchEnds = !m_stretch.last && where >= m_stretch.end;
        if (!stretchEnds)
            ++m_result.trackTags;
        if (m_row >= 0) {
            if (m_dataset != npos)
                rescanForStrings(m_dataset, where);
            closeTrack(where);
            if (stretchEnds)
                return false;
            if (m_result.trackTags <= static_cast<size_t>(m_cap))
                openTrack(where + kTagSize);
            else
                m_result.capped = true;
        }
    } else if (c2 == 's') {
        // "mhsd": the end of the open record, unless a track record follows after all.
        if (m_row >= 0 && m_dataset == npos)
            m_dataset = where;
    } else if (c2 == 'l') {
        // "mhlp": the playlist reader ends at the next playlist record.
        if (m_result.secondPlaylist != npos)
            m_listHeaderAfterSecond = true;
    } else {
        // "mhyp"
        if (m_listHeaderAfterSecond && !m_tailEnded) {
            m_image.endTail(where);
            m_tailEnded = true;
        }
        if (m_result.firstPlaylist == npos) {
            m_result.firstPlaylist = where;
            m_result.deviceNameBytes = m_image.bytes(where, kDeviceNameBytes).str();
        } else if (m_result.secondPlaylist == npos) {
            m_result.secondPlaylist = where;
            // The playlist reader comes after this one and reads from here to the end.
            m_image.keepTail(where, m_options.takeFileAsCold);
        }
    }

    if (m_options.progress && m_result.trackTags % 100 == 0 && c2 == 'i' && where != m_lastProgress) {
        m_lastProgress = where;
        m_options.progress(where, m_image.size());
    }
    return true;
}

void TrackPass::growTables(int row)
{
    if (row <= m_out.times.Ubound())
        return;
    if (!m_stretch.growArrays)
        throw platform::OutOfBoundsException("song row " + std::to_string(row) + " past the rows counted");
    m_out.dates.Redim(row, 2);
    m_out.times.Redim(row);
    m_out.names.Redim(row);
    if (m_out.sizes)
        m_out.sizes->Redim(row);
}

void TrackPass::openTrack(size_t start)
{
    m_row = m_nextRow++;
    growTables(m_row);
    m_start = start;
    const ByteView head = m_image.bytes(start, kRecordHeadBytes);
    m_head.assign(head.data(), head.size());
    m_pending = npos;
    m_dataset = npos;
    m_loader.beginTrack();
}

void TrackPass::closeTrack(size_t end)
{
    readPendingString(end);
    // Bytes past the record's end count as 0 in its fields.
    m_head.resize(std::min(m_head.size(), end - std::min(end, m_start)));
    m_loader.readNumbers(ByteView(m_head), m_row);
    m_loader.endTrack(m_row);
    m_row = -1;
    m_recordsRead.fetch_add(1, std::memory_order_relaxed);
    yield();
}

void TrackPass::readPendingString(size_t end)
{
    if (m_pending == npos)
        return;
    const size_t fieldStart = m_pending + kTagSize;
    m_pending = npos;
    const size_t length = end > fieldStart ? std::min(end - fieldStart, kLongestString) : 0;
    m_loader.readString(m_image.bytes(fieldStart, length), m_row);
    yield();
}

// Only for a record that a "mhsd" tag did not end after all: its string records between that
// tag and the next track record's tag.
void TrackPass::rescanForStrings(size_t from, size_t to)
{
    m_dataset = npos;
    TagScanner scanner(m_image, from, to, kTrackPassTags);
    TagScanner::Hit hit;
    while (scanner.next(hit)) {
        if (hit.kind != 'o')
            continue;
        readPendingString(hit.at);
        m_pending = hit.at;
    }
}

TrackReadResult readInOnePass(ImageSource& image, SongTables& out, const TrackReadOptions& options)
{
    const int cap = std::clamp(options.maxRecords, 0, kMaxTrackRecords);
    // Sized for as many records as the file could hold at 512 bytes each; room that is not used
    // is never touched, so it costs no memory. A denser file grows the tables as it goes.
    prepareTables(out, options, std::min<size_t>(image.size() / 512 + 64, static_cast<size_t>(cap) + 1));
    TrackPass pass(image, out, options, Stretch{0, image.size(), 0, true});
    const TrackReadResult result = pass.run();
    finishArrays(out, result.songs);
    finishNames(options, pass.artists(), pass.albums());
    return result;
}

// ---- Reading side by side ----
//
// A large image is read in stretches on threads of their own, each into a song table and name
// lists of its own, which then join in order: row for row, cell for cell and name for name the
// result is the one pass's. Records are found by their tags, and no two tags can overlap, so a
// scan that starts anywhere finds the same tags as one from the start; a stretch begins at a
// "mhit" tag and its rows are numbered from the "mhit" tags before it, counted first, side by
// side too. Each stretch sorts its own name lists; merged in stretch order, a name that several
// hold keeps the spelling met first, as in one pass.
//
// The threads read only their own windows of the image and write only their own rows of arrays
// that the caller cannot reach yet, so nothing of the program changes under them while the
// caller's loop runs; the tables replace the caller's once every thread has ended. A read that
// fails, more track records than the cap allows, or an image without any, sends the image back
// to the one pass, which handles those cases.

constexpr TagSet kCountedTags{kTrackTag, kPlaylistTag};

// What a scan for track tags finds in one part of the image.
struct Part {
    size_t count = 0;                          // "mhit" tags that begin in it
    size_t first = ByteView::npos;             // the first and the last of them
    size_t last = ByteView::npos;
    size_t playlists[2] = {ByteView::npos, ByteView::npos}; // its first two "mhyp" tags
    bool readError = false;
};

// The parts that each thread scans, so that the stretches can be cut where the tracks are (the
// playlists take up the back half of a large image).
constexpr int kPartsPerTask = 4;

std::vector<Part> scanParts(ImageSource& image, int tasks, void (*yield)())
{
    const size_t size = image.size();
    const size_t count = static_cast<size_t>(tasks * kPartsPerTask);
    std::vector<Part> parts(count);
    platform::runInParallel(tasks, [&](int task) {
        ImageSource source = image.twin();
        for (size_t k = static_cast<size_t>(task) * kPartsPerTask; k < static_cast<size_t>(task + 1) * kPartsPerTask; ++k) {
            const size_t from = size / count * k;
            const size_t to = k + 1 == count ? size : size / count * (k + 1);
            // The tags that begin before `to`, the last of them reaching at most three bytes past it.
            TagScanner scanner(source, from, std::min(size, to + kTagSize - 1), kCountedTags);
            TagScanner::Hit hit;
            Part& part = parts[k];
            size_t playlists = 0;
            while (scanner.next(hit)) {
                if (hit.kind == 'i') {
                    if (part.first == ByteView::npos)
                        part.first = hit.at;
                    part.last = hit.at;
                    ++part.count;
                } else if (hit.kind == 'y' && playlists < 2) {
                    part.playlists[playlists++] = hit.at;
                }
            }
            part.readError = source.readError();
        }
    }, yield);
    return parts;
}

// The rows of one stretch: its song table and its names; the other arrays are shared, each
// stretch writing only its own rows.
struct StretchTables {
    platform::TextTable songs;
    platform::Array<std::string> artists;
    platform::Array<std::string> albums;
    std::unique_ptr<TrackPass> pass;
    bool readError = false;
};

// Merges name lists that are each sorted by key and hold each key once into `into`, in key
// order; a key that several lists hold takes the spelling of the earliest list.
void mergeSortedNames(std::vector<StretchTables>& tables, platform::Array<std::string> StretchTables::*list,
                      DistinctNames& (TrackPass::*names)(), platform::Array<std::string>& into)
{
    const size_t lists = tables.size();
    std::vector<int> next(lists, 0);
    size_t total = 0;
    for (StretchTables& t : tables)
        total += static_cast<size_t>((t.*list).Ubound() + 1);
    into = {};
    into.reserve(static_cast<int>(total));
    for (;;) {
        int best = -1;
        std::string_view bestKey;
        for (size_t k = 0; k < lists; ++k) {
            StretchTables& t = tables[k];
            if (next[k] > (t.*list).Ubound())
                continue;
            const std::string_view key = ((*t.pass).*names)().keyOf(next[k]);
            // Strictly less: on equal keys the earlier list wins.
            if (best < 0 || key < bestKey) {
                best = static_cast<int>(k);
                bestKey = key;
            }
        }
        if (best < 0)
            break;
        into.Append(std::move((tables[static_cast<size_t>(best)].*list)(next[static_cast<size_t>(best)])));
        // The same key in the later lists is passed over.
        for (size_t k = 0; k < lists; ++k) {
            StretchTables& t = tables[k];
            if (static_cast<int>(k) != best && next[k] <= (t.*list).Ubound() &&
                ((*t.pass).*names)().keyOf(next[k]) == bestKey)
                ++next[k];
        }
        ++next[static_cast<size_t>(best)];
    }
}

// Adds up what the scans of the parts found: the track tags, the last of them, and the image's
// first two playlist tags into `result`. False when a scan met a read error.
bool sumParts(const std::vector<Part>& parts, size_t& total, size_t& lastTrackTag, TrackReadResult& result)
{
    for (const Part& part : parts) {
        if (part.readError)
            return false;
        total += part.count;
        if (part.count > 0)
            lastTrackTag = part.last;
        for (const size_t at : part.playlists) {
            if (at == ByteView::npos)
                continue;
            if (result.firstPlaylist == ByteView::npos)
                result.firstPlaylist = at;
            else if (result.secondPlaylist == ByteView::npos)
                result.secondPlaylist = at;
        }
    }
    return true;
}

// The stretches, of about as many tracks each: the first from the image's start, each later one
// from the first "mhit" tag of a part.
std::vector<Stretch> cutStretches(const std::vector<Part>& parts, size_t total, size_t lastTrackTag, size_t size,
                                  int tasks)
{
    std::vector<Stretch> stretches{Stretch{0, size, 0, true, lastTrackTag, false}};
    const size_t perStretch = (total + static_cast<size_t>(tasks) - 1) / static_cast<size_t>(tasks);
    size_t rowsBefore = 0; // track records before the current part
    size_t stretchRows = 0;
    for (const Part& part : parts) {
        if (part.count > 0 && stretchRows >= perStretch) {
            stretches.back().end = part.first;
            stretches.back().last = false;
            stretches.push_back(Stretch{part.first, size, 1 + static_cast<int>(rowsBefore), true, lastTrackTag, false});
            stretchRows = 0;
        }
        rowsBefore += part.count;
        stretchRows += part.count;
    }
    return stretches;
}

// The arrays of the whole load, sized once; they join the caller's tables at the end.
struct WholeLoad {
    WholeLoad(bool withSizes, const TrackReadOptions& options, int rows)
        : tables{songs, names, times, dates, numbers, inLibrary, artists, albums, withSizes ? &sizes : nullptr}
    {
        prepareTables(tables, options, static_cast<size_t>(rows));
        names.Redim(rows - 1);
        times.Redim(rows - 1);
        if (withSizes)
            sizes.Redim(rows - 1);
        dates.Redim(rows - 1, 2);
    }
    WholeLoad(const WholeLoad&) = delete;
    WholeLoad& operator=(const WholeLoad&) = delete;

    platform::TextTable songs;
    platform::Array<std::string> names;
    platform::Array<int64_t> times;
    platform::Table<double> dates;
    platform::Array<int32_t> numbers;
    platform::Array<bool> inLibrary;
    platform::Array<std::string> artists;
    platform::Array<std::string> albums;
    platform::Array<int64_t> sizes;
    SongTables tables;
};

// One pass per stretch and what it reads through and into; the passes hold references to the
// other members.
struct StretchPasses {
    TrackReadOptions quiet;
    std::vector<StretchTables> tables;
    std::vector<SongTables> refs;
    std::vector<ImageSource> sources;
};

// The passes are made before the threads start, so the progress shown meanwhile can ask them.
void makePasses(ImageSource& image, const std::vector<Stretch>& stretches, WholeLoad& whole,
                const TrackReadOptions& options, int rows, StretchPasses& passes)
{
    passes.quiet = options;
    passes.quiet.progress = nullptr;
    passes.quiet.yield = nullptr;
    passes.tables = std::vector<StretchTables>(stretches.size());
    passes.refs.reserve(stretches.size());
    passes.sources.reserve(stretches.size());
    for (size_t k = 0; k < stretches.size(); ++k) {
        StretchTables& t = passes.tables[k];
        const int firstRow = stretches[k].firstRow;
        const int lastRow = k + 1 < stretches.size() ? stretches[k + 1].firstRow - 1 : rows - 1;
        passes.refs.push_back(SongTables{t.songs, whole.names, whole.times, whole.dates, whole.numbers, whole.inLibrary,
                                         t.artists, t.albums, whole.tables.sizes});
        t.artists = platform::Array<std::string>(0);
        t.songs.Redim(-1, options.columns.last());
        t.songs.reserveRows(lastRow - firstRow + 1);
        passes.sources.push_back(image.twin());
        t.pass = std::make_unique<TrackPass>(passes.sources[k], passes.refs[k], passes.quiet, stretches[k]);
    }
}

// Runs the passes side by side, each sorting its own name lists. False when one met a read error.
bool runPasses(StretchPasses& passes, const TrackReadOptions& options, int rows, size_t size)
{
    std::vector<StretchTables>& tables = passes.tables;
    // While the stretches are read, the progress shown is the share of the records read so far.
    const auto whileWaiting = [&] {
        if (options.progress) {
            int records = 0;
            for (const StretchTables& t : tables)
                records += t.pass->recordsRead().load(std::memory_order_relaxed);
            const double share = std::min(1.0, static_cast<double>(records) / static_cast<double>(rows));
            options.progress(static_cast<size_t>(share * static_cast<double>(size)), size);
        }
        if (options.yield)
            options.yield();
    };
    platform::runInParallel(
        static_cast<int>(tables.size()),
        [&](int k) {
            StretchTables& t = tables[static_cast<size_t>(k)];
            t.pass->run();
            t.readError = passes.sources[static_cast<size_t>(k)].readError();
            // The default names join the last stretch's lists, as they join the whole list last.
            if (static_cast<size_t>(k) + 1 == tables.size()) {
                t.pass->albums().add(kUnnamedAlbum);
                t.pass->artists().add(options.composerFiltered ? kUnnamedComposer : kUnnamedArtist);
            }
            t.pass->artists().sortList();
            t.pass->albums().sortList();
        },
        whileWaiting);
    // The bar reaches its end, and the loop has a turn once more before the tables join.
    whileWaiting();
    for (const StretchTables& t : tables)
        if (t.readError)
            return false;
    return true;
}

// The stretches join in order, and the whole load's arrays replace the caller's.
void joinStretches(std::vector<StretchTables>& tables, WholeLoad& whole, SongTables& out, int rows)
{
    for (StretchTables& t : tables)
        whole.songs.appendRows(std::move(t.songs));
    if (whole.songs.rowCount() != rows)
        throw platform::OutOfBoundsException("song rows " + std::to_string(whole.songs.rowCount()) + " of " +
                                             std::to_string(rows));
    mergeSortedNames(tables, &StretchTables::artists, &TrackPass::artists, whole.artists);
    mergeSortedNames(tables, &StretchTables::albums, &TrackPass::albums, whole.albums);
    tables.clear();

    out.songs = std::move(whole.songs);
    out.names = std::move(whole.names);
    out.times = std::move(whole.times);
    if (out.sizes)
        *out.sizes = std::move(whole.sizes);
    out.dates = std::move(whole.dates);
    out.artists = std::move(whole.artists);
    out.albums = std::move(whole.albums);
    finishArrays(out, rows - 1);
}

std::optional<TrackReadResult> readSideBySide(ImageSource& image, SongTables& out, const TrackReadOptions& options,
                                              int tasks)
{
    const size_t size = image.size();
    const std::vector<Part> parts = scanParts(image, tasks, options.yield);
    size_t total = 0;
    size_t lastTrackTag = ByteView::npos;
    TrackReadResult result;
    if (!sumParts(parts, total, lastTrackTag, result))
        return std::nullopt;
    if (total == 0 || total > static_cast<size_t>(std::clamp(options.maxRecords, 0, kMaxTrackRecords)))
        return std::nullopt;

    const std::vector<Stretch> stretches = cutStretches(parts, total, lastTrackTag, size, tasks);
    const int rows = 1 + static_cast<int>(total);
    WholeLoad whole(out.sizes != nullptr, options, rows);
    StretchPasses passes;
    makePasses(image, stretches, whole, options, rows, passes);
    if (!runPasses(passes, options, rows, size))
        return std::nullopt;
    joinStretches(passes.tables, whole, out, rows);

    result.songs = rows - 1;
    result.trackTags = total;
    if (result.firstPlaylist != ByteView::npos)
        result.deviceNameBytes = image.bytes(result.firstPlaylist, kDeviceNameBytes).str();
    return result;
}

} // namespace

// Ends a read-ahead however the read ends: it never outlives the read that started it.
struct ReadAheadScope {
    ImageSource& image;
    ~ReadAheadScope() { image.stopReadAhead(); }
};

TrackReadResult readTracks(ImageSource& image, SongTables& out, const TrackReadOptions& options)
{
    const size_t perTask = std::max<size_t>(options.bytesPerTask, 1);
    const int most = options.tasks > 0 ? options.tasks : platform::parallelTaskCount(kMostTasks);
    const int tasks = static_cast<int>(std::min<size_t>(static_cast<size_t>(most), image.size() / perTask));
    if (!options.takeFileAsCold && image.isResident()) {
        if (tasks >= 2) {
            if (std::optional<TrackReadResult> result = readSideBySide(image, out, options, tasks))
                return *result;
        }
        return readInOnePass(image, out, options);
    }

    // The file comes from its drive: once, in order, ahead of the pass. Threads reading places
    // of their own would make a slow drive seek between them at every read.
    ReadAheadScope scope{image};
    image.startReadAhead(options.yield, options.readAheadChunkBytes);
    if (tasks >= 2 && image.readAheadRate(kDriveProbeBytes) >= kFastDriveBytesPerSecond) {
        image.stopReadAhead();
        if (std::optional<TrackReadResult> result = readSideBySide(image, out, options, tasks))
            return *result;
        image.startReadAhead(options.yield, options.readAheadChunkBytes);
    }
    return readInOnePass(image, out, options);
}

TrackReadResult readTracks(ByteView image, SongTables& out, const TrackReadOptions& options)
{
    ImageSource source(image);
    return readTracks(source, out, options);
}

std::string playlistTitle(ByteView fromStringRecord)
{
    constexpr size_t kWindow = 512;
    constexpr size_t kTextAt = 40;
    const ByteView window = fromStringRecord.sub(0, kWindow);
    const int32_t length = window.i32(28);
    // A length that does not fit the window (a damaged record, or a title longer than any device
    // writes) keeps what the window holds, cut to whole UTF-16 units and never inside a pair.
    size_t take = length < 0 ? 0 : std::min<size_t>(static_cast<size_t>(length), kWindow - kTextAt);
    if (static_cast<size_t>(length < 0 ? 0 : length) > take) {
        take &= ~static_cast<size_t>(1);
        if (take >= 2) {
            const uint16_t last = window.u16(kTextAt + take - 2);
            if (last >= 0xD800 && last <= 0xDBFF)
                take -= 2;
        }
    }
    return utf16Text(window.sub(kTextAt, take));
}

std::string readDeviceName(ByteView bytes)
{
    // The first playlist record, without its tag, up to the next playlist record.
    const size_t first = bytes.find(kPlaylistTag, 0);
    if (first == ByteView::npos)
        return {};
    const size_t next = bytes.find(kPlaylistTag, first + kTagSize);
    const ByteView record = bytes.sub(first + kTagSize, next == ByteView::npos ? ByteView::npos : next - first - kTagSize);

    // Its first string record, tag included.
    const size_t title = record.find(kStringTag, 0);
    if (title == ByteView::npos)
        return {};
    return playlistTitle(record.sub(title));
}

} // namespace device
