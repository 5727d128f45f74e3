/*
 * Reads an RTF stream byte by byte and turns it into text and formatting states for an RtfTarget.
 * Parse is the main loop: braces push and pop the state stack, a backslash leads through
 * RtfParseCommand to DoCommand, and other bytes go out as text. DoCommand looks the keyword up in
 * one table, then changes the front state, writes text, or lets a reader consume a whole group.
 * The front of the stack is the state in force, and the target receives clones of it. Font and
 * colour words take effect only once their tables have been read.
 */
#include "help/rtf/RtfParser.h"

#include "help/rtf/RtfModule.h"
#include "platform/core/Date.h"
#include "platform/core/TextEncoding.h"
#include "platform/runtime/Yield.h"
#include "platform/ui/UserCancelled.h"

#include <algorithm>
#include <unordered_map>

namespace {

// The formatting actions run from AlignLeft to BackgroundColor: they only change the state, so
// they are the ones a style may carry.
enum class Action {
    Charset, AnsiCodePage, DefaultFont, FontTable, ColorTable, Stylesheet, Style, Info, SkipGroup,
    // isFormattingWord compares enumerator values, so the order counts: an action inserted between
    // here and BackgroundColor becomes one that a style may carry.
    AlignLeft, AlignCentre, AlignRight, AlignJustified, Plain,
    Bold, Italic, Underline, Outline, Shadow, Capitals, SmallCapitals, UnderlineOn, UnderlineOff,
    FontSize, Expand, Font, ForegroundColor, BackgroundColor,
    LongDate, ShortDate, ShortTime, LineBreak, Tab, Literal, HexEscape, Unicode, UnicodeSkip,
    EmDash, EnDash, Bullet, LeftQuote, RightQuote, LeftDoubleQuote, RightDoubleQuote,
};

// Built at the first call and shared by all parsers. The keys must be in small letters, because
// the lookups lower the command first and a key with a capital would never match.
const std::unordered_map<std::string, Action>& keywordTable()
{
    static const std::unordered_map<std::string, Action> table = [] {
        std::unordered_map<std::string, Action> t;
        for (const char* k : {"ansi", "mac", "pc", "pca"})
            t[k] = Action::Charset;
        t["ansicpg"] = Action::AnsiCodePage;
        t["deff"] = Action::DefaultFont;
        t["fonttbl"] = Action::FontTable;
        t["colortbl"] = Action::ColorTable;
        t["stylesheet"] = Action::Stylesheet;
        t["s"] = Action::Style;
        t["info"] = Action::Info;
        // The "*" symbol is treated like the named destinations: the rest of its group is skipped,
        // whatever keyword follows it.
        for (const char* k : {"macpict", "pmmetafile", "wmetafile", "dibitmap", "wbitmap", "header", "headerl",
                              "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "field", "xe", "tc",
                              "object", "*"})
            t[k] = Action::SkipGroup;
        // "pard" resets the alignment alone; bold, font, size and colours stay as they are.
        t["pard"] = Action::AlignLeft;
        t["ql"] = Action::AlignLeft;
        t["qc"] = Action::AlignCentre;
        t["qr"] = Action::AlignRight;
        t["qj"] = Action::AlignJustified;
        t["plain"] = Action::Plain;
        t["b"] = Action::Bold;
        t["i"] = Action::Italic;
        t["ul"] = Action::Underline;
        t["outl"] = Action::Outline;
        t["shad"] = Action::Shadow;
        t["caps"] = Action::Capitals;
        t["smcaps"] = Action::SmallCapitals;
        for (const char* k : {"uld", "uldb", "ulw"})
            t[k] = Action::UnderlineOn;
        t["ulnone"] = Action::UnderlineOff;
        t["fs"] = Action::FontSize;
        t["expnd"] = Action::Expand;
        t["f"] = Action::Font;
        t["cf"] = Action::ForegroundColor;
        t["cb"] = Action::BackgroundColor;
        t["chdate"] = Action::LongDate;
        t["chdpl"] = Action::LongDate;
        t["chdpa"] = Action::ShortDate;
        t["chtime"] = Action::ShortTime;
        // A backslash directly before a raw line end is a line break, whereas Parse drops a raw
        // line end that stands alone.
        for (const char* k : {"par", "line", "\n", "\r", "\x03"})
            t[k] = Action::LineBreak;
        t["tab"] = Action::Tab;
        for (const char* k : {"{", "}", "\\"})
            t[k] = Action::Literal;
        t["'"] = Action::HexEscape;
        t["u"] = Action::Unicode;
        t["uc"] = Action::UnicodeSkip;
        t["emdash"] = Action::EmDash;
        t["endash"] = Action::EnDash;
        t["bullet"] = Action::Bullet;
        t["lquote"] = Action::LeftQuote;
        t["rquote"] = Action::RightQuote;
        t["ldblquote"] = Action::LeftDoubleQuote;
        t["rdblquote"] = Action::RightDoubleQuote;
        return t;
    }();
    return table;
}

// The system's date and time texts are UTF-8; display text is Mac Roman.
std::string toDisplayText(const std::string& utf8)
{
    // When no converter can be had the text is left out, since raw UTF-8 bytes would be shown as
    // other characters.
    platform::TextConverterRef converter =
        platform::GetTextConverter(platform::GetTextEncoding(0x100), platform::GetTextEncoding(0));
    return converter.isNil() ? std::string() : converter->convert(utf8);
}

} // namespace

