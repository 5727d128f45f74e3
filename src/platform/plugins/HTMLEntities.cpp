/*
 * Decodes HTML character references in one left-to-right pass, and cuts a text at each occurrence
 * of a separator. The decoder hands the text between "&" and the next ";" to a lookup that returns
 * a code point, or 0 for no match, and copies what fails unchanged. Decoded output is not scanned
 * again, so "&amp;lt;" becomes "&lt;". The splitter is independent of the decoder and stores
 * views, not copies.
 */
#include "platform/plugins/HTMLEntities.h"

#include "platform/core/Text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace platform {

namespace {

struct NamedEntity {
    const char* name;
    uint32_t code;
};

// Matching is case-sensitive: "Auml" is 196 but "auml" is 228. No entry may have code 0, which
// means no match.
const NamedEntity kEntities[] = {
    {"amp", 38},      {"lt", 60},       {"gt", 62},       {"quot", 34},     {"apos", 39},     {"nbsp", 160},
    {"iexcl", 161},   {"cent", 162},    {"pound", 163},   {"euro", 8364},   {"yen", 165},     {"sect", 167},
    {"copy", 169},    {"laquo", 171},   {"reg", 174},     {"deg", 176},     {"plusmn", 177},  {"micro", 181},
    {"para", 182},    {"middot", 183},  {"raquo", 187},   {"iquest", 191},  {"times", 215},   {"divide", 247},
    {"szlig", 223},   {"agrave", 224},  {"aacute", 225},  {"acirc", 226},   {"atilde", 227},  {"auml", 228},
    {"aring", 229},   {"aelig", 230},   {"ccedil", 231},  {"egrave", 232},  {"eacute", 233},  {"ecirc", 234},
    {"euml", 235},    {"igrave", 236},  {"iacute", 237},  {"icirc", 238},   {"iuml", 239},    {"ntilde", 241},
    {"ograve", 242},  {"oacute", 243},  {"ocirc", 244},   {"otilde", 245},  {"ouml", 246},    {"oslash", 248},
    {"ugrave", 249},  {"uacute", 250},  {"ucirc", 251},   {"uuml", 252},    {"yacute", 253},  {"yuml", 255},
    {"Agrave", 192},  {"Aacute", 193},  {"Acirc", 194},   {"Atilde", 195},  {"Auml", 196},    {"Aring", 197},
    {"AElig", 198},   {"Ccedil", 199},  {"Egrave", 200},  {"Eacute", 201},  {"Ecirc", 202},   {"Euml", 203},
    {"Igrave", 204},  {"Iacute", 205},  {"Icirc", 206},   {"Iuml", 207},    {"Ntilde", 209},  {"Ograve", 210},
    {"Oacute", 211},  {"Ocirc", 212},   {"Otilde", 213},  {"Ouml", 214},    {"Oslash", 216},  {"Ugrave", 217},
    {"Uacute", 218},  {"Ucirc", 219},   {"Uuml", 220},    {"Yacute", 221},  {"oelig", 339},   {"OElig", 338},
    {"ndash", 8211},  {"mdash", 8212},  {"lsquo", 8216},  {"rsquo", 8217},  {"ldquo", 8220},  {"rdquo", 8221},
    {"hellip", 8230}, {"trade", 8482},
};

// The code of the reference `body` (the text between "&" and ";"), or 0.
uint32_t referenceCode(std::string_view body)
{
    if (body.size() >= 2 && body[0] == '#') {
        const bool hex = body[1] == 'x' || body[1] == 'X';
        std::string_view digits = body.substr(hex ? 2 : 1);
        // Eight digits at most keep the sum within 32 bits (FFFFFFFF just fits), so the range
        // check below sees the true value and not a wrapped one.
        if (digits.empty() || digits.size() > 8)
            return 0;
        uint32_t code = 0;
        for (char c : digits) {
            int v = -1;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            if (v < 0)
                return 0;
            code = code * (hex ? 16 : 10) + static_cast<uint32_t>(v);
        }
        // Zero, surrogates such as D800 and values above 10FFFF are not characters; returning 0
        // leaves the reference as written.
        return (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) ? 0 : code;
    }
    for (const NamedEntity& e : kEntities)
        if (body == e.name)
            return e.code;
    return 0;
}

} // namespace

std::string DecodingFromHTMLMBS(const std::string& text)
{
    if (text.find('&') == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '&') {
            const size_t semicolon = text.find(';', i + 1);
            // The distance includes the "&", so a body has at most 11 characters; the longest
            // numeric form accepted, "#x" and eight digits, needs 10.
            if (semicolon != std::string::npos && semicolon - i <= 12) {
                if (uint32_t code = referenceCode(std::string_view(text).substr(i + 1, semicolon - i - 1))) {
                    out += Chr(code);
                    i = semicolon + 1;
                    continue;
                }
            }
        }
        // After a failed reference only the "&" is copied, so the scan resumes right behind it: in
        // "&&lt;" the first "&" stays and the second still decodes to "<".
        out += text[i++];
    }
    return out;
}

bool SplitMBS::Split(std::string_view searchin, std::string_view searchfor)
{
    m_pieces.clear();
    if (searchfor.empty() || searchin.find(searchfor) == std::string_view::npos)
        return false;
    size_t from = 0;
    while (true) {
        const size_t at = searchin.find(searchfor, from);
        if (at == std::string_view::npos) {
            m_pieces.push_back(searchin.substr(from));
            return true;
        }
        // Neighbouring separators give an empty piece: "a,,b" cut at "," yields "a", "" and "b".
        m_pieces.push_back(searchin.substr(from, at - from));
        // The search resumes past the whole separator, so matches never overlap: "aaa" cut at "aa"
        // yields "" and "a".
        from = at + searchfor.size();
    }
}

} // namespace platform
