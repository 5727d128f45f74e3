#pragma once

// Device texts are UTF-16 little-endian; in memory every text is UTF-8.

#include "device/ByteView.h"

#include <string>

namespace device {

// The text of UTF-16 little-endian bytes as UTF-8, in a string of exactly its size. Surrogate
// pairs give their character; an unpaired surrogate and a lone trailing byte give U+FFFD, as
// platform::utf16ToUtf8 does.
std::string utf16Text(ByteView utf16);
// The same text appended to `out`, converted straight into it; returns the bytes appended.
size_t appendUtf16Text(std::string& out, ByteView utf16);

} // namespace device