// Tells whether a keyword merely changes the state, by its place in the enumeration. "B" is
// lowered to "b", which is Bold and inside the range, so True; "par" is LineBreak, past the range,
// so False. Unknown words give False.
bool RtfParser::isFormattingWord(const std::string& command)
{
    const auto& table = keywordTable();
    const auto found = table.find(RtfModule::asciiLowercase(command));
    return found != table.end() && found->second >= Action::AlignLeft && found->second <= Action::BackgroundColor;
}

// The one state pushed here is the document's base. closeGroup never pops it, so state.front() is
// valid throughout.
RtfParser::RtfParser()
{
    stylesheets.clear();
    state.push_front(platform::makeRef<RtfState>());
}

void RtfParser::Write(const std::string& text)
{
    if (currenttarget)
        currenttarget->Write(text);
}

// A clone is handed over because the front state goes on changing with later commands, while the
// target may still hold the one it was given.
void RtfParser::handState()
{
    if (currenttarget)
        currenttarget->SetState(state.front()->Clone());
}

// A group starts with a copy of the enclosing state, so its changes vanish when it ends. Once
// kMaxDepth states exist, further groups are only counted, which bounds the memory that deep
// nesting takes; formatting inside them acts on the deepest kept state.
void RtfParser::openGroup()
{
    if (state.size() >= kMaxDepth) {
        ++m_uncountedDepth;
        return;
    }
    state.push_front(state.front()->Clone());
}

// Counted groups are the innermost, so they are closed first: two groups beyond the limit need two
// closing braces before a state is popped again. False means that no group was open, and the base
// state remains.
bool RtfParser::closeGroup()
{
    if (m_uncountedDepth > 0) {
        --m_uncountedDepth;
        return true;
    }
    if (state.size() <= 1)
        return false;
    state.pop_front();
    return true;
}

// The destination readers consume their group's closing brace themselves, so Parse never sees it.
// Popping here balances the state that the opening brace pushed.
void RtfParser::destinationEnded()
{
    closeGroup();
}

// The stack, tables and styles are not reset here, so a parser serves one document. If Preprocess
// refuses, nothing is read and Postprocess is not called. End of input, cancelling and an
// unmatched closing brace all leave the loop and still reach Postprocess, so the target can finish
// with the text it has.
void RtfParser::Parse(const platform::Ref<platform::BinaryStream>& in, RtfTarget& target)
{
    input = in;
    currenttarget = &target;
    if (!target.Preprocess())
        return;
    std::string command;
    // A symbol leaves this at an earlier command's value, so the actions for symbols must not read
    // it; the hexadecimal escape is the exception, as it sets its own.
    int32_t number = 0;
    while (!input->EOF()) {
        const int c = RtfModule::readByte(input);
        if (c < 0)
            break;
        if (platform::UserCancelled())
            break;
        // A break inside the switch leaves only the switch, so this flag carries the decision to
        // stop out to the loop.
        bool unmatchedBrace = false;
        switch (c) {
        case '{':
            openGroup();
            break;
        case '}':
            // The state of the group that ends goes; the target learns which state holds now.
            if (closeGroup())
                handState();
            else
                unmatchedBrace = true;
            break;
        case '\\':
            RtfModule::RtfParseCommand(input, command, number);
            // The bytes after "bin" are raw data and may include braces or backslashes. With
            // "bin3" the next three bytes are passed over unread, so they cannot upset the group
            // depth.
            if (RtfModule::asciiLowercase(command) == "bin")
                RtfModule::skipBinary(input, number);
            else
                DoCommand(command, number);
            break;
        case '\r':
        case '\n':
        case 3:
            break;
        default:
            Write(std::string(1, static_cast<char>(c)));
            break;
        }
        platform::Yield();
        if (unmatchedBrace)
            break;
    }
    target.Postprocess();
}

