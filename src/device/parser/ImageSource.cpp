#include "device/ImageSource.h"

#include "platform/files/BinaryStream.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace device {

namespace {

// A file counts as in memory when the page cache holds this share of its pages.
constexpr double kResidentShare = 0.98;

// The read-ahead keeps what it read for this long behind the last refill's start, so that a
// refill that starts a little further back than the one before still finds its bytes.
constexpr size_t kKeptBehindBytes = size_t{256} << 10;

} // namespace

// The thread that reads the file ahead, and the bytes it read that the readers may still want.
struct ImageSource::ReadAhead {
    struct Chunk {
        size_t start = 0;
        std::string bytes;
    };

    ReadAhead(const platform::BinaryStream* stream, int64_t base, size_t from, size_t size, size_t chunkBytes)
        : stream(stream), base(base), size(size), chunkBytes(std::max<size_t>(chunkBytes, 4096)), begin(from),
          readTo(from), wanted(from), started(std::chrono::steady_clock::now())
    {
        thread = std::thread([this] { run(); });
    }

    ~ReadAhead()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            stop = true;
        }
        moved.notify_all();
        if (thread.joinable())
            thread.join();
    }

    void run()
    {
        for (;;) {
            size_t at;
            {
                std::unique_lock<std::mutex> hold(lock);
                moved.wait(hold, [&] { return stop || readTo < wanted + kReadAheadBytes; });
                if (stop)
                    return;
                at = readTo;
            }
            const size_t count = std::min(chunkBytes, size - at);
            std::string bytes(count, '\0');
            int error = 0;
            const int64_t got = stream->ReadAt(base + static_cast<int64_t>(at), bytes.data(),
                                               static_cast<int64_t>(count), &error);
            bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
            {
                std::lock_guard<std::mutex> hold(lock);
                readTo = at + bytes.size();
                bytesRead += bytes.size();
                if (!bytes.empty())
                    chunks.push_back(Chunk{at, std::move(bytes)});
                if (error != 0)
                    failure = error;
                // A file cut meanwhile ends early, as a read by place would.
                ended = error != 0 || readTo >= size || got <= 0;
            }
            moved.notify_all();
            if (ended)
                return;
        }
    }

    // Asks the reading thread for bytes up to `end` and waits until it has them or has ended,
    // letting `whileWaiting` run every 2 ms meanwhile.
    void waitFor(size_t end, std::unique_lock<std::mutex>& hold, void (*whileWaiting)())
    {
        if (end > wanted) {
            wanted = end;
            moved.notify_all();
        }
        while (readTo < end && !ended) {
            if (moved.wait_for(hold, std::chrono::milliseconds(2), [&] { return readTo >= end || ended; }))
                break;
            if (whileWaiting) {
                hold.unlock();
                whileWaiting();
                hold.lock();
            }
        }
    }

    // Copies bytes [offset, offset + count) into `out`, waiting for those not read yet; npos when
    // `offset` lies before what the read-ahead holds (the caller reads by place then).
    size_t copy(size_t offset, char* out, size_t count, void (*whileWaiting)(), int* error)
    {
        std::unique_lock<std::mutex> hold(lock);
        const size_t heldFrom = chunks.empty() ? readTo : chunks.front().start;
        if (offset < heldFrom || offset < begin)
            return static_cast<size_t>(-1);
        const size_t end = std::min(offset + count, size);
        waitFor(end, hold, whileWaiting);
        size_t copied = 0;
        for (const Chunk& chunk : chunks) {
            const size_t chunkEnd = chunk.start + chunk.bytes.size();
            const size_t at = offset + copied;
            if (at >= end)
                break;
            if (chunkEnd <= at)
                continue;
            const size_t take = std::min(end, chunkEnd) - at;
            std::memcpy(out + copied, chunk.bytes.data() + (at - chunk.start), take);
            copied += take;
        }
        if (offset + copied < end && failure != 0)
            *error = failure;
        // What lies well behind this refill is not asked for again (a reader that does goes to
        // the file); what of it lies in the kept stretch stays for a later reader.
        while (!chunks.empty() && chunks.front().start + chunks.front().bytes.size() + kKeptBehindBytes <= offset) {
            keepPart(chunks.front());
            chunks.pop_front();
        }
        return copied;
    }

    double rate(size_t bytes, void (*whileWaiting)())
    {
        std::unique_lock<std::mutex> hold(lock);
        const size_t end = std::min(begin + bytes, size);
        waitFor(end, hold, whileWaiting);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return static_cast<double>(readTo - begin) / std::max(seconds, 1e-6);
    }

    // Keeps [from, to) of what is read; a later call takes the place of the one before.
    void keep(size_t from, size_t to)
    {
        std::lock_guard<std::mutex> hold(lock);
        keepFrom = from;
        keepTo = std::min(to, size);
        kept.clear();
        keptWhole = true;
    }

    // Ends the kept stretch at `to` instead.
    void keepUntil(size_t to)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (keepFrom == kNothing || to < keepFrom)
            return;
        keepTo = std::min(keepTo, to);
        if (kept.size() > keepTo - keepFrom)
            kept.resize(keepTo - keepFrom);
    }

    // The kept stretch and where it begins, when the read brought all of it.
    std::optional<std::pair<size_t, std::string>> takeKept()
    {
        std::lock_guard<std::mutex> hold(lock);
        // Each chunk goes as its part is kept: the stretch is never held twice.
        while (!chunks.empty()) {
            keepPart(chunks.front());
            chunks.pop_front();
        }
        if (keepFrom == kNothing || !keptWhole || kept.size() != keepTo - keepFrom)
            return std::nullopt;
        return std::make_pair(keepFrom, std::move(kept));
    }

    // The part of a chunk that lies in the kept stretch, appended to what is kept so far (the
    // chunks go in order, each where the one before ended).
    void keepPart(const Chunk& chunk)
    {
        if (keepFrom == kNothing || !keptWhole)
            return;
        const size_t next = keepFrom + kept.size();
        const size_t chunkEnd = chunk.start + chunk.bytes.size();
        const size_t to = std::min(chunkEnd, keepTo);
        if (to <= next)
            return;
        if (chunk.start > next) {
            keptWhole = false; // a part went before the stretch was asked for
            return;
        }
        kept.append(chunk.bytes, next - chunk.start, to - next);
    }

    uint64_t bytesReadSoFar()
    {
        std::lock_guard<std::mutex> hold(lock);
        return bytesRead;
    }

    const platform::BinaryStream* const stream;
    const int64_t base;
    const size_t size;
    const size_t chunkBytes;
    const size_t begin;

    std::mutex lock;
    std::condition_variable moved;
    std::deque<Chunk> chunks; // in order, each starting where the one before ends
    size_t readTo;            // where the next read starts
    size_t wanted;            // the furthest byte the readers asked for
    uint64_t bytesRead = 0;
    int failure = 0;
    static constexpr size_t kNothing = static_cast<size_t>(-1);
    size_t keepFrom = kNothing; // the stretch kept for a later reader, [keepFrom, keepTo)
    size_t keepTo = kNothing;
    std::string kept;           // of it, what the read has let go so far
    bool keptWhole = true;
    bool ended = false;
    bool stop = false;
    const std::chrono::steady_clock::time_point started;
    std::thread thread;
};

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
    other.m_readAhead.reset();
    other.m_bytesReadByPlace = 0;
    other.m_bytesReadAhead = 0;
    other.m_tail = std::string();
    other.m_tailFrom = 0;
    return other;
}

