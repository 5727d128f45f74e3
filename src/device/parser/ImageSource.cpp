/*
 * Serves an image as views of its bytes, straight from memory when no stream is set, otherwise
 * through one window that is refilled as the offsets asked for move. Both read calls answer from
 * the window when it covers the request, and from() leaves its refills to bytes(). A refill
 * overwrites the same buffer, so a view of a streamed image holds only until the next one.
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

ImageSource::ImageSource(const platform::FileRange& range, size_t windowBytes)
    : m_stream(range.stream), m_windowBytes(std::max(windowBytes, kMinWindowBytes)), m_base(range.begin)
{
    if (m_stream.isNil()) {
        m_size = 0;
        return;
    }
    // The range is cut to what the stream holds: 500 bytes from 800 in a stream of 1,000 give 200,
    // and a begin past the end gives 0.
    const int64_t available = std::max<int64_t>(0, m_stream->Length() - range.begin);
    m_size = static_cast<size_t>(std::clamp<int64_t>(range.length, 0, available));
}

ImageSource ImageSource::twin() const
{
    ImageSource other(*this);
    other.m_window = std::string();
    other.m_held = 0;
    other.m_windowStart = 0;
    other.m_readError = false;
    other.m_readErrorAt = 0;
    return other;
}

ByteView ImageSource::bytes(size_t offset, size_t length)
{
    if (m_stream.isNil())
        return m_memory.sub(offset, length);
    if (m_size == 0)
        return ByteView();
    if (offset >= m_size)
        return ByteView();
    // The cap leaves room for the history kept before the offset, so a caller can get fewer bytes
    // than it asked for.
    length = std::min({length, m_windowBytes - kHistoryBytes, m_size - offset});
    // The length is compared first, so that m_held - length cannot wrap around.
    const bool inside = offset >= m_windowStart && length <= m_held && offset - m_windowStart <= m_held - length;
    if (!inside) {
        // One buffer for every refill, allocated once: a fresh one per refill would be zeroed and
        // handed back each time.
        const size_t start = offset - std::min(offset, kHistoryBytes);
        if (m_window.size() < m_windowBytes)
            m_window.resize(m_windowBytes);
        int error = 0;
        const int64_t got = m_stream->ReadAt(m_base + static_cast<int64_t>(start), m_window.data(),
                                             static_cast<int64_t>(std::min(m_windowBytes, m_size - start)), &error);
        m_held = got > 0 ? static_cast<size_t>(got) : 0;
        m_windowStart = start;
        // Only the first error is kept, placed where its bytes ended, counted from the image's
        // start without m_base.
        if (error != 0 && !m_readError) {
            m_readError = true;
            m_readErrorAt = start + m_held;
        }
        if (offset - start > m_held)
            return ByteView();
    }
    return ByteView(m_window.data(), m_held).sub(offset - m_windowStart, length);
}

ByteView ImageSource::from(size_t offset, size_t atLeast)
{
    if (m_stream.isNil())
        return m_memory.sub(offset);
    if (offset >= m_size)
        return ByteView();
    // Near the end the remaining bytes are enough: with 30 left, a request for 100 needs only
    // those 30.
    const bool enough = offset >= m_windowStart && offset - m_windowStart <= m_held &&
                        (m_held - (offset - m_windowStart) >= std::min(atLeast, m_size - offset));
    if (!enough)
        return bytes(offset, m_windowBytes);
    return ByteView(m_window.data(), m_held).sub(offset - m_windowStart);
}

} // namespace device