void RtfParser::readFontTable()
{
    fonttable = platform::makeRef<RtfFont>();
    const bool complete = fonttable->parse(input);
    // The group's state must be popped before the default font is set. Set earlier, the font would
    // land in the state that is about to go. The number comes from "deff", which therefore has to
    // precede the font table to count here.
    destinationEnded();
    if (!complete) {
        // A table cut off by the end of the input is dropped, and font words then change nothing.
        fonttable = nullptr;
        return;
    }
    const std::string name = fonttable->getfont(defaultfontid);
    if (!name.empty())
        state.front()->font = name;
}

void RtfParser::readColorTable()
{
    colortable = platform::makeRef<RtfColor>();
    if (!colortable->parse(input))
        colortable = nullptr;
    destinationEnded();
}

void RtfParser::ParseStylesheet()
{
    // The stylesheet's own opening brace has already been read, hence 1. An entry's brace does not
    // raise the count, so entry->Parse has to consume its closing brace too; otherwise the first
    // entry would end the loop. Other bytes between entries are ignored.
    int depth = 1;
    while (!input->EOF()) {
        const int c = RtfModule::readByte(input);
        if (c < 0)
            break;
        if (c == '{') {
            auto entry = platform::makeRef<RtfStylesheet>();
            entry->Parse(input);
            stylesheets.push_back(entry);
        } else if (c == '}') {
            --depth;
        }
        platform::Yield();
        if (depth == 0)
            break;
    }
    destinationEnded();
}

void RtfParser::ParseInfo()
{
    RtfModule::RtfIgnoreGroup(input);
    destinationEnded();
}

void RtfParser::ApplyStyle(int32_t id)
{
    std::vector<int32_t> applying;
    applyStyle(id, applying);
}

// Applies the base style first, so that the style's own settings win over inherited ones. If style
// 2 is based on 1 and 1 on 2, the list grows to 2, 1; the way back to 2 is then cut, and 1 is
// applied before 2. Of several entries with the same id the first is used, and an unknown id
// changes nothing.
void RtfParser::applyStyle(int32_t id, std::vector<int32_t>& applying)
{
    platform::Ref<RtfStylesheet> entry;
    for (const platform::Ref<RtfStylesheet>& candidate : stylesheets) {
        platform::Yield();
        if (candidate->id == id) {
            entry = candidate;
            break;
        }
    }
    if (entry.isNil())
        return;
    // A based-on chain that leads back to a style already on the way is cut there.
    applying.push_back(id);
    const int32_t base = entry->sbasedon;
    if (base != RtfStylesheet::kNoStyle && base != entry->id &&
        std::find(applying.begin(), applying.end(), base) == applying.end())
        applyStyle(base, applying);
    entry->Apply(*this);
}

// Drops the plain replacement that follows a Unicode character for readers that cannot show it. A
// byte or a whole command counts as one unit: with a skip of 1, an escape such as \'97 followed by
// "x" loses the escape and keeps the "x"; with 2 both go. Raw line ends are dropped without being
// counted.
void RtfParser::skipUnicodeSubstitute()
{
    std::string command;
    int32_t number = 0;
    for (int32_t skipped = 0; skipped < state.front()->unicodeskip;) {
        const int c = RtfModule::readByte(input);
        if (c < 0)
            return;
        if (c == '{' || c == '}') {
            // The substitute never reaches past its group.
            RtfModule::pushBack(input);
            return;
        }
        if (c == '\r' || c == '\n')
            continue;
        if (c == '\\') {
            // The command is read only to get past it; it is not carried out.
            RtfModule::RtfParseCommand(input, command, number);
            if (RtfModule::asciiLowercase(command) == "bin")
                RtfModule::skipBinary(input, number);
        }
        ++skipped;
    }
}

