#include "platform/core/Text.h"

#include "platform/core/Utf8.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

using detail::decodeUtf8At;

// Callers use this to choose a shortcut: in pure ASCII text, byte offsets and character indexes
// are the same. An empty string counts as ASCII.
bool isAscii(const std::string& s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

unsigned char asciiLower(unsigned char c)
{
    // Plain arithmetic rather than tolower, so the user's locale has no influence. Bytes from 0x80
    // up pass through unchanged.
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// The byte offset of character `index` (0-based), or the text's size when it has fewer.
size_t byteOffsetOfChar(const std::string& s, int64_t index)
{
    size_t pos = 0;
    // Characters vary in length, so the walk has to start at the front and costs time in
    // proportion to the index. In "éab", index 2 gives byte 3. A zero or negative index gives 0.
    // Progress depends on the decoder reporting a length of at least 1.
    while (index > 0 && pos < s.size()) {
        pos += decodeUtf8At(s, pos).length;
        --index;
    }
    return pos;
}

// A character with letter case folded away; lone bytes of ill-formed text fold to values
// outside Unicode, so they match only themselves.
uint32_t foldedAt(const std::string& s, size_t offset, uint8_t& length)
{
    const detail::DecodedChar d = decodeUtf8At(s, offset);
    // This is the length of the character as it stands in the source, not of its folded form,
    // because callers use it to step through the source.
    length = d.length;
    if (!d.wellFormed)
        return 0x110000u + d.code;
    if (d.code < 0x80)
        return asciiLower(static_cast<unsigned char>(d.code));
    // Simple folding maps one character to one character, so folded texts can be compared position
    // by position. The price is that "ß" does not match "ss".
    return static_cast<uint32_t>(u_foldCase(static_cast<UChar32>(d.code), U_FOLD_CASE_DEFAULT));
}

// A text as folded characters, with the way back to its bytes. The offsets refer to the original
// string, including any part skipped before the first folded character.
struct FoldedText {
    std::vector<uint32_t> chars;
    // Holds one entry more than chars, so a match that ends with the last character can still look
    // up its end.
    std::vector<size_t> offsets; // byte offset of each character, plus the end
};

// fromByte must be the start of a character, otherwise the first entries are stray bytes.
FoldedText fold(const std::string& s, size_t fromByte = 0)
{
    FoldedText t;
    size_t pos = fromByte;
    while (pos < s.size()) {
        uint8_t len = 0;
        t.chars.push_back(foldedAt(s, pos, len));
        t.offsets.push_back(pos);
        pos += len;
    }
    t.offsets.push_back(pos);
    return t;
}

// A half-open byte range in the source string. Its length can differ from that of the searched
// text, since characters that fold alike may take different numbers of bytes.
struct Match {
    size_t begin; // bytes
    size_t end;
};

// Every non-overlapping occurrence of `find` in `source`, letter case ignored, from byte
// `fromByte` on; at most `limit` of them.
std::vector<Match> findFolded(const std::string& source, const std::string& find, size_t fromByte, size_t limit)
{
    std::vector<Match> matches;
    // An empty search text matches nowhere. Replacing it therefore returns the source as it is,
    // and splitting by it gives a single field.
    if (find.empty() || fromByte >= source.size())
        return matches;
    // Both texts must be ASCII for the byte loop: the Kelvin sign U+212A folds to a plain k, so a
    // non-ASCII search text can still match ASCII source.
    if (isAscii(source) && isAscii(find)) {
        const size_t n = find.size();
        size_t i = fromByte;
        while (i + n <= source.size() && matches.size() < limit) {
            size_t k = 0;
            while (k < n && asciiLower(static_cast<unsigned char>(source[i + k])) == asciiLower(static_cast<unsigned char>(find[k])))
                ++k;
            if (k == n) {
                matches.push_back({i, i + n});
                // Continuing after the match keeps the ranges from overlapping: "aa" in "aaa" is
                // found once, at bytes 0 to 2.
                i += n;
            } else {
                ++i;
            }
        }
        return matches;
    }
    // From here on i counts folded characters from fromByte, not bytes. The offsets turn it back
    // into byte positions when a match is recorded.
    const FoldedText s = fold(source, fromByte);
    const FoldedText f = fold(find);
    const size_t n = f.chars.size();
    size_t i = 0;
    while (i + n <= s.chars.size() && matches.size() < limit) {
        if (std::equal(f.chars.begin(), f.chars.end(), s.chars.begin() + static_cast<std::ptrdiff_t>(i))) {
            // The end comes from the source's own offsets rather than from find.size(): a "k" of
            // one byte can match a Kelvin sign of three.
            matches.push_back({s.offsets[i], s.offsets[i + n]});
            i += n;
        } else {
            ++i;
        }
    }
    return matches;
}

// The byte-for-byte counterpart of findFolded, with the same ascending, non-overlapping result. It
// knows nothing of characters, so a range may begin or end inside one.
std::vector<Match> findExact(const std::string& source, const std::string& find, size_t fromByte, size_t limit)
{
    std::vector<Match> matches;
    if (find.empty())
        return matches;
    size_t pos = fromByte;
    while (matches.size() < limit && pos <= source.size()) {
        pos = source.find(find, pos);
        if (pos == std::string::npos)
            break;
        matches.push_back({pos, pos + find.size()});
        pos += find.size();
    }
    return matches;
}

// The reverse of byteOffsetOfChar: counts the characters that start before the offset. In "éa",
// byte 2 gives 1. An offset inside a character counts that character too.
int charIndexOfByte(const std::string& s, size_t byteOffset)
{
    int index = 0;
    size_t pos = 0;
    while (pos < byteOffset && pos < s.size()) {
        pos += decodeUtf8At(s, pos).length;
        ++index;
    }
    return index;
}

// Builds the result in one pass by copying the gap before each match and then the replacement. The
// matches must be ascending and must not overlap, or the gap length m.begin - last would wrap
// around.
std::string replaceMatches(const std::string& source, const std::vector<Match>& matches, const std::string& replacement)
{
    if (matches.empty())
        return source;
    std::string out;
    // An upper bound on the result's size, since the matched text itself is not copied. The
    // appends below therefore never reallocate.
    out.reserve(source.size() + matches.size() * replacement.size());
    size_t last = 0;
    for (const Match& m : matches) {
        out.append(source, last, m.begin - last);
        out += replacement;
        last = m.end;
    }
    out.append(source, last, std::string::npos);
    return out;
}

// Separators at the ends still delimit fields: "a,b," has three, the last one empty. An empty
// source has none, while a source without any separator has one.
int countFieldsWith(const std::string& source, const std::vector<Match>& separators)
{
    if (source.empty())
        return 0;
    return static_cast<int>(separators.size()) + 1;
}

// Field `index` lies between separators index - 1 and index, counted from 1. For "a,b,c" and index
// 2 the separators are at bytes 1 and 3, so the field runs from 2 to 3 and is "b".
std::string nthFieldWith(const std::string& source, const std::vector<Match>& separators, int index)
{
    // The list may have been cut off after `index` separators. The count is then index + 1, which
    // is still enough to tell that the wanted field is not the last one.
    const int count = countFieldsWith(source, separators);
    if (index < 1 || index > count)
        return std::string();
    const size_t begin = index == 1 ? 0 : separators[static_cast<size_t>(index - 2)].end;
    const size_t end = index == count ? source.size() : separators[static_cast<size_t>(index - 1)].begin;
    return source.substr(begin, end - begin);
}

bool isWhiteSpaceAt(const std::string& s, size_t offset, uint8_t& length)
{
    const detail::DecodedChar d = decodeUtf8At(s, offset);
    length = d.length;
    // Bytes of ill-formed text never count as blanks, so trimming stops at them.
    return d.wellFormed && u_isUWhiteSpace(static_cast<UChar32>(d.code));
}

// The character starting before byte `end` (one step back over continuation bytes, but only as
// far as a well-formed character reaches).
size_t previousCharStart(const std::string& s, size_t end)
{
    // No UTF-8 character is longer than four bytes. The end must be at least 1, because the
    // fallback below subtracts from it.
    for (size_t back = 1; back <= 4 && back <= end; ++back) {
        const size_t start = end - back;
        const detail::DecodedChar d = decodeUtf8At(s, start);
        // The decoded character must stop exactly at `end`. For "a" followed by a no-break space
        // (C2 A0) and end 3, one step back lands on a continuation byte, and two steps back find
        // the character at 1.
        if (d.wellFormed && start + d.length == end)
            return start;
    }
    return end - 1;
}

// The value of `how` selects the mapping: 0 is upper case, 1 is lower case and anything else is
// title case.
std::string caseMapped(const std::string& text, int how)
{
    // Title case goes to ICU even for ASCII, because it needs word boundaries and not just a
    // mapping per letter.
    if (isAscii(text) && how != 2) {
        std::string out = text;
        for (char& c : out) {
            const auto u = static_cast<unsigned char>(c);
            if (how == 0 && u >= 'a' && u <= 'z')
                c = static_cast<char>(u - 32);
            else if (how == 1 && u >= 'A' && u <= 'Z')
                c = static_cast<char>(u + 32);
        }
        return out;
    }
    // Broken bytes are replaced first, so in this branch they come out as U+FFFD. ICU applies full
    // case mapping, which can change the length: "ß" in upper case becomes "SS".
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(toValidUtf8(text));
    // The root locale keeps the result the same for every user. Under Turkish rules, for example,
    // "i" would become a dotted capital.
    const icu::Locale& root = icu::Locale::getRoot();
    if (how == 0)
        u.toUpper(root);
    else if (how == 1)
        u.toLower(root);
    else
        u.toTitle(nullptr, root);
    std::string out;
    u.toUTF8String(out);
    return out;
}

// --- Format -----------------------------------------------------------------------------------

struct Section {
    // Literal text seen before the first digit placeholder or point.
    std::string prefix;
    // All literal text from there on, even when more placeholders follow it.
    std::string suffix;
    int integerPlaceholders = 0;
    int integerZeros = 0; // digits always written before the point
    // Also the number of places the value is rounded to.
    int fractionPlaceholders = 0;
    int fractionZeros = 0; // digits always written after the point (up to the last 0)
    bool hasPoint = false;
    // Set by a comma anywhere before the point. Its position does not matter, as groups are always
    // of three digits.
    bool grouping = false;
    bool percent = false;
};

// Reads one section from left to right into counts and literals. "#,##0.0#" gives four integer
// placeholders with one zero, grouping, and two fraction placeholders of which one is always
// written.
Section parseSection(const std::string& pattern)
{
    Section s;
    bool seenDigit = false;
    bool inFraction = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        std::string literal;
        if (c == '\\' && i + 1 < pattern.size()) {
            // The escaped character is taken whole, since it may be several bytes long. Adding its
            // length moves i from the backslash to the character's last byte, and the loop then
            // steps past it.
            const detail::DecodedChar d = decodeUtf8At(pattern, i + 1);
            literal = pattern.substr(i + 1, d.length);
            i += d.length;
        } else if (c == '0' || c == '#') {
            seenDigit = true;
            if (inFraction) {
                ++s.fractionPlaceholders;
                if (c == '0')
                    s.fractionZeros = s.fractionPlaceholders;
            } else {
                ++s.integerPlaceholders;
                if (c == '0')
                    ++s.integerZeros;
            }
            continue;
        } else if (c == '.' && !inFraction) {
            inFraction = true;
            s.hasPoint = true;
            // A point counts as the start of the number, so the text after it goes to the suffix
            // even in a pattern such as ".##".
            seenDigit = true;
            continue;
        } else if (c == ',' && !inFraction) {
            // Only commas before the point ask for grouping. A later one falls through to the
            // literals, as does a second point.
            s.grouping = true;
            continue;
        } else {
            // The sign sets the flag and is also kept as literal text, so it appears where the
            // pattern has it.
            if (c == '%')
                s.percent = true;
            const detail::DecodedChar d = decodeUtf8At(pattern, i);
            literal = pattern.substr(i, d.length);
            i += d.length - 1;
        }
        (seenDigit ? s.suffix : s.prefix) += literal;
    }
    return s;
}

// Decimal digits of |value| rounded half away from zero to `decimals` places: the integer part
// (no leading zeros, empty for 0) and exactly `decimals` fraction digits. Rounding works on the
// shortest decimal form of the double, so 4.35 rounds to 4.4 as a person expects.
void roundedDigits(double value, int decimals, std::string& integerPart, std::string& fractionPart)
{
    char buffer[64];
    // Sixteen significant digits hide the binary error of most short decimals: 4.35 is written as
    // 4.350000000000000, although the stored double lies slightly below it.
    std::snprintf(buffer, sizeof buffer, "%.15e", std::fabs(value));
    // d.ddddddddddddddde[+-]xx
    std::string digits;
    digits += buffer[0];
    // Starting at buffer + 2 steps over the decimal point without looking at it, so a locale that
    // writes a comma there does no harm.
    digits.append(buffer + 2, 15);
    const int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
    // digits[k] has the place value 10^(exponent - k).
    const int keep = exponent + 1 + decimals; // digits to keep from the front
    std::vector<int> kept;
    if (keep > 0) {
        // Places beyond the sixteen available digits are filled with zeros.
        for (int k = 0; k < keep; ++k)
            kept.push_back(k < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(k)] - '0' : 0);
        const bool roundUp = keep < static_cast<int>(digits.size()) && digits[static_cast<size_t>(keep)] >= '5';
        if (roundUp) {
            int k = keep - 1;
            // Carries through the nines: 9.96 to one decimal keeps 9 and 9, both turn to 0, and a
            // 1 is put in front. The digits 100 then split into 10 and 0.
            while (k >= 0 && kept[static_cast<size_t>(k)] == 9) {
                kept[static_cast<size_t>(k)] = 0;
                --k;
            }
            if (k >= 0)
                ++kept[static_cast<size_t>(k)];
            else
                kept.insert(kept.begin(), 1);
        }
    } else if (keep == 0 && digits[0] >= '5') {
        kept.push_back(1); // 0.06 to one decimal is 0.1
    }
    // kept now holds the number times 10^decimals, most significant first.
    std::string all;
    for (int d : kept)
        all += static_cast<char>('0' + d);
    // Values below 1 can have fewer digits than decimals. 0.05 to three places keeps 5 and 0,
    // which must become 050 before the split.
    if (static_cast<int>(all.size()) < decimals)
        all.insert(0, static_cast<size_t>(decimals) - all.size(), '0');
    integerPart = all.substr(0, all.size() - static_cast<size_t>(decimals));
    fractionPart = all.substr(all.size() - static_cast<size_t>(decimals));
    const size_t nonZero = integerPart.find_first_not_of('0');
    integerPart = nonZero == std::string::npos ? std::string() : integerPart.substr(nonZero);
}

