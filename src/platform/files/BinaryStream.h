#pragma once

#include "platform/files/NoEofMacro.h"
#include "platform/core/Property.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A byte stream over an open file (from FolderItem::OpenAsBinaryFile / CreateBinaryFile) or over
// bytes in memory. Numbers are big-endian unless LittleEndian is set. Position counts bytes from
// 0 and may be set anywhere; Length is the current size, bytes written included.
//
// Reading never fails loudly: a read that meets the end returns the bytes that were there
// (numbers take 0 for the missing bytes) and leaves Position at the end, so EOF() is true.
// ReadError() and WriteError() report real input/output failures (a device that fails, a full
// disk) and stay set; LastErrorCode() holds the code of the latest one (FileError). Writes are
// buffered; a failure may therefore first show at Flush() or Close(), and a caller that must
// know checks WriteError() after Close(). A closed stream reads nothing and writes nothing.
class BinaryStream {
public:
    // A stream over a copy of `bytes`; writable, growing as written.
    static Ref<BinaryStream> fromBytes(std::string bytes);

    // Platform internal: adopts an open file descriptor (closed with the stream).
    BinaryStream(int fd, bool writable);
    explicit BinaryStream(std::string bytes);
    BinaryStream(const BinaryStream&) = delete;
    BinaryStream& operator=(const BinaryStream&) = delete;
    ~BinaryStream();

    Property<bool> LittleEndian{false};
    Property<int64_t> Position;

    int64_t Length() const;
    // True when Position is at or past the end.
    bool EOF() const;
    void Flush();
    void Close();
    bool isClosed() const { return m_closed; }

    // Up to `count` bytes from Position (fewer at the end; none for count <= 0).
    std::string Read(int64_t count);
    // The same into the caller's buffer (which a reader reuses); returns the bytes read.
    int64_t ReadInto(char* out, int64_t count);
    // Up to `count` bytes from `offset`, leaving Position, the read cache and the error flags as
    // they are, so that several threads may read one stream that nobody writes (each at places
    // of its own). A failed read returns the bytes before it and sets `*error` to its code.
    int64_t ReadAt(int64_t offset, char* out, int64_t count, int* error) const;
    // The share (0 to 1) of bytes [offset, offset + length) that reading would take from memory
    // rather than from the device: 1 for an in-memory stream, the share of the file's pages in
    // the page cache for a file, 0 where the system cannot say (a file that cannot be mapped).
    double residentShare(int64_t offset, int64_t length) const;
    bool ReadBoolean();   // one byte, 0 is false
    int8_t ReadInt8();
    int16_t ReadInt16();
    int32_t ReadInt32();
    int64_t ReadInt64();
    uint8_t ReadUInt8();
    uint16_t ReadUInt16();
    uint32_t ReadUInt32();
    uint64_t ReadUInt64();
    // The classic names of the same sizes: Byte 8 bits, Short 16, Long 32.
    int8_t ReadByte() { return ReadInt8(); }
    int16_t ReadShort() { return ReadInt16(); }
    int32_t ReadLong() { return ReadInt32(); }
    // A length byte and that many bytes of text.
    std::string ReadPString();

    void Write(const std::string& bytes);
    void WriteBoolean(bool value);   // one byte, 0 or 1
    void WriteInt8(int8_t value);
    void WriteInt16(int16_t value);
    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WriteUInt8(uint8_t value);
    void WriteUInt16(uint16_t value);
    void WriteUInt32(uint32_t value);
    void WriteUInt64(uint64_t value);
    void WriteByte(int8_t value) { WriteInt8(value); }
    void WriteShort(int16_t value) { WriteInt16(value); }
    void WriteLong(int32_t value) { WriteInt32(value); }
    // A length byte and the text's bytes; a text longer than 255 bytes is cut to its first 255.
    void WritePString(const std::string& text);

    bool ReadError() const { return m_readError; }
    bool WriteError() const { return m_writeError; }
    int LastErrorCode() const { return m_lastError; }

    // The bytes of an in-memory stream (empty for a file stream).
    const std::string& bytes() const { return m_memory; }

    // Platform internal (the read-fault test seam): reads of bytes at or past `from` fail with
    // `error`.
    void failReadsFrom(int64_t from, int error)
    {
        m_failFrom = from;
        m_failError = error;
    }
    // Platform internal (the slow-device test seam): every read from the file takes `ms` more.
    void slowReads(int ms) { m_msPerRead = ms; }
    // Platform internal (file creation over a name that is taken): the open file is a new one at
    // `partPath`. Close() puts its bytes on the disk and renames it over `targetPath`, so the
    // name holds either what it held or all of the new bytes, and a link at the name is replaced
    // itself, never written through. After a write failure the new file is removed instead and
    // the name keeps what it held.
    void replaceOnClose(std::string partPath, std::string targetPath)
    {
        m_partPath = std::move(partPath);
        m_targetPath = std::move(targetPath);
    }

private:
    uint64_t readUnsigned(int size);
    void writeUnsigned(uint64_t value, int size);
    int64_t readRaw(char* out, int64_t count);
    // Up to `count` bytes of an in-memory stream from `offset`.
    int64_t copyFromMemory(int64_t offset, char* out, int64_t count) const;
    void writeRaw(const char* data, int64_t count);
    bool flushWrites();
    void failRead(int error);
    void failWrite(int error);
    int64_t positionValue() const { return m_position; }
    void setPositionValue(int64_t position);

    int m_fd = -1;
    bool m_inMemory = false;
    bool m_writable = false;
    bool m_closed = false;
    bool m_readError = false;
    bool m_writeError = false;
    int m_lastError = 0;
    int64_t m_position = 0;
    int64_t m_failFrom = -1;
    int m_failError = 0;
    int m_msPerRead = 0;
    mutable int64_t m_fileLength = 0;   // size of the file on disk, pending writes excluded
    std::string m_memory;
    std::string m_partPath;     // with replaceOnClose: the new file, renamed over m_targetPath
    std::string m_targetPath;

    // Read cache: bytes [m_cacheStart, m_cacheStart + m_cache.size()) of the file.
    std::string m_cache;
    int64_t m_cacheStart = 0;
    // Pending writes: bytes for [m_pendingStart, m_pendingStart + m_pending.size()).
    std::string m_pending;
    int64_t m_pendingStart = 0;
};

} // namespace platform