bool ImageSource::isResident() const
{
    if (m_stream.isNil())
        return true;
    return m_stream->residentShare(m_base, static_cast<int64_t>(m_size)) >= kResidentShare;
}

void ImageSource::startReadAhead(void (*whileWaiting)(), size_t chunkBytes)
{
    if (m_stream.isNil() || m_readAhead || m_size == 0)
        return;
    m_whileWaiting = whileWaiting;
    // From the window's place: a reader that has moved on does not want the bytes before it.
    m_readAhead = std::make_shared<ReadAhead>(m_stream.get(), m_base, m_windowStart, m_size, chunkBytes);
}

double ImageSource::readAheadRate(size_t bytes)
{
    return m_readAhead ? m_readAhead->rate(bytes, m_whileWaiting) : 0.0;
}

void ImageSource::keepTail(size_t offset, bool whateverTheCache)
{
    if (!m_readAhead || offset >= m_size)
        return;
    // The bytes read so far tell: where the page cache kept them, it keeps the rest too.
    if (!whateverTheCache && m_stream->residentShare(m_base, static_cast<int64_t>(offset)) >= kResidentShare)
        return;
    m_readAhead->keep(offset, m_size);
}

void ImageSource::endTail(size_t offset)
{
    if (m_readAhead)
        m_readAhead->keepUntil(offset);
}

std::optional<std::string> ImageSource::takeTail(size_t offset)
{
    if (m_tail.empty() || offset < m_tailFrom || offset >= m_tailFrom + m_tail.size())
        return std::nullopt;
    std::string tail = std::move(m_tail);
    const size_t from = m_tailFrom;
    m_tail = std::string();
    m_tailFrom = 0;
    if (offset > from)
        tail.erase(0, offset - from);
    return tail;
}

void ImageSource::stopReadAhead()
{
    if (!m_readAhead)
        return;
    if (std::optional<std::pair<size_t, std::string>> kept = m_readAhead->takeKept()) {
        m_tailFrom = kept->first;
        m_tail = std::move(kept->second);
    }
    m_bytesReadAhead += m_readAhead->bytesReadSoFar();
    m_readAhead.reset();
    m_whileWaiting = nullptr;
}

uint64_t ImageSource::fileBytesRead() const
{
    return m_bytesReadByPlace + m_bytesReadAhead + (m_readAhead ? m_readAhead->bytesReadSoFar() : 0);
}

size_t ImageSource::fill(size_t offset, char* out, size_t count, int* error)
{
    *error = 0;
    if (m_readAhead) {
        const size_t got = m_readAhead->copy(offset, out, count, m_whileWaiting, error);
        if (got != static_cast<size_t>(-1))
            return got;
    }
    const int64_t got = m_stream->ReadAt(m_base + static_cast<int64_t>(offset), out, static_cast<int64_t>(count), error);
    const size_t read = got > 0 ? static_cast<size_t>(got) : 0;
    m_bytesReadByPlace += read;
    return read;
}

ByteView ImageSource::bytes(size_t offset, size_t length)
{
    if (m_stream.isNil())
        return m_memory.sub(offset, length);
    if (m_size == 0)
        return ByteView();
    if (offset >= m_size)
        return ByteView();
    length = std::min({length, m_windowBytes - kHistoryBytes, m_size - offset});
    const bool inside = offset >= m_windowStart && length <= m_held && offset - m_windowStart <= m_held - length;
    if (!inside) {
        // One buffer for every refill, allocated once: a fresh one per refill would be zeroed and
        // handed back each time.
        const size_t start = offset - std::min(offset, kHistoryBytes);
        if (m_window.size() < m_windowBytes)
            m_window.resize(m_windowBytes);
        int error = 0;
        m_held = fill(start, m_window.data(), std::min(m_windowBytes, m_size - start), &error);
        m_windowStart = start;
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