// The sign of the value is ignored here, as roundedDigits takes the absolute value. The caller
// decides about the minus sign through withMinus.
std::string formatSection(double value, const Section& s, bool withMinus)
{
    // A section without digits ("zero") is only its text.
    if (s.integerPlaceholders == 0 && s.fractionPlaceholders == 0 && !s.hasPoint)
        return s.prefix + s.suffix;
    if (s.percent)
        value *= 100.0;
    std::string integerPart;
    std::string fractionPart;
    roundedDigits(value, s.fractionPlaceholders, integerPart, fractionPart);

    // At least one digit is always written before the point, so 0.5 under "#.##" gives "0.5".
    const int minIntegerDigits = std::max(1, s.integerZeros);
    if (static_cast<int>(integerPart.size()) < minIntegerDigits)
        integerPart.insert(0, static_cast<size_t>(minIntegerDigits) - integerPart.size(), '0');
    if (s.grouping) {
        std::string grouped;
        const size_t n = integerPart.size();
        for (size_t i = 0; i < n; ++i) {
            grouped += integerPart[i];
            // A comma follows a digit when a multiple of three digits is still to come, as in
            // 1,234,567. The leading zeros are already in place, so they are grouped too: 5 under
            // "0,000" gives "0,005".
            const size_t left = n - i - 1;
            if (left > 0 && left % 3 == 0)
                grouped += ',';
        }
        integerPart = grouped;
    }
    // Optional fraction digits are written only when they are not trailing zeros.
    size_t shown = fractionPart.size();
    // Under "0.0#", 1.5 has the fraction 50 and is shown as 1.5, while 2 has 00 and is shown as
    // 2.0.
    while (shown > static_cast<size_t>(s.fractionZeros) && fractionPart[shown - 1] == '0')
        --shown;
    fractionPart.resize(shown);

    // Tests the digits as written, not the value: -0.001 under "0.00" has rounded to zero and gets
    // no minus sign. The comma is in the set because grouping may already have added some.
    const bool isZero = integerPart.find_first_not_of("0,") == std::string::npos &&
                        fractionPart.find_first_not_of('0') == std::string::npos;
    std::string out = s.prefix;
    // The minus sign stands after the prefix, directly before the digits: -5 under "$0" gives
    // "$-5".
    if (withMinus && !isZero)
        out += '-';
    out += integerPart;
    // The point is dropped together with the last fraction digit, so 5 under "0.#" is just "5".
    if (!fractionPart.empty())
        out += '.' + fractionPart;
    out += s.suffix;
    return out;
}

} // namespace

