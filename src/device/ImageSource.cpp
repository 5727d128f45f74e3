/*
 * Serves stretches of an image straight from memory, or from a stream through one window that is
 * refilled on demand. bytes() does the refilling; from() answers out of the window while it holds
 * enough and otherwise hands over to bytes().
 */
#include "device/ImageSource.h"

#include "platform/files/BinaryStream.h"

#include <algorithm>

namespace device {

ImageSource::ImageSource(ByteView bytes) : m_memory(bytes), m_size(bytes.size()), m_windowBytes(bytes.size()) {}

ImageSource::ImageSource(const platform::Ref<platform::BinaryStream>& stream, size_t windowBytes)
    : m_stream(stream), m_windowBytes(std::max(windowBytes, kMinWindowBytes))
{
    const int64_t length = m_stream->Length();
    m_size = length > 0 ? static_cast<size_t>(length) : 0;
}

ByteView ImageSource::bytes(size_t offset, size_t length)
{
    if (m_stream.isNil())
        return m_memory.sub(offset, length);
    if (offset >= m_size)
        return ByteView();
    // Leaves room for the history that a refill puts in front: with a 65536-byte window and offset
    // 100000 the refill starts at 91808, so 57344 bytes remain from the offset on.
    length = std::min({length, m_windowBytes - kHistoryBytes, m_size - offset});
    const bool inside = offset >= m_windowStart && length <= m_window.size() && offset - m_windowStart <= m_window.size() - length;
    if (!inside) {
        const size_t start = offset - std::min(offset, kHistoryBytes);
        m_stream->Position = static_cast<int64_t>(start);
        m_window = m_stream->Read(static_cast<int64_t>(std::min(m_windowBytes, m_size - start)));
        m_windowStart = start;
        if (offset - start > m_window.size())
            return ByteView();
    }
    return ByteView(m_window).sub(offset - m_windowStart, length);
}

ByteView ImageSource::from(size_t offset, size_t atLeast)
{
    if (m_stream.isNil())
        return m_memory.sub(offset);
    if (offset >= m_size)
        return ByteView();
    // Near the end the rest of the image is enough, so a reader there does not cause a refill on
    // every call.
    const bool enough = offset >= m_windowStart && offset - m_windowStart <= m_window.size() &&
                        (m_window.size() - (offset - m_windowStart) >= std::min(atLeast, m_size - offset));
    if (!enough)
        return bytes(offset, m_windowBytes);
    return ByteView(m_window).sub(offset - m_windowStart);
}

} // namespace device
