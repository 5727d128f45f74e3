#include "platform/musiclibrary/TagReadStream.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace musiclibrary {

namespace {
// Chunk headers and frame headers lie near each other; one page usually brings several of them,
// and a song's audio between them is never read.
constexpr long kReadAhead = 4096;
} // namespace

TagReadStream::TagReadStream(int fd, long length, const std::string& path) : m_fd(fd), m_length(length), m_path(path) {}

TagLib::FileName TagReadStream::name() const
{
    return m_path.c_str();
}

void TagReadStream::seek(long offset, Position p)
{
    long to = offset;
    if (p == Current)
        to = m_position + offset;
    else if (p == End)
        to = m_length + offset;
    m_position = std::max(0L, to);
}

TagLib::ByteVector TagReadStream::readBlock(unsigned long wanted)
{
    if (m_fd < 0 || m_position >= m_length || wanted == 0)
        return TagLib::ByteVector();
    const long length = std::min(static_cast<long>(wanted), m_length - m_position);
    const long bufferEnd = m_bufferStart + static_cast<long>(m_buffer.size());
    if (m_position < m_bufferStart || m_position + length > bufferEnd) {
        // Large reads (a picture, the audio of an accurate length) go straight to the file.
        const long span = std::max(length, std::min(kReadAhead, m_length - m_position));
        m_buffer.resize(static_cast<unsigned int>(span));
        long got = 0;
        while (got < span) {
            const ssize_t n = ::pread(m_fd, m_buffer.data() + got, static_cast<size_t>(span - got), m_position + got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        m_buffer.resize(static_cast<unsigned int>(got));
        m_bufferStart = m_position;
    }
    const long from = m_position - m_bufferStart;
    const long available = std::min(length, static_cast<long>(m_buffer.size()) - from);
    if (available <= 0)
        return TagLib::ByteVector();
    m_position += available;
    return m_buffer.mid(static_cast<unsigned int>(from), static_cast<unsigned int>(available));
}

} // namespace musiclibrary
