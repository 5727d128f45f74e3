/*
 * Moves bytes between callers and either a file descriptor or a string in memory, with one
 * position shared by reads and writes. Numbers and texts pass through readRaw and writeRaw, which
 * hold the buffering for files: a read cache and one contiguous run of pending writes. The two are
 * kept apart: a read first flushes the pending run, and a write first drops the cache. Failures
 * are recorded in flags and never thrown, and Close() settles what is still buffered. File access
 * uses pread and pwrite with explicit offsets, so the descriptor's own position plays no part.
 */
#include "platform/files/BinaryStream.h"

#include "platform/files/FilesInternal.h"
#include "platform/files/FolderItem.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Reads and writes go through buffers of this size, so a reader that takes one byte at a time
// (the RTF reader, the preferences reader) costs no system call per byte.
constexpr int64_t kBufferBytes = 64 * 1024;

} // namespace

Ref<BinaryStream> BinaryStream::fromBytes(std::string bytes)
{
    return makeRef<BinaryStream>(std::move(bytes));
}

BinaryStream::BinaryStream(int fd, bool writable) : m_fd(fd), m_writable(writable)
{
    // Only a regular file has a size worth keeping. For anything else m_fileLength stays 0, which
    // Read() takes as "size unknown".
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        m_fileLength = static_cast<int64_t>(st.st_size);
    // The property holds no number of its own: reading and assigning it go through these two
    // functions to m_position. They capture `this`, so the stream must stay at its address.
    Position.bind([this] { return positionValue(); }, [this](const int64_t& p) { setPositionValue(p); });
}

BinaryStream::BinaryStream(std::string bytes) : m_inMemory(true), m_writable(true), m_memory(std::move(bytes))
{
    Position.bind([this] { return positionValue(); }, [this](const int64_t& p) { setPositionValue(p); });
}

BinaryStream::~BinaryStream()
{
    // An error that first shows here can no longer be asked for, so a caller that needs
    // WriteError() calls Close() itself before.
    Close();
}

void BinaryStream::setPositionValue(int64_t position)
{
    // A negative position becomes 0, while one past the end is kept. The cache and the pending run
    // need no change, as each knows its own offset and is compared with m_position at the next
    // read or write.
    m_position = std::max<int64_t>(position, 0);
}

int64_t BinaryStream::Length() const
{
    if (m_inMemory)
        return static_cast<int64_t>(m_memory.size());
    int64_t length = m_fileLength;
    // Pending bytes may reach past the file's end or lie within it. With 100 bytes on disk and 30
    // pending from 90 the length is 120; with 5 pending from 90 it stays 100.
    if (!m_pending.empty())
        length = std::max(length, m_pendingStart + static_cast<int64_t>(m_pending.size()));
    return length;
}

bool BinaryStream::EOF() const
{
    // A closed stream counts as ended, so a loop that reads until EOF() stops.
    return m_closed || m_position >= Length();
}

void BinaryStream::failRead(int error)
{
    m_readError = true;
    m_lastError = files::fileErrorFromErrno(error);
}

void BinaryStream::failWrite(int error)
{
    m_writeError = true;
    m_lastError = files::fileErrorFromErrno(error);
}

int64_t BinaryStream::copyFromMemory(int64_t offset, char* out, int64_t count) const
{
    // `offset` must not be negative: m_position is clamped to 0 and ReadAt turns negative offsets
    // away. Asking for 5 bytes at offset 8 of 10 gives 2.
    const int64_t size = static_cast<int64_t>(m_memory.size());
    if (offset >= size)
        return 0;
    const int64_t got = std::min(count, size - offset);
    std::memcpy(out, m_memory.data() + offset, static_cast<size_t>(got));
    return got;
}