// --- Numbers -------------------------------------------------------------------------------------

double Val(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i + 1 < text.size() && text[i] == '&') {
        const char kind = static_cast<char>(asciiLower(static_cast<unsigned char>(text[i + 1])));
        int base = kind == 'h' ? 16 : kind == 'o' ? 8 : kind == 'b' ? 2 : 0;
        if (base != 0) {
            double result = 0;
            for (size_t k = i + 2; k < text.size(); ++k) {
                const unsigned char c = asciiLower(static_cast<unsigned char>(text[k]));
                int digit = -1;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                if (digit < 0 || digit >= base)
                    break;
                result = result * base + digit;
            }
            return result;
        }
        return 0;
    }
    // The longest prefix that is a decimal number: sign, digits, point, digits, exponent.
    size_t end = i;
    if (end < text.size() && (text[end] == '+' || text[end] == '-'))
        ++end;
    const size_t digitsStart = end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
    size_t mantissaDigits = end - digitsStart;
    if (end < text.size() && text[end] == '.') {
        size_t k = end + 1;
        while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])))
            ++k;
        mantissaDigits += k - end - 1;
        if (mantissaDigits > 0)
            end = k;
    }
    if (mantissaDigits == 0)
        return 0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t k = end + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-'))
            ++k;
        const size_t expDigits = k;
        while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])))
            ++k;
        if (k > expDigits)
            end = k;
    }
    std::string_view number = text.substr(i, end - i);
    if (!number.empty() && number[0] == '+')
        number.remove_prefix(1);
    double result = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), result);
    if (ec == std::errc::result_out_of_range)
        return number[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    (void)ptr;
    return result;
}