void RtfParser::DoCommand(const std::string& command, int32_t number)
{
    const auto& table = keywordTable();
    const auto found = table.find(RtfModule::asciiLowercase(command));
    if (found != table.end()) {
        // Actions that consume a whole group pop this state, so their cases must not touch `s`
        // afterwards; readFontTable fetches the front state anew.
        RtfState& s = *state.front();
        switch (found->second) {
        case Action::Charset: s.SetEncoding(command, 0); break;
        case Action::AnsiCodePage: s.SetEncoding("ansicp", number); break;
        case Action::DefaultFont: defaultfontid = number; break;
        case Action::FontTable: readFontTable(); break;
        case Action::ColorTable: readColorTable(); break;
        case Action::Stylesheet: ParseStylesheet(); break;
        case Action::Style: ApplyStyle(number); break;
        case Action::Info: ParseInfo(); break;
        case Action::SkipGroup:
            RtfModule::RtfIgnoreGroup(input);
            destinationEnded();
            break;
        case Action::AlignLeft: s.alignment = 1; break;
        case Action::AlignCentre: s.alignment = 2; break;
        case Action::AlignRight: s.alignment = 3; break;
        case Action::AlignJustified: s.alignment = 4; break;
        case Action::Plain: s.SetPlain(); break;
        // A word without a number arrives as 1, so "b" and "b1" switch bold on, and "b0" or any
        // other number switches it off.
        case Action::Bold: s.bold = number == 1; break;
        case Action::Italic: s.italic = number == 1; break;
        case Action::Underline: s.underline = number == 1; break;
        case Action::Outline: s.outline = number == 1; break;
        case Action::Shadow: s.shadow = number == 1; break;
        case Action::Capitals: s.capitals = number == 1; break;
        case Action::SmallCapitals: s.smallcapitals = number == 1; break;
        case Action::UnderlineOn: s.underline = true; break;
        case Action::UnderlineOff: s.underline = false; break;
        // Sizes come in half points: "fs24" gives 12. Expansion below comes in quarter points, so
        // 4 gives 1.
        case Action::FontSize: s.textsize = number / 2.0; break;
        case Action::Expand: s.expanded = number / 4.0; break;
        case Action::Font:
            if (!fonttable.isNil()) {
                s.font = fonttable->getfont(number);
                // The font also decides how later hexadecimal escapes are decoded, so its
                // character set goes into the state along with its name.
                s.SetEncoding("fcharset", fonttable->getcharset(number));
            }
            break;
        case Action::ForegroundColor:
            if (!colortable.isNil())
                s.foregroundcolor = colortable->getcolor(number);
            break;
        case Action::BackgroundColor:
            if (!colortable.isNil())
                s.backgroundcolor = colortable->getcolor(number);
            break;
        case Action::LongDate: Write(toDisplayText(platform::Date().LongDate())); break;
        case Action::ShortDate: Write(toDisplayText(platform::Date().ShortDate())); break;
        case Action::ShortTime: Write(toDisplayText(platform::Date().ShortTime())); break;
        case Action::LineBreak: Write("\r"); break;
        case Action::Tab: Write(" "); break;
        case Action::Literal: Write(command); break;
        case Action::HexEscape: Write(s.Decode(number)); break;
        case Action::Unicode:
            Write(s.DecodeUnicode(number));
            skipUnicodeSubstitute();
            break;
        // The count belongs to the state, so a change inside a group ends with it. A negative
        // number is held at 0, which skips nothing.
        case Action::UnicodeSkip: s.unicodeskip = std::max<int32_t>(0, number); break;
        // These bytes are Mac Roman codes, the form in which the target expects text: 0xD1 is the
        // em dash and 0xA5 the bullet.
        case Action::EmDash: Write("\xD1"); break;
        case Action::EnDash: Write("\xD0"); break;
        case Action::Bullet: Write("\xA5"); break;
        case Action::LeftQuote: Write("\xD4"); break;
        case Action::RightQuote: Write("\xD5"); break;
        case Action::LeftDoubleQuote: Write("\xD2"); break;
        case Action::RightDoubleQuote: Write("\xD3"); break;
        }
    }
    // Done after every command, known or not, and after any text it wrote, so that text still
    // falls under the state handed over before. It also reports the outer state once a destination
    // has popped its own.
    handState();
}
