#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

// The framework's text functions, on UTF-8 std::string. Positions and lengths count characters
// (Unicode code points), starting at 1, unless the name ends in B (bytes). As in the framework,
// searching, replacing and comparing ignore letter case unless the name ends in B or a binary
// mode is asked for. Invalid UTF-8 never crashes: each byte of an ill-formed sequence counts as
// one character, so byte strings (binary reads) can go through them too.
namespace platform {

// --- Numbers ---------------------------------------------------------------------------------

// The leading number of a text: optional blanks, then an optionally signed decimal number with an
// optional fraction and exponent ("-12.5e3"); "&h"/"&o"/"&b" read hexadecimal, octal and binary
// digits. Reading stops at the first character that does not fit; no number gives 0.
double Val(std::string_view text);
inline double Val(const std::string& text) { return Val(std::string_view(text)); }
inline double Val(const char* text) { return Val(std::string_view(text)); }

// Plain decimal text of a number: integers as all their digits ("-42"); a double with no fraction
// below 1e15 as an integer ("3"), any other with up to 7 significant digits ("0.3333333",
// "1.5e+20").
template<std::integral T>
std::string Str(T value)
{
    return std::to_string(value);
}
std::string Str(double value);
inline std::string Str(float value) { return Str(static_cast<double>(value)); }

// A number written by a pattern:
//   0   a digit, always written          #  a digit, written when significant
//   .   the decimal point                ,  thousands grouping (anywhere in the integer part)
//   %   multiplies by 100 and writes %   \x writes x literally; other characters are literal
//   up to three sections "positive;negative;zero" (a negative value in the first section gets
//   a leading "-").
// The value is rounded half away from zero to the pattern's decimals. The integer part always
// has at least one digit ("#" of 0 gives "0", "#.0" of 0.25 gives "0.3"), so no count or time ever
// prints as an empty text. Point and grouping are "." and ",", independent of the locale, so
// that cell texts are the same everywhere.
std::string Format(double value, const std::string& pattern);

// Upper-case hexadecimal digits of the value, read as an unsigned number of its own width
// (Hex(int32_t(-1)) is "FFFFFFFF"), without leading zeros.
std::string hexDigits(uint64_t value);
template<std::integral T>
std::string Hex(T value)
{
    return hexDigits(static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(value)));
}

// --- Characters --------------------------------------------------------------------------------

// The character with the code point `code` as UTF-8; an invalid code point gives U+FFFD.
std::string Chr(uint32_t code);
// The code point of the first character, 0 for the empty text; the byte's value when the text
// does not begin with well-formed UTF-8.
uint32_t Asc(const std::string& text);
// One byte / the first byte (0 for the empty text).
std::string ChrB(uint8_t byte);
uint8_t AscB(const std::string& text);

// --- Length and pieces ------------------------------------------------------------------------

int Len(const std::string& text);
inline int LenB(const std::string& text) { return static_cast<int>(text.size()); }
// The first / last `count` characters (all of them when count exceeds the length, "" when <= 0).
std::string Left(const std::string& text, int count);
std::string Right(const std::string& text, int count);
// From character `start` (1-based; values below 1 count as 1) to the end, or `count` characters.
std::string Mid(const std::string& text, int start);
std::string Mid(const std::string& text, int start, int count);
std::string LeftB(const std::string& text, int count);
std::string RightB(const std::string& text, int count);
std::string MidB(const std::string& text, int start);
std::string MidB(const std::string& text, int start, int count);

// --- Searching ---------------------------------------------------------------------------------

// The character position (1-based) of the first occurrence of `find` at or after `start`,
// letter case ignored; 0 when absent or when `find` is empty.
int InStr(const std::string& source, const std::string& find);
int InStr(int start, const std::string& source, const std::string& find);
// The same with exact bytes and byte positions.
int InStrB(const std::string& source, const std::string& find);
int InStrB(int start, const std::string& source, const std::string& find);

// Fields separated by `separator` (letter case ignored), numbered from 1: field 1 runs to the
// first separator, the last from the last separator to the end. CountFields is the number of
// separators plus one (0 for the empty text); NthField outside 1 ... CountFields gives "". An
// empty separator gives the whole text as field 1.
int CountFields(const std::string& source, const std::string& separator);
std::string NthField(const std::string& source, const std::string& separator, int index);
int CountFieldsB(const std::string& source, const std::string& separator);
std::string NthFieldB(const std::string& source, const std::string& separator, int index);

// --- Replacing ---------------------------------------------------------------------------------

// The first / every occurrence of `find` (letter case ignored) replaced by `replacement`; the
// replacement text is not searched again. An empty `find` leaves the text unchanged.
std::string Replace(const std::string& source, const std::string& find, const std::string& replacement);
std::string ReplaceAll(const std::string& source, const std::string& find, const std::string& replacement);
// The same with exact bytes.
std::string ReplaceB(const std::string& source, const std::string& find, const std::string& replacement);
std::string ReplaceAllB(const std::string& source, const std::string& find, const std::string& replacement);

// --- Case and blanks ---------------------------------------------------------------------------

std::string Uppercase(const std::string& text);
std::string Lowercase(const std::string& text);
std::string Titlecase(const std::string& text);
// Without leading / trailing / both white space (Unicode white space, including tabs and line
// breaks).
std::string Trim(const std::string& text);
std::string LTrim(const std::string& text);
std::string RTrim(const std::string& text);

// --- Comparing ---------------------------------------------------------------------------------

enum StrCompMode { kStrCompBinary = 0, kStrCompText = 1 };
// -1, 0 or 1. Mode 0 compares bytes (so letter case counts); mode 1 ignores letter case.
int StrComp(const std::string& a, const std::string& b, int mode);

// The framework's "=" and "<" on texts: letter case ignored (Unicode simple case folding), then
// code point order. Sorting with textLess and searching with textEquals agree.
bool textEquals(const std::string& a, const std::string& b);
int textCompare(const std::string& a, const std::string& b);
inline bool textLess(const std::string& a, const std::string& b) { return textCompare(a, b) < 0; }
// The sort key of a text: its case-folded form, written so that comparing two keys byte by byte
// gives textCompare's order (and equal keys mean textEquals). Fold once per text, then sort or
// look up by key without folding inside every comparison.
std::string textSortKey(std::string_view text);
void appendTextSortKey(std::string& key, std::string_view text);
// The key of the order people expect in a list: letter case ignored as in textSortKey, and each
// run of ASCII digits ordered by its value ("2:30" before "10:05", "64 kbps" before "352 kbps");
// runs that differ only in leading zeros are equal. A digit run sorts where any digit would
// against the characters around it. Compare two keys byte by byte (unsigned).
std::string naturalSortKey(std::string_view text);
void appendNaturalSortKey(std::string& key, std::string_view text);

// --- Encodings ---------------------------------------------------------------------------------

// True when the bytes are well-formed UTF-8.
bool isValidUtf8(const std::string& bytes);
// The bytes with every ill-formed sequence replaced by U+FFFD (well-formed text is unchanged).
std::string toValidUtf8(const std::string& bytes);

// Common line ends.
inline constexpr char kCR[] = "\r";
inline constexpr char kLF[] = "\n";

} // namespace platform
