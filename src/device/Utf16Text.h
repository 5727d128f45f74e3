#pragma once

// Device texts are UTF-16 little-endian; in memory every text is UTF-8.

#include "device/ByteView.h"

#include <string>

namespace device {

// The text of UTF-16 little-endian bytes as UTF-8, in a string of exactly its size. Surrogate
// pairs give their character; an unpaired surrogate and a lone trailing byte give U+FFFD, as
// platform::utf16ToUtf8 does.
std::string utf16Text(ByteView utf16);
// The longest UTF-8 text that `bytes` bytes of UTF-16 can give.
inline size_t maxUtf8Bytes(size_t bytes) { return 3 * (bytes / 2) + 3; }
// The text written to `out`, which has room for maxUtf8Bytes(utf16.size()) bytes; returns the
// bytes written.
size_t writeUtf16Text(ByteView utf16, char* out);

} // namespace device
