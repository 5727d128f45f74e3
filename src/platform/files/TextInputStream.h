#pragma once

#include "platform/files/NoEofMacro.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <string>

namespace platform {

class BinaryStream;

// Text read from a file (FolderItem::OpenAsTextFile), as the bytes the file holds.
class TextInputStream {
public:
    explicit TextInputStream(Ref<BinaryStream> stream);
    TextInputStream(const TextInputStream&) = delete;
    TextInputStream& operator=(const TextInputStream&) = delete;
    ~TextInputStream();

    // The next line without its end: a line ends at LF, CR or CR LF, so files from any platform
    // read alike. At the end of the file it returns the empty text.
    std::string ReadLine();
    // Everything from the current place to the end.
    std::string ReadAll();
    // Up to `count` bytes.
    std::string Read(int64_t count);
    bool EOF() const;
    void Close();
    bool ReadError() const;

private:
    Ref<BinaryStream> m_stream;
};

} // namespace platform
