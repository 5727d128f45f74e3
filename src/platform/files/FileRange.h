#pragma once

#include "platform/core/Ref.h"
#include "platform/files/BinaryStream.h"

#include <cstdint>
#include <string>

namespace platform {

// A stretch of an open file (or of an in-memory stream): `length` bytes from `begin`. It holds
// the stream open and copies nothing; a reader takes the bytes as it needs them (device::
// ImageSource reads such a range through a window). Empty when there is no stream.
struct FileRange {
    Ref<BinaryStream> stream;
    int64_t begin = 0;
    int64_t length = 0;

    bool empty() const { return stream.isNil() || length <= 0; }
};

} // namespace platform