int64_t BinaryStream::readRaw(char* out, int64_t count)
{
    if (m_closed || count <= 0)
        return 0;
    if (m_inMemory) {
        const int64_t got = copyFromMemory(m_position, out, count);
        m_position += got;
        return got;
    }
    // pread would not see bytes that are still pending, so they go to the file first. If that
    // fails nothing is read, and the failure shows in WriteError(), not ReadError().
    if (!m_pending.empty() && !flushWrites())
        return 0;
    int64_t done = 0;
    while (done < count) {
        // Each turn either copies from the cache, reads directly, or refills the cache and lets
        // the next turn copy. For 4 bytes at position 10 of a 100-byte file, the refill caches
        // [10, 100) and the turn after it takes the 4.
        const int64_t cacheEnd = m_cacheStart + static_cast<int64_t>(m_cache.size());
        if (m_position >= m_cacheStart && m_position < cacheEnd) {
            const int64_t take = std::min(count - done, cacheEnd - m_position);
            std::memcpy(out + done, m_cache.data() + (m_position - m_cacheStart), static_cast<size_t>(take));
            done += take;
            m_position += take;
            continue;
        }
        // Large reads, and every read under the fault seam, go straight into the caller's
        // buffer; ReadAt reads all it can, so what it leaves is the end or a failure.
        if (count - done >= kBufferBytes || m_failFrom >= 0) {
            int error = 0;
            const int64_t got = ReadAt(m_position, out + done, count - done, &error);
            done += got;
            m_position += got;
            if (error != 0)
                failRead(error);
            break;
        }
        m_cache.resize(static_cast<size_t>(kBufferBytes));
        if (m_msPerRead > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_msPerRead));
        const ssize_t got = pread(m_fd, m_cache.data(), m_cache.size(), m_position);
        if (got < 0) {
            // The cache was sized for a full read before the call. Left so, it would pass off
            // bytes that never came as file content.
            m_cache.clear();
            if (errno == EINTR)
                continue;
            failRead(errno);
            break;
        }
        // Cut to what arrived, so that cacheEnd is true. A short read is no error: the loop
        // refills again from where it ended, and only 0 bytes mean the end.
        m_cache.resize(static_cast<size_t>(got));
        m_cacheStart = m_position;
        if (got == 0)
            break;
    }
    return done;
}

int64_t BinaryStream::ReadInto(char* out, int64_t count)
{
    return readRaw(out, count);
}

