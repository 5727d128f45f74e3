#pragma once

#include "platform/core/Property.h"
#include "platform/core/Ref.h"

#include <string>

namespace platform {

class BinaryStream;

// The platform's end-of-line sequence.
inline constexpr const char* EndOfLine = "\n";

// Text written to a file (FolderItem::CreateTextFile / AppendToTextFile). Text is written as
// the bytes it holds: UTF-8 as the program keeps it, or whatever bytes a caller converted it
// to (UTF-16 for the log files). Failures are reported as by BinaryStream: check WriteError()
// after Close().
class TextOutputStream {
public:
    explicit TextOutputStream(Ref<BinaryStream> stream);
    TextOutputStream(const TextOutputStream&) = delete;
    TextOutputStream& operator=(const TextOutputStream&) = delete;
    ~TextOutputStream();

    // Written after each WriteLine; the platform's EndOfLine unless changed.
    Property<std::string> Delimiter{EndOfLine};

    void Write(const std::string& text);
    void WriteLine(const std::string& text);
    void Flush();
    void Close();

    bool WriteError() const;
    int LastErrorCode() const;

private:
    Ref<BinaryStream> m_stream;
};

} // namespace platform
