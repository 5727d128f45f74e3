/*
 * Translates the two preferences layouts between raw bytes and plain structures, without touching
 * files, windows or globals. Both parsers pull their fields in file order through one cursor,
 * which remembers the first problem, so they read straight on and look for failure at the end. The
 * result then holds either a complete structure or the text of that problem. The serializer writes
 * the newer layout only, and its order of fields has to match that parser exactly, since nothing
 * in the bytes names a field.
 */
#include "shell/PrefsFile.h"

#include <cctype>
#include <limits>

namespace shell {

namespace {

// Reads big-endian fields in order. The first failure sticks: later reads give zeros and the
// problem stays the one that was found first.
class PrefsCursor {
public:
    explicit PrefsCursor(std::string_view bytes) : m_bytes(bytes) {}

    // The problem text doubles as the failure flag, so fail must never be given an empty text.
    bool failed() const { return !m_problem.empty(); }
    const std::string& problem() const { return m_problem; }
    bool atEnd() const { return m_at >= m_bytes.size(); }

    // The name passed as what is used only in the message when the field cannot be read. It does
    // not select anything in the file; position alone does.
    int16_t shortField(const char* what)
    {
        if (!need(2, what))
            return 0;
        const auto hi = static_cast<uint8_t>(m_bytes[m_at]);
        const auto lo = static_cast<uint8_t>(m_bytes[m_at + 1]);
        m_at += 2;
        // The bytes are joined unsigned and then read as signed: 01 F4 gives 500, and FF FE gives
        // -2, as for a window slightly left of the screen's edge.
        return static_cast<int16_t>(static_cast<uint16_t>((hi << 8) | lo));
    }

    int32_t longField(const char* what)
    {
        if (!need(4, what))
            return 0;
        // Built up in an unsigned value so that shifting into the top bit is well defined; the
        // sign appears only in the final cast.
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<uint8_t>(m_bytes[m_at + static_cast<size_t>(i)]);
        m_at += 4;
        return static_cast<int32_t>(v);
    }

    bool boolean(const char* what)
    {
        if (!need(1, what))
            return false;
        const auto b = static_cast<uint8_t>(m_bytes[m_at]);
        // Only 0 and 1 are accepted. Another value usually means that the reading has slipped out
        // of step with the fields, and stopping here keeps later fields from being filled with
        // nonsense. The position is not advanced, so the message names the offending byte.
        if (b > 1) {
            fail(std::string(what) + " at byte " + std::to_string(m_at) + " holds " + std::to_string(b) +
                 ", which is not a yes-or-no value");
            return false;
        }
        ++m_at;
        return b == 1;
    }

    std::string pstring(const char* what)
    {
        if (!need(1, what))
            return {};
        // The length is a single unsigned byte, so a text has 0 to 255 bytes. A length of 3 moves
        // the cursor four bytes in all.
        const size_t length = static_cast<uint8_t>(m_bytes[m_at]);
        ++m_at;
        return bytes(length, what);
    }

    std::string alias(const char* what)
    {
        const int32_t length = longField(what);
        // A failed length read also returns 0, so the failure has to be tested before the length
        // is trusted. A genuine 0 goes on and gives an empty record.
        if (failed())
            return {};
        // Must come before the cast to size_t, which would turn -1 into an enormous count and hide
        // the real cause behind a message about the file's end.
        if (length < 0) {
            fail(std::string(what) + " claims " + std::to_string(length) + " bytes");
            return {};
        }
        return bytes(static_cast<size_t>(length), what);
    }

    void fail(std::string problem)
    {
        if (m_problem.empty())
            m_problem = std::move(problem);
    }

private:
    // Every read passes through here before it touches a byte. It also makes the first failure
    // stick, since it refuses everything afterwards.
    bool need(size_t count, const char* what)
    {
        if (failed())
            return false;
        // Compares with what is left instead of adding count to the position, as that sum could
        // wrap round for a huge count. At byte 8 of 10, a request for 4 fails because only 2
        // remain. A request for 0 at the very end succeeds.
        if (m_at > m_bytes.size() || count > m_bytes.size() - m_at) {
            fail("the file ends at byte " + std::to_string(m_bytes.size()) + ", inside " + what);
            return false;
        }
        return true;
    }

