#pragma once

// The bytes of a database image for the readers: either bytes already in memory, or a file that
// is read a window at a time as the readers move through it.
//
// A whole iTunesDB in memory costs as much memory as the file (100 MB for 60,000 songs) and, on
// first touch, most of a load's time; the readers only ever need a few kilobytes at one place,
// moving forward. So a file is read through one window of `windowBytes`, and a request that
// falls outside the window refills it. A refill keeps the kHistoryBytes before the requested
// offset, so that a reader may still look at what lies shortly behind the place it has reached.
//
// A file that is not in memory already (a device's, on first touch) is best read ahead: once, in
// order, in large reads, on a thread of its own, while the readers take the bytes it has read.
// A slow drive then serves one stream of reads (its read-ahead works, no head moves), the
// readers' work overlaps the device's, and the window's history comes from memory instead of
// the device.

#include "device/ByteView.h"

#include "platform/core/Ref.h"
#include "platform/files/FileRange.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class BinaryStream;
}

namespace device {

class ImageSource {
public:
    // Below the size from which the C library maps each allocation afresh: the stream hands every
    // refill over in a new string, and one of this size reuses the memory of the one before.
    static constexpr size_t kDefaultWindowBytes = size_t{64} << 10;
    // The readers never ask for more than this at once (a string record's longest text and its
    // header), so a window is never smaller.
    static constexpr size_t kHistoryBytes = 8192;
    static constexpr size_t kMinWindowBytes = 4 * kHistoryBytes;

    // Bytes in memory; the view is used as it is and must outlive the source.
    explicit ImageSource(ByteView bytes);
    // An open file from its start to its current length. The stream stays open, is moved as the
    // readers need, and must outlive the source.
    explicit ImageSource(const platform::Ref<platform::BinaryStream>& stream, size_t windowBytes = kDefaultWindowBytes);
    // A stretch of a stream (the playlist records of an image): offsets count from its start.
    explicit ImageSource(const platform::FileRange& range, size_t windowBytes = kDefaultWindowBytes);

    // Another source over the same bytes with a window of its own. The stream is read by place
    // (BinaryStream::ReadAt), never through its Position, so sources over one stream may be used
    // on different threads at once.
    ImageSource twin() const;

    size_t size() const { return m_size; }
    // The largest stretch that bytes() hands out whole.
    size_t windowBytes() const { return m_windowBytes; }

    // Bytes [offset, offset + length) of the image, cut at its end and to what one window holds
    // from there (at least windowBytes() - kHistoryBytes); valid until the next call. A file that reads fewer bytes than it claimed gives fewer (a device
    // that fails, a file cut meanwhile): the readers take what comes.
    ByteView bytes(size_t offset, size_t length);

    // The bytes from `offset` on that the window holds, at least `atLeast` of them (fewer only at
    // the image's end), for a reader that moves through the image; refills only when fewer are
    // there. Valid until the next call.
    ByteView from(size_t offset, size_t atLeast);

    // Whether reading takes the bytes from memory: bytes in memory, or a file whose pages the page
    // cache holds (nearly) all of.
    bool isResident() const;

    // Starts the read-ahead of a file: from the window's place on, `chunkBytes` at a time, at most
    // kReadAheadBytes ahead of what the readers asked for. A reader that asks for bytes not read
    // yet waits, calling `whileWaiting` (when given) every few milliseconds, so that the event
    // loop goes on meanwhile. Bytes the read-ahead left behind are read by place. Nothing for
    // bytes in memory, nor for a twin (which reads by place, on another thread).
    static constexpr size_t kReadAheadChunkBytes = size_t{256} << 10;
    static constexpr size_t kReadAheadBytes = size_t{8} << 20;
    void startReadAhead(void (*whileWaiting)() = nullptr, size_t chunkBytes = kReadAheadChunkBytes);
    // Waits until the read-ahead has read the first `bytes` (fewer at the end or at a failure) and
    // gives its rate over them, in bytes per second; 0 without a read-ahead.
    double readAheadRate(size_t bytes);
    // Ends the read-ahead; the window then reads by place again.
    void stopReadAhead();

    // The bytes this source has asked of the file, read ahead and by place.
    uint64_t fileBytesRead() const;

    // Where the page cache did not keep what was read so far (a device read without one), or
    // with `whateverTheCache`, the read-ahead keeps its bytes from `offset` on instead of
    // letting them go, so that a reader that comes after this one takes them from memory rather
    // than from the device a second time; endTail ends the kept stretch where that reader
    // stops. A later keepTail takes the place of the one before. Nothing without a read-ahead.
    void keepTail(size_t offset, bool whateverTheCache = false);
    void endTail(size_t offset);
    // Once the read-ahead has ended: the kept stretch from `offset` on, when the read brought
    // all of it, moved out (a second call gives nothing).
    std::optional<std::string> takeTail(size_t offset);

    // True once a read of the file failed (a device error, not the end of the file): the
    // readers then saw only the bytes before the failure.
    bool readError() const { return m_readError; }
    // Where the first failed read began: the bytes before it were read.
    size_t readErrorAt() const { return m_readErrorAt; }

private:
    struct ReadAhead;
    // Up to `count` bytes of the image from `offset` into `out`: from the read-ahead where it
    // holds them, from the file otherwise.
    size_t fill(size_t offset, char* out, size_t count, int* error);

    ByteView m_memory;
    platform::Ref<platform::BinaryStream> m_stream;
    size_t m_size = 0;
    size_t m_windowBytes = 0;
    std::string m_window;     // the reused buffer; m_held bytes of it hold the file's bytes
    size_t m_held = 0;
    size_t m_windowStart = 0;
    int64_t m_base = 0;       // where offset 0 lies in the stream
    bool m_readError = false;
    size_t m_readErrorAt = 0;
    uint64_t m_bytesReadByPlace = 0;
    std::shared_ptr<ReadAhead> m_readAhead; // a twin has none of its own
    void (*m_whileWaiting)() = nullptr;
    uint64_t m_bytesReadAhead = 0;          // by read-aheads that have ended
    std::string m_tail;                     // what the last read-ahead kept, from m_tailFrom
    size_t m_tailFrom = 0;
};

} // namespace device
