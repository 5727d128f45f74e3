#pragma once

#include "platform/core/Exceptions.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// The framework's memory block: a run of bytes with typed access at byte offsets. Every access
// is bounds-checked: a read or write that does not fit inside the block raises
// OutOfBoundsException and changes nothing. LittleEndian (true at creation, as on Intel) picks
// the byte order of the multi-byte values.
//
// Copies share the bytes, as framework references do. A view (view(), Ptr()) reads and writes
// someone else's memory in place and does not own it: its owner must keep it alive.
class MemoryBlock {
public:
    // A zero-filled block of `sizeBytes` (negative counts as 0).
    explicit MemoryBlock(int sizeBytes = 0);
    static MemoryBlock fromString(const std::string& bytes);
    static MemoryBlock view(void* address, int sizeBytes);

    int Size() const { return m_size; }
    bool LittleEndian = true;

    uint8_t UInt8Value(int offset) const;
    int8_t Int8Value(int offset) const;
    uint16_t UInt16Value(int offset) const;
    int16_t Int16Value(int offset) const;
    uint32_t UInt32Value(int offset) const;
    int32_t Int32Value(int offset) const;
    uint64_t UInt64Value(int offset) const;
    int64_t Int64Value(int offset) const;
    // `length` bytes from `offset`, as they are.
    std::string StringValue(int offset, int length) const;
    // The whole block's bytes.
    std::string toString() const { return StringValue(0, m_size); }

    void setUInt8Value(int offset, uint8_t value);
    void setInt8Value(int offset, int8_t value);
    void setUInt16Value(int offset, uint16_t value);
    void setInt16Value(int offset, int16_t value);
    void setUInt32Value(int offset, uint32_t value);
    void setInt32Value(int offset, int32_t value);
    void setUInt64Value(int offset, uint64_t value);
    void setInt64Value(int offset, int64_t value);
    // Writes the bytes of `value` at `offset` (the block keeps its size).
    void setStringValue(int offset, const std::string& value);

    // A pointer-sized address stored at `offset`, and a view of `sizeBytes` at the address that is
    // stored there (a null address gives an empty view).
    void* PointerValue(int offset) const;
    void setPointerValue(int offset, const void* address);
    MemoryBlock Ptr(int offset, int sizeBytes) const;

    // Platform internals: the bytes themselves (null for an empty block).
    uint8_t* data() const { return m_data; }

private:
    void check(int offset, int width) const;
    uint64_t readUnsigned(int offset, int width) const;
    void writeUnsigned(int offset, int width, uint64_t value);

    std::shared_ptr<uint8_t[]> m_owned;
    uint8_t* m_data = nullptr;
    int m_size = 0;
};

} // namespace platform