    std::string bytes(size_t count, const char* what)
    {
        if (!need(count, what))
            return {};
        std::string out(m_bytes.substr(m_at, count));
        m_at += count;
        return out;
    }

    // A view, not a copy: the caller's bytes must outlive the cursor. The texts it returns are
    // copies and may be kept.
    std::string_view m_bytes;
    size_t m_at = 0;
    std::string m_problem;
};

// Tests the characters only, not the number of widths or their form, and an empty text passes. The
// cast to unsigned char is needed because isdigit is undefined for negative values.
bool isWidthText(const std::string& text)
{
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != ',' && c != ' ' && c != '*' && c != '%')
            return false;
    return true;
}

void putShort(std::string& out, int16_t value)
{
    const auto v = static_cast<uint16_t>(value);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v & 0xFF);
}

void putLong(std::string& out, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

void putBoolean(std::string& out, bool value) { out += static_cast<char>(value ? 1 : 0); }

// Cuts the text at 255 bytes, the most its length byte can express. Without the cut the length
// would wrap and the reader would take the rest of the text for the next fields.
void putPString(std::string& out, const std::string& text)
{
    const size_t length = std::min<size_t>(text.size(), 255);
    out += static_cast<char>(length);
    out.append(text, 0, length);
}

void putAlias(std::string& out, const std::string& record)
{
    // An empty record, or one too long for the signed length field, is replaced by the marker for
    // no location, so the field is never written empty.
    const std::string& kept = record.empty() || record.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())
        ? std::string(kNoLocation)
        : record;
    putLong(out, static_cast<int32_t>(kept.size()));
    out += kept;
}

} // namespace

// The columns argument is the number the lists have now; it serves only to check the flags. No
// test is needed between the fields, because after a failure the cursor returns zeros and empty
// texts without moving.
PrefsParse<PrefsV4> parsePrefsV4(std::string_view bytes, int columns)
{
    PrefsCursor in(bytes);
    PrefsV4 p;
    p.version = in.pstring("the version text");
    p.left = in.shortField("the window's left edge");
    p.top = in.shortField("the window's top edge");
    p.width = in.shortField("the window's width");
    p.height = in.shortField("the window's height");
    p.copyOverOrig = in.boolean("the overwrite option");
    p.autoCheckVersion = in.boolean("the version-check option");
    p.columnCount = in.shortField("the column count");
    p.columnWidths = in.pstring("the column widths");
    p.columnFlags = in.pstring("the column flags");
    p.isComposerFiltered = in.boolean("the composer-filter option");
    p.playListSide = in.shortField("the playlist side");
    p.disableRowShading = in.boolean("the row-shading option");
    p.changeCharsForPC = in.boolean("the file-name option");
    p.renameSongsWhenCopied = in.shortField("the renaming option");
    p.onlyIfNewerModDate = in.boolean("the newer-only option");
    p.disableFreeSpaceCheck = in.boolean("the free-space option");
    p.preserveRatings = in.boolean("the ratings option");
    p.quicktimeLocation = in.alias("the player's location");
    p.overwriteTags = in.boolean("the tags option");
    p.copyDestFolderType = in.shortField("the folder layout");
    p.libraryLocation = in.alias("the library file's location");
    // A file may end right after the library location, and that is valid: the later options then
    // keep the structure's own defaults. The flag records which case it was. Once a group has
    // begun, it must be complete.
    p.hasDialogs = !in.failed() && !in.atEnd();
    if (p.hasDialogs) {
        p.dontShowAdd = in.boolean("the add-dialog option");
        p.dontShowClone = in.boolean("the clone-dialog option");
        // Two reserved fields are read and dropped so that the cursor stands at the phone options.
        // The serializer fills the same four bytes with zeros.
        in.shortField("a reserved field");
        in.shortField("a reserved field");
    }
    p.hasPhone = p.hasDialogs && !in.failed() && !in.atEnd();
    if (p.hasPhone) {
        p.enableSupport = in.boolean("the phone-support option");
        p.dontShowWarning = in.boolean("the phone-warning option");
    }
    // These checks look at meaning and only make sense on fields that were really read. Fewer
    // flags than columns are fine, but more are refused, because the caller uses each flag's
    // position as a column index.
    if (!in.failed()) {
        if (p.columnCount < 0)
            in.fail("the column count is " + std::to_string(p.columnCount));
        else if (!isWidthText(p.columnWidths))
            in.fail("the column widths are not a list of widths");
        else if (static_cast<int>(p.columnFlags.size()) > columns)
            in.fail("the column flags name " + std::to_string(p.columnFlags.size()) + " columns, the lists have " +
                    std::to_string(columns));
    }
    if (in.failed())
        return {std::nullopt, in.problem()};
    return {std::move(p), {}};
}