std::string Str(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // Whole numbers below 1e15 are written in full, without point or exponent, and the limit keeps
    // the cast within the range of long long. Other values get seven significant digits, so
    // 3.14159265 becomes "3.141593".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    // The form of printf's %.7g, but always with a decimal point: the C library's own formatting
    // follows the user's locale (a comma in German), and Str's text is read back by Val.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    (void)ec; // 32 characters hold any double in this form
    return std::string(buffer, end);
}

std::string Format(double value, const std::string& pattern)
{
    if (std::isnan(value))
        return "NAN";
    // NaN and infinity must be answered before any digits are made: roundedDigits searches the
    // printed value for its exponent's 'e', which printf does not write for them.
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    std::vector<std::string> sections(1);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\' && i + 1 < pattern.size()) {
            // The backslash is kept, because parseSection has to see the escape as well. Here it
            // only prevents an escaped semicolon from ending the section.
            sections.back() += pattern.substr(i, 2);
            ++i;
        } else if (pattern[i] == ';' && sections.size() < 3) {
            sections.emplace_back();
        } else {
            sections.back() += pattern[i];
        }
    }
    if (value == 0 && sections.size() >= 3)
        return formatSection(0, parseSection(sections[2]), false);
    // A negative section receives the absolute value and no minus sign, so the pattern itself must
    // show the sign: "0;(0)" turns -5 into "(5)". The choice is made on the value before rounding.
    if (value < 0 && sections.size() >= 2)
        return formatSection(-value, parseSection(sections[1]), false);
    return formatSection(std::fabs(value), parseSection(sections[0]), value < 0);
}

