#pragma once

// A read-only TagLib stream over an open file descriptor. TagLib's own file stream finds the
// length by seeking to the end and back before nearly every read, and each seek throws away its
// read buffer; for a small song that costs more than copying it. This one learns the length once
// and reads with pread through a one-page buffer of its own, so reading a song's tags takes a handful of
// system calls.

#include <taglib/tiostream.h>

#include <string>

namespace musiclibrary {

class TagReadStream : public TagLib::IOStream {
public:
    // `fd` stays owned by the caller and must outlive the stream; `path` gives TagLib the file
    // name it picks the file type by.
    TagReadStream(int fd, long length, const std::string& path);

    TagLib::FileName name() const override;
    TagLib::ByteVector readBlock(unsigned long length) override;
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return m_fd >= 0; }
    void seek(long offset, Position p = Beginning) override;
    void clear() override {}
    long tell() const override { return m_position; }
    long length() override { return m_length; }
    void truncate(long) override {}

private:
    int m_fd;
    long m_length;
    std::string m_path;
    long m_position = 0;
    // What the last read from the file brought, starting at m_bufferStart.
    TagLib::ByteVector m_buffer;
    long m_bufferStart = 0;
};

} // namespace musiclibrary