PrefsParse<PrefsV2> parsePrefsV2(std::string_view bytes)
{
    PrefsCursor in(bytes);
    PrefsV2 p;
    in.pstring("the version text");
    p.left = in.shortField("the window's left edge");
    p.top = in.shortField("the window's top edge");
    p.width = in.shortField("the window's width");
    p.height = in.shortField("the window's height");
    p.layoutFlag2 = in.boolean("a folder-layout flag");
    p.copyOverOrig = in.boolean("the overwrite option");
    p.autoCheckVersion = in.boolean("the version-check option");
    in.shortField("an unused field");
    in.pstring("an unused text");
    // Unused options still have to be read to reach the fields behind them, and each is still held
    // to 0 or 1.
    for (int i = 0; i < 9; ++i)
        in.boolean("an unused option");
    // Each group is there only when the file goes on; the test is made once per group.
    auto group = [&in] { return !in.failed() && !in.atEnd(); };
    // Ending before a group is valid and leaves its fields unset, and every later group is then
    // skipped too. Ending inside one is a failure: a file that stops after the composer-filter
    // option is refused.
    if (group()) {
        p.isComposerFiltered = in.boolean("the composer-filter option");
        p.layoutFlag3 = in.boolean("a folder-layout flag");
    }
    if (group()) {
        for (int i = 0; i < 3; ++i)
            in.boolean("an unused option");
        p.playListSide = in.shortField("the playlist side");
        p.disableRowShading = in.boolean("the row-shading option");
    }
    if (group())
        p.changeCharsForPC = in.boolean("the file-name option");
    if (group())
        p.renameSongsWhenCopied = in.shortField("the renaming option");
    if (group())
        p.layoutFlag1 = in.boolean("a folder-layout flag");
    if (group()) {
        p.onlyIfNewerModDate = in.boolean("the newer-only option");
        p.disableFreeSpaceCheck = in.boolean("the free-space option");
    }
    if (group())
        for (int i = 0; i < 3; ++i)
            in.boolean("an unused option");
    if (group())
        p.preserveRatings = in.boolean("the ratings option");
    if (group()) {
        p.quicktimePath = in.pstring("the player's path");
        p.overwriteTags = in.boolean("the tags option");
    }
    if (in.failed())
        return {std::nullopt, in.problem()};
    return {std::move(p), {}};
}

// Always writes every group, whatever hasDialogs and hasPhone say, so a file written here is read
// back with both set. A field added or moved here needs the same change in parsePrefsV4.
std::string serializePrefsV4(const PrefsV4& p)
{
    std::string out;
    putPString(out, p.version);
    putShort(out, p.left);
    putShort(out, p.top);
    putShort(out, p.width);
    putShort(out, p.height);
    putBoolean(out, p.copyOverOrig);
    putBoolean(out, p.autoCheckVersion);
    putShort(out, p.columnCount);
    putPString(out, p.columnWidths);
    putPString(out, p.columnFlags);
    putBoolean(out, p.isComposerFiltered);
    putShort(out, p.playListSide);
    putBoolean(out, p.disableRowShading);
    putBoolean(out, p.changeCharsForPC);
    putShort(out, p.renameSongsWhenCopied);
    putBoolean(out, p.onlyIfNewerModDate);
    putBoolean(out, p.disableFreeSpaceCheck);
    putBoolean(out, p.preserveRatings);
    putAlias(out, p.quicktimeLocation);
    putBoolean(out, p.overwriteTags);
    putShort(out, p.copyDestFolderType);
    putAlias(out, p.libraryLocation);
    putBoolean(out, p.dontShowAdd);
    putBoolean(out, p.dontShowClone);
    putShort(out, 0);
    putShort(out, 0);
    putBoolean(out, p.enableSupport);
    putBoolean(out, p.dontShowWarning);
    return out;
}

} // namespace shell