std::string hexDigits(uint64_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The loop body runs once even for 0, which therefore gives "0" and not an empty string.
    do {
        out.insert(out.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return out;
}

// --- Characters -------------------------------------------------------------------------------

std::string Chr(uint32_t code)
{
    std::string out;
    detail::appendUtf8(out, code);
    return out;
}

uint32_t Asc(const std::string& text)
{
    if (text.empty())
        return 0;
    return decodeUtf8At(text, 0).code;
}

std::string ChrB(uint8_t byte)
{
    return std::string(1, static_cast<char>(byte));
}

uint8_t AscB(const std::string& text)
{
    return text.empty() ? 0 : static_cast<uint8_t>(text[0]);
}

// --- Length and pieces ------------------------------------------------------------------------

int Len(const std::string& text)
{
    // Avoids decoding when every character is one byte.
    if (isAscii(text))
        return static_cast<int>(text.size());
    int count = 0;
    for (size_t pos = 0; pos < text.size(); pos += decodeUtf8At(text, pos).length)
        ++count;
    return count;
}

std::string Left(const std::string& text, int count)
{
    if (count <= 0)
        return std::string();
    // A count beyond the end yields the text's size as offset, so the whole text is returned.
    return text.substr(0, byteOffsetOfChar(text, count));
}

std::string Right(const std::string& text, int count)
{
    if (count <= 0)
        return std::string();
    const int length = Len(text);
    if (count >= length)
        return text;
    // The count is now below the length, so the index of the first kept character is at least 1.
    return text.substr(byteOffsetOfChar(text, length - count));
}

std::string Mid(const std::string& text, int start)
{
    // A start below 1 is treated as 1. A start past the end gives the text's size, for which
    // substr returns an empty string rather than throwing.
    const size_t from = byteOffsetOfChar(text, std::max(start, 1) - 1);
    return text.substr(from);
}

std::string Mid(const std::string& text, int start, int count)
{
    if (count <= 0)
        return std::string();
    const size_t from = byteOffsetOfChar(text, std::max(start, 1) - 1);
    size_t to = from;
    // Walks on from the first character instead of computing start + count, so a very large count
    // cannot overflow and simply stops at the end.
    for (int k = 0; k < count && to < text.size(); ++k)
        to += decodeUtf8At(text, to).length;
    return text.substr(from, to - from);
}

std::string LeftB(const std::string& text, int count)
{
    return count <= 0 ? std::string() : text.substr(0, static_cast<size_t>(count));
}

std::string RightB(const std::string& text, int count)
{
    if (count <= 0)
        return std::string();
    const size_t n = std::min(text.size(), static_cast<size_t>(count));
    return text.substr(text.size() - n);
}

std::string MidB(const std::string& text, int start)
{
    const size_t from = static_cast<size_t>(std::max(start, 1) - 1);
    // The check is needed because substr throws when the position lies beyond the end.
    return from >= text.size() ? std::string() : text.substr(from);
}

std::string MidB(const std::string& text, int start, int count)
{
    const size_t from = static_cast<size_t>(std::max(start, 1) - 1);
    if (count <= 0 || from >= text.size())
        return std::string();
    return text.substr(from, static_cast<size_t>(count));
}

// --- Searching -------------------------------------------------------------------------------

int InStr(const std::string& source, const std::string& find)
{
    return InStr(1, source, find);
}

int InStr(int start, const std::string& source, const std::string& find)
{
    const int startChar = std::max(start, 1) - 1;
    const size_t fromByte = byteOffsetOfChar(source, startChar);
    const std::vector<Match> m = findFolded(source, find, fromByte, 1);
    if (m.empty())
        return 0;
    // The result counts from the beginning of the source, not from `start`: looking for "A" in
    // "abcabc" from 3 gives 4.
    return charIndexOfByte(source, m[0].begin) + 1;
}

int InStrB(const std::string& source, const std::string& find)
{
    return InStrB(1, source, find);
}

int InStrB(int start, const std::string& source, const std::string& find)
{
    const size_t from = static_cast<size_t>(std::max(start, 1) - 1);
    if (find.empty() || from >= source.size())
        return 0;
    const size_t pos = source.find(find, from);
    return pos == std::string::npos ? 0 : static_cast<int>(pos) + 1;
}

int CountFields(const std::string& source, const std::string& separator)
{
    return countFieldsWith(source, findFolded(source, separator, 0, SIZE_MAX));
}

std::string NthField(const std::string& source, const std::string& separator, int index)
{
    if (index < 1)
        return std::string();
    // The separator that ends the wanted field is the last one needed, so the search stops after
    // `index` matches.
    return nthFieldWith(source, findFolded(source, separator, 0, static_cast<size_t>(index)), index);
}

int CountFieldsB(const std::string& source, const std::string& separator)
{
    return countFieldsWith(source, findExact(source, separator, 0, SIZE_MAX));
}

std::string NthFieldB(const std::string& source, const std::string& separator, int index)
{
    if (index < 1)
        return std::string();
    return nthFieldWith(source, findExact(source, separator, 0, static_cast<size_t>(index)), index);
}

// --- Replacing -------------------------------------------------------------------------------

std::string Replace(const std::string& source, const std::string& find, const std::string& replacement)
{
    return replaceMatches(source, findFolded(source, find, 0, 1), replacement);
}

std::string ReplaceAll(const std::string& source, const std::string& find, const std::string& replacement)
{
    // The matches are all found in the source before anything is replaced, so a replacement that
    // contains the search text is not searched again: "aa" with "a" replaced by "aa" gives "aaaa".
    return replaceMatches(source, findFolded(source, find, 0, SIZE_MAX), replacement);
}

std::string ReplaceB(const std::string& source, const std::string& find, const std::string& replacement)
{
    return replaceMatches(source, findExact(source, find, 0, 1), replacement);
}

std::string ReplaceAllB(const std::string& source, const std::string& find, const std::string& replacement)
{
    return replaceMatches(source, findExact(source, find, 0, SIZE_MAX), replacement);
}

// --- Case and blanks -------------------------------------------------------------------------

std::string Uppercase(const std::string& text)
{
    return caseMapped(text, 0);
}

std::string Lowercase(const std::string& text)
{
    return caseMapped(text, 1);
}

std::string Titlecase(const std::string& text)
{
    return caseMapped(text, 2);
}

std::string LTrim(const std::string& text)
{
    size_t pos = 0;
    uint8_t len = 0;
    while (pos < text.size() && isWhiteSpaceAt(text, pos, len))
        pos += len;
    return text.substr(pos);
}

std::string RTrim(const std::string& text)
{
    size_t end = text.size();
    while (end > 0) {
        const size_t start = previousCharStart(text, end);
        uint8_t len = 0;
        // The decoder sees the whole text, including blanks already cut off, so a character is
        // removed only if it ends exactly at the current end.
        if (!isWhiteSpaceAt(text, start, len) || start + len != end)
            break;
        end = start;
    }
    return text.substr(0, end);
}

std::string Trim(const std::string& text)
{
    return RTrim(LTrim(text));
}

// --- Comparing ---------------------------------------------------------------------------------

int textCompare(const std::string& a, const std::string& b)
{
    // Each text has its own position, since characters that fold alike can differ in byte length.
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        // A pair of ASCII characters is compared without decoding. Letters are compared in lower
        // case, so an underscore sorts before them all.
        if (ca < 0x80 && cb < 0x80) {
            const unsigned char la = asciiLower(ca);
            const unsigned char lb = asciiLower(cb);
            if (la != lb)
                return la < lb ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        uint8_t lenA = 0;
        uint8_t lenB = 0;
        const uint32_t fa = foldedAt(a, i, lenA);
        const uint32_t fb = foldedAt(b, j, lenB);
        if (fa != fb)
            return fa < fb ? -1 : 1;
        i += lenA;
        j += lenB;
    }
    // Everything up to the shorter text's end was equal, so the text with characters left sorts
    // later: "ab" comes before "abc".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

namespace {

// The folds of the characters below U+0800 (ASCII and the two-byte ones: Latin, Greek, Cyrillic,
// Hebrew, Arabic ...), looked up once, so that a key of such text asks ICU nothing.
const uint32_t* twoByteFolds()
{
    // A local static is initialized once, even when several threads arrive together, and the table
    // is not changed afterwards. The returned pointer therefore stays usable between calls.
    static const auto table = [] {
        std::vector<uint32_t> folds(0x800);
        for (uint32_t c = 0; c < 0x800; ++c)
            folds[c] = static_cast<uint32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
        return folds;
    }();
    return table.data();
}

// Writes one character and returns the position after it. There is no bounds check, so the caller
// must have room for up to four bytes.
char* putUtf8(char* out, uint32_t f)
{
    if (f < 0x80) {
        *out++ = static_cast<char>(f);
    } else if (f < 0x800) {
        *out++ = static_cast<char>(0xC0 | (f >> 6));
        *out++ = static_cast<char>(0x80 | (f & 0x3F));
    } else if (f < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (f >> 12));
        *out++ = static_cast<char>(0x80 | ((f >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (f & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (f >> 18));
        *out++ = static_cast<char>(0x80 | ((f >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((f >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (f & 0x3F));
    }
    return out;
}

} // namespace

// Appends to whatever the key already holds, so a key can be built from several pieces. The bytes
// are chosen so that plain byte comparison of two texts' keys orders them as textCompare does.
void appendTextSortKey(std::string& key, std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    // A key takes at most two bytes per byte of text (a lone byte becomes a pair; no fold is more
    // than twice as long as its character), so it is written through a pointer into room made
    // once, and cut to its length at the end.
    const size_t start = key.size();
    // This may move the key's storage, so `text` must not be a view into `key`.
    key.resize(start + 2 * n);
    char* const begin = key.data() + start;
    char* out = begin;
    const uint32_t* folds = twoByteFolds();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            *out++ = static_cast<char>(asciiLower(c));
            ++i;
            continue;
        }
        // Decodes two-byte characters in place: C3 89 gives 0xC9, whose table entry is 0xE9. Leads
        // C0 and C1 are left out because they occur only in overlong forms, which go to the
        // general decoder below.
        if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
            out = putUtf8(out, folds[((c & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu)]);
            i += 2;
            continue;
        }
        const detail::DecodedChar d = detail::decodeUtf8(p + i, n - i);
        i += d.length;
        if (!d.wellFormed) {
            // A lone byte folds above every character (as in textCompare); 0xF8 never leads
            // well-formed UTF-8, so the pair sorts after all of them and by the byte's value.
            *out++ = static_cast<char>(0xF8);
            *out++ = static_cast<char>(d.code);
            continue;
        }
        // UTF-8 keeps code point order under byte comparison, and it is prefix-free.
        out = putUtf8(out, static_cast<uint32_t>(u_foldCase(static_cast<UChar32>(d.code), U_FOLD_CASE_DEFAULT)));
    }
    key.resize(start + static_cast<size_t>(out - begin));
}

std::string textSortKey(std::string_view text)
{
    std::string key;
    key.reserve(text.size());
    appendTextSortKey(key, text);
    return key;
}

std::string naturalSortKey(std::string_view text)
{
    std::string key;
    key.reserve(2 * text.size() + 4);
    appendNaturalSortKey(key, text);
    return key;
}

void appendNaturalSortKey(std::string& key, std::string_view text)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0;
    while (i < text.size()) {
        size_t end = i;
        while (end < text.size() && !isDigit(text[end]))
            ++end;
        // Digits are ASCII, so a run between them is whole UTF-8 (or whole lone bytes), and its
        // folded key holds no digit: the '0' below only ever starts a number.
        if (end > i)
            appendTextSortKey(key, text.substr(i, end - i));
        if (end == text.size())
            break;
        size_t first = end;
        while (first < text.size() && isDigit(text[first]))
            ++first;
        const size_t runEnd = first;
        first = end;
        while (first < runEnd && text[first] == '0')
            ++first;
        // '0', the count of significant digits in two bytes, then the digits: a longer number is
        // the larger one, numbers of one length compare digit by digit.
        const size_t digits = std::min<size_t>(runEnd - first, 0xFFFF);
        key += '0';
        key += static_cast<char>(digits >> 8);
        key += static_cast<char>(digits & 0xFF);
        key.append(text.substr(first, digits));
        i = runEnd;
    }
}

bool textEquals(const std::string& a, const std::string& b)
{
    // Identical bytes always fold alike, so this common case needs no folding. Different sizes
    // prove nothing, as equal characters may differ in length.
    if (a.size() == b.size() && a == b)
        return true;
    return textCompare(a, b) == 0;
}

int StrComp(const std::string& a, const std::string& b, int mode)
{
    // Any mode other than kStrCompBinary compares as text, ignoring case.
    if (mode == kStrCompBinary) {
        const int c = a.compare(b);
        // std::string::compare promises only a sign, so the result is reduced to -1, 0 or 1, as
        // textCompare returns.
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return textCompare(a, b);
}

// --- Encodings ---------------------------------------------------------------------------------

bool isValidUtf8(const std::string& bytes)
{
    for (size_t pos = 0; pos < bytes.size();) {
        const detail::DecodedChar d = decodeUtf8At(bytes, pos);
        if (!d.wellFormed)
            return false;
        pos += d.length;
    }
    return true;
}

std::string toValidUtf8(const std::string& bytes)
{
    // Valid input, including an empty string, comes back unchanged.
    if (isValidUtf8(bytes))
        return bytes;
    std::string out;
    out.reserve(bytes.size() + 8);
    // Remembers that the last piece was broken, so that stray continuation bytes after it are
    // absorbed. E2 82 41 gives one U+FFFD and then "A", while FF FF gives two, since FF is not a
    // continuation byte.
    bool previousBad = false;
    for (size_t pos = 0; pos < bytes.size();) {
        const detail::DecodedChar d = decodeUtf8At(bytes, pos);
        if (d.wellFormed) {
            out.append(bytes, pos, d.length);
            previousBad = false;
        } else if (!previousBad || (static_cast<unsigned char>(bytes[pos]) & 0xC0) != 0x80) {
            // A broken sequence (its lead and stray continuation bytes) becomes one U+FFFD.
            detail::appendUtf8(out, 0xFFFD);
            previousBad = true;
        }
        pos += d.length;
    }
    return out;
}

} // namespace platform
