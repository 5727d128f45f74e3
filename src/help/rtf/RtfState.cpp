/*
 * Sets up, copies and resets the formatting state, and turns a document's character escapes into
 * display text. SetEncoding picks an encoding value from a control word, and Decode reads later
 * bytes in it, so the keyword has to be applied before the bytes it governs. DecodeUnicode
 * converts from Unicode instead and consults that value only for codes that fit a byte.
 */
#include "help/rtf/RtfState.h"

#include "help/rtf/RtfModule.h"
#include "platform/core/Text.h"
#include "platform/core/TextEncoding.h"

namespace {

constexpr int32_t kUnicode = 0x100;

// A code page without an entry hands back `unchanged`, so the caller keeps its encoding: 1251
// gives 0x502, while 437 alters nothing.
int32_t encodingOfCodePage(int32_t codePage, int32_t unchanged)
{
    switch (codePage) {
    case 860: return 0x415;
    case 862: return 0x417;
    case 863: return 0x418;
    case 864: return 0x419;
    case 865: return 0x41A;
    case 866: return 0x41B;
    case 874: return 0x41D;
    case 932: return 0x420;
    case 936: return 0x421;
    case 949: return 0x422;
    case 950: return 0x423;
    case 1250: return 0x501;
    case 1251: return 0x502;
    case 1252: return 0x500;
    case 1253: return 0x503;
    case 1254: return 0x504;
    case 1255: return 0x505;
    case 1256: return 0x506;
    case 1257: return 0x507;
    case 1258: return 0x508;
    case 1361: return 0x510;
    default: return unchanged;
    }
}

int32_t encodingOfCharset(int32_t charset, int32_t unchanged)
{
    switch (charset) {
    case 0: return 0x500;
    // 0 is the display encoding itself, so Decode then returns bytes as they are.
    case 77: return 0;
    case 136: return 0xA03;
    default: return unchanged;
    }
}

std::string convert(int32_t from, int32_t to, const std::string& text)
{
    platform::TextConverterRef converter =
        platform::GetTextConverter(platform::GetTextEncoding(from, 0, 0), platform::GetTextEncoding(to, 0, 0));
    // Without a converter the character is dropped from the text instead of appearing as a wrong
    // one.
    if (converter.isNil())
        return "";
    return converter->convert(text);
}

} // namespace

// `encoding` keeps the 0 of its initializer, so bytes pass through unconverted until SetEncoding
// picks another value.
RtfState::RtfState()
{
    font = "System";
    textsize = 12;
    SetPlain();
    foregroundcolor = platform::RGB(0, 0, 0);
    alignment = 1;
    nativeencoding = 0;
}

void RtfState::SetPlain()
{
    bold = false;
    italic = false;
    underline = false;
    outline = false;
    shadow = false;
    capitals = false;
    smallcapitals = false;
    expanded = 0;
}

RtfStateRef RtfState::Clone() const
{
    return platform::makeRef<RtfState>(*this);
}

std::string RtfState::Decode(int32_t code) const
{
    const std::string byte(1, static_cast<char>(code & 0xFF));
    if (encoding <= 0)
        return byte;
    return convert(encoding, nativeencoding, byte);
}

void RtfState::SetEncoding(const std::string& keyword, int32_t value)
{
    const std::string k = RtfModule::asciiLowercase(keyword);
    if (k == "mac")
        encoding = 0;
    else if (k == "ansi" || k == "pc" || k == "pca")
        encoding = 0x500;
    else if (k == "ansicp")
        encoding = encodingOfCodePage(value, encoding);
    else if (k == "fcharset")
        encoding = encodingOfCharset(value, encoding);
}

std::string RtfState::DecodeUnicode(int32_t code) const
{
    // Writers give the characters above U+7FFF as negative numbers (the 16-bit value read as
    // signed).
    int64_t value = code;
    // For example, -3913 becomes 61623 (0xF0B7). A code below -65536 is still negative afterwards
    // and yields an empty string.
    if (value < 0)
        value += 65536;
    if (value < 0 || value > 0x10FFFF)
        return "";
    // In a Mac document a code that fits a byte is taken as native; a larger one can only mean
    // a Unicode character, so it is converted as in any other document.
    if (encoding <= 0 && value <= 0xFF)
        return std::string(1, static_cast<char>(value));
    return convert(kUnicode, nativeencoding, platform::Chr(static_cast<uint32_t>(value)));
}
