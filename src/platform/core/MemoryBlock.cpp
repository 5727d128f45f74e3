/*
 * Gives typed, bounds-checked access to bytes that a block either owns jointly with its copies or
 * merely views. m_data is the address used for access, while m_owned only keeps owned bytes alive
 * and stays empty in a view. The integer accessors funnel into readUnsigned() and writeUnsigned(),
 * which check the range first and then apply the byte order. LittleEndian belongs to each object:
 * a copy takes its value over, but changing it later affects that object alone, though the bytes
 * are shared.
 */
#include "platform/core/MemoryBlock.h"

#include <algorithm>
#include <cstring>

namespace platform {

MemoryBlock::MemoryBlock(int sizeBytes)
{
    m_size = std::max(sizeBytes, 0);
    if (m_size > 0) {
        // The trailing () zero-fills the array. With size 0 nothing is allocated and m_data stays
        // null.
        m_owned = std::shared_ptr<uint8_t[]>(new uint8_t[static_cast<size_t>(m_size)]());
        m_data = m_owned.get();
    }
}

MemoryBlock MemoryBlock::fromString(const std::string& bytes)
{
    MemoryBlock block(static_cast<int>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(block.m_data, bytes.data(), bytes.size());
    return block;
}

// A null address or a size below 1 gives an empty block, on which any access of at least one byte
// throws.
MemoryBlock MemoryBlock::view(void* address, int sizeBytes)
{
    MemoryBlock block;
    if (address && sizeBytes > 0) {
        block.m_data = static_cast<uint8_t*>(address);
        block.m_size = sizeBytes;
    }
    return block;
}

// A width of 0 passes at any offset from 0 up to and including m_size, so empty strings fit at the
// very end.
void MemoryBlock::check(int offset, int width) const
{
    // Written as a subtraction so that no offset near INT_MAX can wrap around.
    if (offset < 0 || width < 0 || width > m_size || offset > m_size - width)
        throw OutOfBoundsException("MemoryBlock of " + std::to_string(m_size) + " bytes: " + std::to_string(width) +
                                   " bytes at offset " + std::to_string(offset));
}

uint64_t MemoryBlock::readUnsigned(int offset, int width) const
{
    check(offset, width);
    const uint8_t* p = m_data + offset;
    uint64_t value = 0;
    for (int i = 0; i < width; ++i) {
        // Collects from the most significant byte down. Bytes 12 34 (hex) read as 3412 when
        // LittleEndian is true, as 1234 otherwise, whatever the machine's own order.
        const int index = LittleEndian ? width - 1 - i : i;
        value = (value << 8) | p[index];
    }
    return value;
}

void MemoryBlock::writeUnsigned(int offset, int width, uint64_t value)
{
    check(offset, width);
    uint8_t* p = m_data + offset;
    for (int i = 0; i < width; ++i) {
        // Byte i of the value, counted from the least significant, goes to the front or the back
        // of the field; bits above the width are dropped.
        const int index = LittleEndian ? i : width - 1 - i;
        p[index] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint8_t MemoryBlock::UInt8Value(int offset) const { return static_cast<uint8_t>(readUnsigned(offset, 1)); }
// The signed reads reinterpret the bits at their own width: byte FF gives 255 above and -1 here.
int8_t MemoryBlock::Int8Value(int offset) const { return static_cast<int8_t>(readUnsigned(offset, 1)); }
uint16_t MemoryBlock::UInt16Value(int offset) const { return static_cast<uint16_t>(readUnsigned(offset, 2)); }
int16_t MemoryBlock::Int16Value(int offset) const { return static_cast<int16_t>(readUnsigned(offset, 2)); }
uint32_t MemoryBlock::UInt32Value(int offset) const { return static_cast<uint32_t>(readUnsigned(offset, 4)); }
int32_t MemoryBlock::Int32Value(int offset) const { return static_cast<int32_t>(readUnsigned(offset, 4)); }
uint64_t MemoryBlock::UInt64Value(int offset) const { return readUnsigned(offset, 8); }
int64_t MemoryBlock::Int64Value(int offset) const { return static_cast<int64_t>(readUnsigned(offset, 8)); }

void MemoryBlock::setUInt8Value(int offset, uint8_t value) { writeUnsigned(offset, 1, value); }
void MemoryBlock::setInt8Value(int offset, int8_t value) { writeUnsigned(offset, 1, static_cast<uint8_t>(value)); }
void MemoryBlock::setUInt16Value(int offset, uint16_t value) { writeUnsigned(offset, 2, value); }
void MemoryBlock::setInt16Value(int offset, int16_t value) { writeUnsigned(offset, 2, static_cast<uint16_t>(value)); }
void MemoryBlock::setUInt32Value(int offset, uint32_t value) { writeUnsigned(offset, 4, value); }
void MemoryBlock::setInt32Value(int offset, int32_t value) { writeUnsigned(offset, 4, static_cast<uint32_t>(value)); }
void MemoryBlock::setUInt64Value(int offset, uint64_t value) { writeUnsigned(offset, 8, value); }
void MemoryBlock::setInt64Value(int offset, int64_t value) { writeUnsigned(offset, 8, static_cast<uint64_t>(value)); }

std::string MemoryBlock::StringValue(int offset, int length) const
{
    check(offset, length);
    // The offset is checked even for length 0, but no string is built from m_data, which may be
    // null.
    return length == 0 ? std::string() : std::string(reinterpret_cast<const char*>(m_data + offset), static_cast<size_t>(length));
}

void MemoryBlock::setStringValue(int offset, const std::string& value)
{
    // Compared as size_t before the cast to int below, since a very long string could wrap to a
    // small or negative width there.
    if (value.size() > static_cast<size_t>(m_size))
        throw OutOfBoundsException("MemoryBlock of " + std::to_string(m_size) + " bytes: " +
                                   std::to_string(value.size()) + " bytes at offset " + std::to_string(offset));
    check(offset, static_cast<int>(value.size()));
    if (!value.empty())
        std::memcpy(m_data + offset, value.data(), value.size());
}

// Addresses are copied in the machine's own byte order, and LittleEndian is ignored. memcpy also
// allows offsets that are not aligned for a pointer.
void* MemoryBlock::PointerValue(int offset) const
{
    check(offset, static_cast<int>(sizeof(void*)));
    void* address = nullptr;
    std::memcpy(&address, m_data + offset, sizeof address);
    return address;
}

void MemoryBlock::setPointerValue(int offset, const void* address)
{
    check(offset, static_cast<int>(sizeof(void*)));
    std::memcpy(m_data + offset, &address, sizeof address);
}

// The new view starts with LittleEndian true, whatever this block uses, and takes sizeBytes on the
// caller's word.
MemoryBlock MemoryBlock::Ptr(int offset, int sizeBytes) const
{
    return view(PointerValue(offset), sizeBytes);
}

} // namespace platform
