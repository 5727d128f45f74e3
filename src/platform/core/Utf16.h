#pragma once

#include <cstddef>
#include <string>

// UTF-16 in byte strings (as device files and the framework's UTF-16 texts hold it) and UTF-8
// (how every text is kept in memory). Ill-formed input never fails: an unpaired surrogate, a lone
// trailing byte or an ill-formed UTF-8 sequence becomes U+FFFD.
namespace platform {

enum class ByteOrder { LittleEndian, BigEndian };

std::string utf16ToUtf8(const void* data, size_t sizeBytes, ByteOrder order);
inline std::string utf16ToUtf8(const std::string& bytes, ByteOrder order)
{
    return utf16ToUtf8(bytes.data(), bytes.size(), order);
}
// Reads a leading byte-order mark when there is one (and drops it); otherwise `fallback`.
std::string utf16WithBomToUtf8(const std::string& bytes, ByteOrder fallback = ByteOrder::BigEndian);

// UTF-8 to UTF-16 bytes, without a byte-order mark.
std::string utf8ToUtf16(const std::string& text, ByteOrder order);

std::u16string utf8ToU16(const std::string& text);
std::string u16ToUtf8(const std::u16string& text);

} // namespace platform