int64_t BinaryStream::ReadAt(int64_t offset, char* out, int64_t count, int* error) const
{
    *error = 0;
    // Sees only what is in the file: a file stream's pending writes are not flushed here, since
    // that would change the stream.
    if (m_closed || count <= 0 || offset < 0)
        return 0;
    if (m_inMemory)
        return copyFromMemory(offset, out, count);
    int64_t done = 0;
    while (done < count) {
        const int64_t at = offset + done;
        int64_t want = count - done;
        // The read is cut just before the failing offset, so the bytes ahead of it still arrive.
        // With m_failFrom 100, a read of 20 at 90 gets 10 bytes, and the next turn, at 100, sets
        // the error.
        if (m_failFrom >= 0) {
            if (at >= m_failFrom) {
                *error = m_failError;
                break;
            }
            want = std::min(want, m_failFrom - at);
        }
        if (m_msPerRead > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_msPerRead));
        const ssize_t got = pread(m_fd, out + done, static_cast<size_t>(want), at);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            break;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

double BinaryStream::residentShare(int64_t offset, int64_t length) const
{
    if (m_inMemory)
        return 1.0;
    // Only the part of the range inside the file counts; a range with nothing in it gives 0.
    const int64_t end = std::min(offset + std::max<int64_t>(length, 0), m_fileLength);
    if (m_closed || m_fd < 0 || offset < 0 || end <= offset)
        return 0.0;
    const int64_t page = sysconf(_SC_PAGESIZE);
    // mmap takes only offsets that are multiples of the page size. With 4096-byte pages, offset
    // 5000 maps from 4096, and the span grows by the 904 bytes before it.
    const int64_t first = offset / page * page;
    const size_t span = static_cast<size_t>(end - first);
    // Mapping the file touches none of its pages; the system then says which it holds.
    void* map = mmap(nullptr, span, PROT_READ, MAP_SHARED, m_fd, first);
    if (map == MAP_FAILED)
        return 0.0;
    // A large file is sampled: stretches spread evenly over it tell its share as well as every
    // page would, at a fraction of the cost (asking for all of a 200 MB file's pages takes 3 ms).
    constexpr size_t kSamples = 256;
    constexpr size_t kSamplePages = 16;
    const size_t count = (span + static_cast<size_t>(page) - 1) / static_cast<size_t>(page);
    // One byte per page asked about, at most 256 * 16 = 4096 of them. Up to that count every page
    // is asked for.
    std::vector<unsigned char> pages(std::min(count, kSamples * kSamplePages));
    bool answered = true;
    if (count <= pages.size()) {
        answered = mincore(map, span, pages.data()) == 0;
    } else {
        for (size_t i = 0; i < kSamples && answered; ++i) {
            // Spaces the stretches from the first page to the last: of 10,000 pages, stretch 0
            // starts at 0 and stretch 255 at 9984, ending exactly at the last page. Sampling needs
            // more than 4096 pages, so starts are at least 16 apart and no page is counted twice.
            const size_t start = i * (count - kSamplePages) / (kSamples - 1);
            answered = mincore(static_cast<char*>(map) + start * static_cast<size_t>(page),
                               kSamplePages * static_cast<size_t>(page), pages.data() + i * kSamplePages) == 0;
        }
    }
    double share = 0.0;
    if (answered) {
        size_t held = 0;
        // Only the lowest bit of mincore's byte tells whether the page is in memory; the others
        // must be masked off.
        for (const unsigned char p : pages)
            held += p & 1;
        share = static_cast<double>(held) / static_cast<double>(pages.size());
    }
    munmap(map, span);
    return share;
}

std::string BinaryStream::Read(int64_t count)
{
    if (count <= 0 || m_closed)
        return {};
    // Never allocate for more than the stream holds: a damaged length field can ask for
    // gigabytes.
    const int64_t left = Length() - m_position;
    // Three cases: bytes left bound the count; a known size with nothing left gives an empty
    // string; a length of 0 with nothing pending may be a device, so one buffer's worth is tried.
    // A truly empty file takes the last way too and reads 0 bytes.
    if (left > 0)
        count = std::min(count, left);
    else if (m_inMemory || m_fileLength > 0 || !m_pending.empty())
        return {};
    else
        count = std::min(count, kBufferBytes); // a device whose size is unknown
    std::string bytes(static_cast<size_t>(count), '\0');
    bytes.resize(static_cast<size_t>(readRaw(bytes.data(), count)));
    return bytes;
}

uint64_t BinaryStream::readUnsigned(int size)
{
    // `size` is 1 to 8. If only 12 34 (hex) remain for a 4-byte number, it reads as 0x12340000
    // big-endian and 0x3412 little-endian.
    unsigned char bytes[8] = {};
    readRaw(reinterpret_cast<char*>(bytes), size);
    // Bytes past the end stay 0, in the places they would have held.
    uint64_t value = 0;
    if (LittleEndian) {
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | bytes[i];
    } else {
        for (int i = 0; i < size; ++i)
            value = (value << 8) | bytes[i];
    }
    return value;
}

bool BinaryStream::ReadBoolean() { return readUnsigned(1) != 0; }
// The casts keep the bits: a byte FF is -1 here and 255 from ReadUInt8.
int8_t BinaryStream::ReadInt8() { return static_cast<int8_t>(readUnsigned(1)); }
int16_t BinaryStream::ReadInt16() { return static_cast<int16_t>(readUnsigned(2)); }
int32_t BinaryStream::ReadInt32() { return static_cast<int32_t>(readUnsigned(4)); }
int64_t BinaryStream::ReadInt64() { return static_cast<int64_t>(readUnsigned(8)); }
uint8_t BinaryStream::ReadUInt8() { return static_cast<uint8_t>(readUnsigned(1)); }
uint16_t BinaryStream::ReadUInt16() { return static_cast<uint16_t>(readUnsigned(2)); }
uint32_t BinaryStream::ReadUInt32() { return static_cast<uint32_t>(readUnsigned(4)); }
uint64_t BinaryStream::ReadUInt64() { return readUnsigned(8); }

std::string BinaryStream::ReadPString()
{
    // At the end the length reads as 0 and the text is empty; a text cut off by the end comes back
    // shorter than its length byte says.
    const int length = ReadUInt8();
    return Read(length);
}

bool BinaryStream::flushWrites()
{
    if (m_pending.empty())
        return true;
    const char* data = m_pending.data();
    int64_t left = static_cast<int64_t>(m_pending.size());
    int64_t at = m_pendingStart;
    bool ok = true;
    while (left > 0) {
        const ssize_t put = pwrite(m_fd, data, static_cast<size_t>(left), at);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            failWrite(errno);
            ok = false;
            break;
        }
        // No progress without an error code would loop forever, so it is reported as a full disk.
        if (put == 0) {
            failWrite(ENOSPC);
            ok = false;
            break;
        }
        data += put;
        left -= put;
        at += put;
        // Raised piece by piece, so after a failure the length still counts what reached the file.
        m_fileLength = std::max(m_fileLength, at);
    }
    // The run is dropped after a failure too, so nothing retries it; m_writeError is what tells of
    // the loss.
    m_pending.clear();
    return ok;
}

