/*
 * Both text classes are thin layers over a BinaryStream, to which they pass calls and from which
 * they take error states, keeping no text or position of their own. Only reading by line or to the
 * end adds logic: ReadLine reads ahead in blocks and then moves the stream back to just after the
 * line end, so the calls can be mixed freely.
 */
#include "platform/files/BinaryStream.h"
#include "platform/files/TextInputStream.h"
#include "platform/files/TextOutputStream.h"

namespace platform {

TextOutputStream::TextOutputStream(Ref<BinaryStream> stream) : m_stream(std::move(stream)) {}

TextOutputStream::~TextOutputStream() = default;

void TextOutputStream::Write(const std::string& text)
{
    m_stream->Write(text);
}

void TextOutputStream::WriteLine(const std::string& text)
{
    m_stream->Write(text + Delimiter.get());
}

void TextOutputStream::Flush()
{
    m_stream->Flush();
}

void TextOutputStream::Close()
{
    m_stream->Close();
}

bool TextOutputStream::WriteError() const
{
    return m_stream->WriteError();
}

int TextOutputStream::LastErrorCode() const
{
    return m_stream->LastErrorCode();
}

TextInputStream::TextInputStream(Ref<BinaryStream> stream) : m_stream(std::move(stream)) {}

TextInputStream::~TextInputStream() = default;

std::string TextInputStream::ReadLine()
{
    constexpr int64_t kChunk = 512;
    std::string line;
    for (;;) {
        const int64_t start = m_stream->Position;
        const std::string chunk = m_stream->Read(kChunk);
        const size_t end = chunk.find_first_of("\r\n");
        if (end == std::string::npos) {
            line += chunk;
            // A short block is taken as the end of the file, so a last line without a line end is
            // still returned.
            if (static_cast<int64_t>(chunk.size()) < kChunk)
                return line;
            continue;
        }
        line.append(chunk, 0, end);
        int64_t consumed = static_cast<int64_t>(end) + 1;
        if (chunk[end] == '\r') {
            // A CR as the block's last byte needs one more byte read to tell whether an LF belongs
            // to it.
            if (end + 1 < chunk.size()) {
                if (chunk[end + 1] == '\n')
                    ++consumed;
            } else if (m_stream->Read(1) == "\n") {
                ++consumed;
            }
        }
        // Gives back what was read beyond the line: for "ab\r\ncd" read from 0, end is 2, consumed
        // becomes 4 and the next line starts at "cd".
        m_stream->Position = start + consumed;
        return line;
    }
}

std::string TextInputStream::ReadAll()
{
    std::string all;
    for (;;) {
        const std::string chunk = m_stream->Read(1 << 20);
        if (chunk.empty())
            return all;
        all += chunk;
    }
}

std::string TextInputStream::Read(int64_t count)
{
    return m_stream->Read(count);
}

bool TextInputStream::EOF() const
{
    return m_stream->EOF();
}

void TextInputStream::Close()
{
    m_stream->Close();
}

bool TextInputStream::ReadError() const
{
    return m_stream->ReadError();
}

} // namespace platform
