/*
 * Splits an RTF stream into control words, labels and skipped stretches for the parsers of the
 * document and its tables. The functions share no state but the stream's position: each takes up
 * where the last one stopped. A token's end is found by reading one byte too many, which is then
 * pushed back unless it belongs to the token as its delimiter. Callers must therefore use the
 * functions in the order in which the bytes stand.
 */
#include "help/rtf/RtfModule.h"

#include "platform/runtime/Yield.h"

#include <limits>

namespace RtfModule {

namespace {

bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// A "-" is taken anywhere in the run; leadingNumber decides how much of the run counts.
bool isNumberByte(int c) { return (c >= '0' && c <= '9') || c == '-'; }

int hexDigit(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The leading optionally signed decimal number of the text ("-720", "12-3" gives 12, "-" gives
// 0), saturated at the 32-bit limits so that a run of digits cannot overflow.
int32_t leadingNumber(const std::string& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    int64_t value = 0;
    // The limit is 2147483648, one above the largest positive value, so that -2147483648 can still
    // be formed; a positive result is cut to 2147483647. Holding the value there also keeps the
    // multiplication by ten within 64 bits.
    constexpr int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit)
            value = limit;
    }
    if (negative)
        return static_cast<int32_t>(-value);
    return static_cast<int32_t>(value >= limit ? limit - 1 : value);
}

} // namespace

int readByte(const platform::Ref<platform::BinaryStream>& input)
{
    if (input->EOF())
        return -1;
    const std::string b = input->Read(1);
    if (b.empty())
        return -1;
    // The unsigned cast keeps bytes from 0x80 up positive, so that they are not mistaken for the
    // -1 of the end.
    return static_cast<unsigned char>(b[0]);
}

void pushBack(const platform::Ref<platform::BinaryStream>& input)
{
    // Call this only after a read that returned a byte; at the end of the input nothing was
    // consumed, and the step would repeat an older byte.
    input->Position = input->Position.get() - 1;
}

std::string asciiLowercase(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool RtfIsAlpha(const std::string& c)
{
    static const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The test for empty text is needed because find succeeds at 0 for it.
    return !c.empty() && letters.find(c) != std::string::npos;
}

bool RtfIsNumeric(const std::string& c)
{
    static const std::string digits = "0123456789";
    return !c.empty() && (digits.find(c) != std::string::npos || c[0] == '-');
}

void RtfParseCommand(const platform::Ref<platform::BinaryStream>& input, std::string& command, int32_t& parameter)
{
    command.clear();
    int c = readByte(input);
    if (c < 0) {
        parameter = 1;
        return;
    }
    if (c == '\'') {
        command.push_back('\'');
        // The two bytes are taken whatever they are; their leading hexadecimal digits count.
        const std::string digits = input->Read(2);
        // "e9" gives 14 * 16 + 9 = 233, "4g" gives 4 and "zz" gives 0.
        int32_t value = 0;
        for (char d : digits) {
            const int v = hexDigit(static_cast<unsigned char>(d));
            if (v < 0)
                break;
            value = value * 16 + v;
        }
        parameter = value;
        return;
    }
    if (!isLetter(c)) {
        command.push_back(static_cast<char>(c));
        return;
    }
    // In "\fs24 Text" the word is "fs", the number is 24 and the blank is dropped; in "\b\i" the
    // second backslash ends the word and is pushed back.
    while (c >= 0 && isLetter(c)) {
        command += static_cast<char>(c);
        c = readByte(input);
        platform::Yield();
    }
    std::string number;
    while (c >= 0 && isNumberByte(c)) {
        number += static_cast<char>(c);
        c = readByte(input);
        platform::Yield();
    }
    parameter = number.empty() ? 1 : leadingNumber(number);
    if (c >= 0 && c != ' ')
        pushBack(input);
}

std::string RtfParseLabel(const platform::Ref<platform::BinaryStream>& input)
{
    std::string label;
    for (int c = readByte(input); c >= 0; c = readByte(input)) {
        if (c == ';')
            break;
        if (c == '\\' || c == '{' || c == '}') {
            pushBack(input);
            break;
        }
        label += static_cast<char>(c);
        platform::Yield();
    }
    return label;
}

void skipBinary(const platform::Ref<platform::BinaryStream>& input, int32_t count)
{
    if (count < 1)
        return;
    // Past the end is the end: the reading loops then stop.
    const int64_t end = input->Length();
    // The sum is 64-bit, so a count near the 32-bit limit cannot wrap before it is compared with
    // the end.
    const int64_t target = input->Position.get() + count;
    input->Position = target > end ? end : target;
}

void RtfIgnoreGroup(const platform::Ref<platform::BinaryStream>& input)
{
    int depth = 1;
    std::string command;
    int32_t parameter = 0;
    for (int c = readByte(input); c >= 0; c = readByte(input)) {
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        } else if (c == '\\') {
            // Parsing the command consumes the character after the backslash, so "\}" does not
            // lower the depth.
            RtfParseCommand(input, command, parameter);
            if (asciiLowercase(command) == "bin")
                skipBinary(input, parameter);
        }
        platform::Yield();
        if (depth == 0)
            return;
    }
}

} // namespace RtfModule
