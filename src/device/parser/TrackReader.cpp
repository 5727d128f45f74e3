#include "device/TrackReader.h"

#include "device/CellText.h"
#include "device/ImageSource.h"
#include "device/DistinctNames.h"
#include "device/Utf16Text.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cassert>
#include <initializer_list>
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

// The third and fourth letters of the tags the readers know ("mhit", "mhod", "mhsd", "mhyp").
bool isTag(char c2, char c3)
{
    return (c2 == 'i' && c3 == 't') || (c2 == 'o' && c3 == 'd') || (c2 == 's' && c3 == 'd') || (c2 == 'y' && c3 == 'p');
}

// The first tag that starts at or after `at` and no later than `last` in `data`, or last + 1.
size_t nextTag(const char* data, size_t at, size_t last)
{
    while (at <= last) {
        const void* hit = std::memchr(data + at, 'm', last + 1 - at);
        if (!hit)
            return last + 1;
        at = static_cast<size_t>(static_cast<const char*>(hit) - data);
        if (data[at + 1] == 'h' && isTag(data[at + 2], data[at + 3]))
            return at;
        ++at;
    }
    return last + 1;
}

// The one scan for tags over an image source, shared by every pass: it moves forward through the
// window, stepping over each tag it finds whole (so tags never overlap; none of the known tags
// can overlap another), and reports either a tag or, when a window holds none, how far it got.
// Between two calls the caller may read anywhere in the image: each call looks afresh.
class TagScanner {
public:
    struct Hit {
        size_t at = 0; // where the tag starts; without a tag, the first byte not looked at yet
        char kind = 0; // the tag's third letter ('i', 'o', 's', 'y'), 0 for none
    };

    TagScanner(ImageSource& image, size_t from, size_t to) : m_image(image), m_pos(from), m_to(std::min(to, image.size())) {}

    // False at the end of the stretch.
    bool next(Hit& hit)
    {
        if (m_pos >= m_to || m_to - m_pos < kTagBytes)
            return false;
        const ByteView window = m_image.from(m_pos, kScanAhead).sub(0, m_to - m_pos);
        if (window.size() < kTagBytes)
            return false;
        const size_t last = window.size() - kTagBytes; // the last start of a whole tag in the window
        const size_t at = nextTag(window.data(), 0, last);
        if (at > last) {
            // No tag starts before the last three bytes; they are looked at again with the next
            // window, where a tag may complete.
            m_pos += last + 1;
            hit = Hit{m_pos, 0};
            return true;
        }
        hit = Hit{m_pos + at, window.data()[at + 2]};
        m_pos += at + kTagBytes;
        return true;
    }

private:
    static constexpr size_t kTagBytes = 4;
    // The least the scan asks the window to hold ahead of it, so that it moves on in long strides.
    static constexpr size_t kScanAhead = 16384;

    ImageSource& m_image;
    size_t m_pos;
    size_t m_to;
};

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
    Loader(SongTables& out, const TrackReadOptions& options)
        : m_out(out), m_col(options.columns), m_composerFiltered(options.composerFiltered),
          m_cells(options.columns.last() + 1), m_artists(out.artists), m_albums(out.albums)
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
    if (m_out.songs.rowCount() != row)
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
    TagScanner scanner(image, 0, image.size());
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

// The forward pass that reads the track records while it finds the tags.
//
// A track record runs from just after its "mhit" tag to the next "mhit" tag. Its string records
// are the stretches after its "mhod" tags; a stretch is read when the next tag ends it, or once
// the pass is past the longest text it can hold (the window still has those bytes then). The
// record open when the pass meets a "mhsd" tag ends there unless another "mhit" tag follows
// later: the string records after the "mhsd" are passed over, and looked for again only in
// that case. Playlist tags are noted on the way.
class TrackPass {
public:
    TrackPass(ImageSource& image, SongTables& out, const TrackReadOptions& options)
        : m_image(image), m_out(out), m_options(options), m_cap(std::clamp(options.maxRecords, 0, kMaxTrackRecords))
    {
    }

    TrackReadResult run();

private:
    static constexpr size_t npos = ByteView::npos;
    static constexpr size_t kLongestString = kStringTextAt + kMaxStringBytes;

    void onTag(size_t where, char c2);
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
    // Made once the tables are emptied, since its name lists index what they hold.
    std::optional<Loader> m_loader;
    const int m_cap;
    TrackReadResult m_result;

    int m_row = -1;                 // the row of the open track record; -1 when none is open
    int m_nextRow = 0;
    size_t m_start = 0;             // where the open record's bytes begin
    std::string m_head;             // its first bytes, for its numbers
    size_t m_pending = npos;        // its last "mhod" tag whose stretch is not read yet
    size_t m_dataset = npos;        // the first "mhsd" tag since it began
    size_t m_lastProgress = 0;
};