void BinaryStream::writeRaw(const char* data, int64_t count)
{
    if (count <= 0)
        return;
    // Comes after the count check, so writing an empty string to a closed or read-only stream sets
    // no error.
    if (m_closed || !m_writable) {
        failWrite(m_closed ? EBADF : EACCES);
        return;
    }
    // After one failed write nothing more is written, so no later bytes land after a gap.
    if (m_writeError)
        return;
    if (m_inMemory) {
        const size_t end = static_cast<size_t>(m_position + count);
        // Writing past the end fills the gap with zeros: 2 bytes at position 10 of a 4-byte stream
        // make it 12 long, with bytes 4 to 9 zero.
        if (end > m_memory.size())
            m_memory.resize(end, '\0');
        std::memcpy(m_memory.data() + m_position, data, static_cast<size_t>(count));
        m_position += count;
        return;
    }
    // The cached bytes may be the ones about to be overwritten.
    m_cache.clear();
    // The pending bytes form a single run, so a write joins them only where they end: 20 bytes
    // pending from 100 are continued at 120. Any other position sends the run out first, which
    // also keeps overlapping writes in order.
    const bool continues = !m_pending.empty() && m_pendingStart + static_cast<int64_t>(m_pending.size()) == m_position;
    if (!continues && !flushWrites())
        return;
    if (m_pending.empty() && count >= kBufferBytes) {
        // Large writes (the copy routine's 1 MiB pieces) go out at once, without a copy.
        int64_t done = 0;
        while (done < count) {
            const ssize_t put = pwrite(m_fd, data + done, static_cast<size_t>(count - done), m_position + done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                failWrite(put < 0 ? errno : ENOSPC);
                break;
            }
            done += put;
        }
        // Position moves by what was written, even when the loop stopped at a failure.
        m_position += done;
        m_fileLength = std::max(m_fileLength, m_position);
        return;
    }
    if (m_pending.empty())
        m_pendingStart = m_position;
    m_pending.append(data, static_cast<size_t>(count));
    m_position += count;
    if (static_cast<int64_t>(m_pending.size()) >= kBufferBytes)
        flushWrites();
}

void BinaryStream::writeUnsigned(uint64_t value, int size)
{
    char bytes[8];
    for (int i = 0; i < size; ++i) {
        // For the 2-byte value 0x0102 the shifts are 8 then 0 (bytes 01 02), or 0 then 8 (02 01)
        // when LittleEndian is set.
        const int shift = LittleEndian ? 8 * i : 8 * (size - 1 - i);
        bytes[i] = static_cast<char>((value >> shift) & 0xFF);
    }
    writeRaw(bytes, size);
}

void BinaryStream::Write(const std::string& bytes) { writeRaw(bytes.data(), static_cast<int64_t>(bytes.size())); }
void BinaryStream::WriteBoolean(bool value) { writeUnsigned(value ? 1 : 0, 1); }
void BinaryStream::WriteInt8(int8_t value) { writeUnsigned(static_cast<uint8_t>(value), 1); }
void BinaryStream::WriteInt16(int16_t value) { writeUnsigned(static_cast<uint16_t>(value), 2); }
void BinaryStream::WriteInt32(int32_t value) { writeUnsigned(static_cast<uint32_t>(value), 4); }
void BinaryStream::WriteInt64(int64_t value) { writeUnsigned(static_cast<uint64_t>(value), 8); }
void BinaryStream::WriteUInt8(uint8_t value) { writeUnsigned(value, 1); }
void BinaryStream::WriteUInt16(uint16_t value) { writeUnsigned(value, 2); }
void BinaryStream::WriteUInt32(uint32_t value) { writeUnsigned(value, 4); }
void BinaryStream::WriteUInt64(uint64_t value) { writeUnsigned(value, 8); }

void BinaryStream::WritePString(const std::string& text)
{
    const size_t length = std::min<size_t>(text.size(), 255);
    WriteUInt8(static_cast<uint8_t>(length));
    writeRaw(text.data(), static_cast<int64_t>(length));
}

void BinaryStream::Flush()
{
    // Hands the bytes to the system only; fsync is left to Close(), for a stream that replaces a
    // file.
    if (!m_closed && !m_inMemory)
        flushWrites();
}

void BinaryStream::Close()
{
    // Makes a second call harmless, as when the destructor follows an explicit Close().
    if (m_closed)
        return;
    if (!m_inMemory) {
        flushWrites();
        const bool replacing = !m_targetPath.empty();
        // The new bytes must be on the disk before the rename makes them the file's.
        if (replacing && m_fd >= 0 && !m_writeError && fsync(m_fd) != 0)
            failWrite(errno);
        // An interrupted close is not repeated, since on Linux the descriptor is already released.
        // An earlier write error is kept in place of this one.
        if (m_fd >= 0 && ::close(m_fd) != 0 && m_writable && !m_writeError && errno != EINTR)
            failWrite(errno);
        m_fd = -1;
        if (replacing) {
            if (!m_writeError && ::rename(m_partPath.c_str(), m_targetPath.c_str()) != 0)
                failWrite(errno);
            // Tested after the rename, because a failed rename sets the flag as well: either way
            // the part file does not stay behind.
            if (m_writeError)
                unlink(m_partPath.c_str());
            files::noteFolderChange();
        }
    }
    // m_memory is not cleared, so bytes() and Length() still answer for an in-memory stream once
    // it is closed.
    m_cache.clear();
    m_closed = true;
}

} // namespace platform