TrackReadResult TrackPass::run()
{
    const int columns = m_options.columns.last();
    // Sized for as many records as the file could hold at 512 bytes each; room that is not used
    // is never touched, so it costs no memory. A denser file grows the tables as it goes.
    const size_t estimate = std::min<size_t>(m_image.size() / 512 + 64, static_cast<size_t>(m_cap) + 1);
    m_out.artists = platform::Array<std::string>(0);
    m_out.albums = {};
    m_out.songs = platform::TextTable();
    m_out.songs.Redim(-1, columns);
    m_out.songs.reserveRows(static_cast<int>(estimate));
    m_out.dates = {};
    m_out.dates.Redim(-1, 2);
    m_out.dates.reserveRows(static_cast<int>(estimate));
    m_out.times = {};
    m_out.times.reserve(static_cast<int>(estimate));
    m_out.names = {};
    m_out.names.reserve(static_cast<int>(estimate));
    m_loader.emplace(m_out, m_options);
    // As many names as records at most, with text of a thirty-second of the file (a large
    // collection of long album names, each of its own, holds about a fortieth): the name
    // indexes then fill without growing.
    for (DistinctNames* names : {&m_loader->artists(), &m_loader->albums()})
        names->reserve(estimate, m_image.size() / 32);

    // The bytes before the first track record are read like one, into row 0.
    openTrack(0);

    const size_t size = m_image.size();
    TagScanner scanner(m_image, 0, size);
    TagScanner::Hit hit;
    while (scanner.next(hit)) {
        // A string record's stretch is read once nothing can end it before its longest text
        // does; its bytes are still in the window then.
        if (m_row >= 0 && m_dataset == npos && m_pending != npos && m_pending + kTagSize + kLongestString <= hit.at)
            readPendingString(m_pending + kTagSize + kLongestString);
        if (hit.kind != 0)
            onTag(hit.at, hit.kind);
    }

    if (m_row >= 0)
        closeTrack(m_dataset != npos ? m_dataset : size);

    const int records = m_result.songs;
    m_out.numbers = platform::Array<int32_t>(records);
    for (int i = 0; i <= records; ++i)
        m_out.numbers(i) = i;
    m_out.inLibrary = platform::Array<bool>(records);
    m_out.names(0) = std::string();
    m_out.times(0) = 0;

    m_loader->albums().add(kUnnamedAlbum);
    m_loader->artists().add(m_options.composerFiltered ? kUnnamedComposer : kUnnamedArtist);
    m_loader->artists().sortList();
    m_loader->albums().sortList();
    return m_result;
}

void TrackPass::onTag(size_t where, char c2)
{
    if (c2 == 'o') {
        // "mhod": the stretch of the string record before it ends here.
        if (m_row >= 0 && m_dataset == npos) {
            readPendingString(where);
            m_pending = where;
        }
    } else if (c2 == 'i') {
        // "mhit": the open record ends here, and the next one begins unless the cap is reached.
        ++m_result.trackTags;
        if (m_row >= 0) {
            if (m_dataset != npos)
                rescanForStrings(m_dataset, where);
            closeTrack(where);
            if (m_result.trackTags <= static_cast<size_t>(m_cap))
                openTrack(where + kTagSize);
            else
                m_result.capped = true;
        }
    } else if (c2 == 's') {
        // "mhsd": the end of the open record, unless a track record follows after all.
        if (m_row >= 0 && m_dataset == npos)
            m_dataset = where;
    } else {
        // "mhyp"
        if (m_result.firstPlaylist == npos) {
            m_result.firstPlaylist = where;
            m_result.deviceNameBytes = m_image.bytes(where, kDeviceNameBytes).str();
        } else if (m_result.secondPlaylist == npos) {
            m_result.secondPlaylist = where;
        }
    }

    if (m_options.progress && m_result.trackTags % 100 == 0 && c2 == 'i' && where != m_lastProgress) {
        m_lastProgress = where;
        m_options.progress(where, m_image.size());
    }
}

void TrackPass::growTables(int row)
{
    m_out.dates.Redim(row, 2);
    m_out.times.Redim(row);
    m_out.names.Redim(row);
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
    m_loader->beginTrack();
}

void TrackPass::closeTrack(size_t end)
{
    readPendingString(end);
    // Bytes past the record's end count as 0 in its fields.
    m_head.resize(std::min(m_head.size(), end - std::min(end, m_start)));
    m_loader->readNumbers(ByteView(m_head), m_row);
    m_loader->endTrack(m_row);
    m_result.songs = m_row;
    m_row = -1;
    yield();
}

void TrackPass::readPendingString(size_t end)
{
    if (m_pending == npos)
        return;
    const size_t fieldStart = m_pending + kTagSize;
    m_pending = npos;
    const size_t length = end > fieldStart ? std::min(end - fieldStart, kLongestString) : 0;
    m_loader->readString(m_image.bytes(fieldStart, length), m_row);
    yield();
}

// Only for a record that a "mhsd" tag did not end after all: its string records between that
// tag and the next track record's tag.
void TrackPass::rescanForStrings(size_t from, size_t to)
{
    m_dataset = npos;
    TagScanner scanner(m_image, from, to);
    TagScanner::Hit hit;
    while (scanner.next(hit)) {
        if (hit.kind != 'o')
            continue;
        readPendingString(hit.at);
        m_pending = hit.at;
    }
}

} // namespace

TrackReadResult readTracks(ImageSource& image, SongTables& out, const TrackReadOptions& options)
{
    TrackPass pass(image, out, options);
    return pass.run();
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
