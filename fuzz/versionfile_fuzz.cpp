// libFuzzer target for the version-file reader: any bytes, read as the downloaded file, give
// displayable texts, and a download page is offered only when it is an absolute web address
// with nothing in it that could be taken for another argument.

#include "help/VersionFile.h"
#include "platform/core/Text.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/TextInputStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    platform::TextInputStream in(platform::BinaryStream::fromBytes(bytes));
    const help::VersionFile file = help::readVersionFile(in);
    for (const std::string* text : {&file.version, &file.address, &file.features})
        if (!platform::isValidUtf8(*text) || text->find('\n') != std::string::npos || text->find('\r') != std::string::npos)
            std::abort();
    // Each byte gives at most the three bytes of a replacement character.
    if (file.version.size() + file.address.size() + file.features.size() > size * 3)
        std::abort();
    if (help::isUsable(file)) {
        const std::string scheme = platform::Lowercase(file.address.substr(0, 8));
        if (scheme.rfind("http://", 0) != 0 && scheme.rfind("https://", 0) != 0)
            std::abort();
        for (unsigned char c : file.address)
            if (c <= 0x20 || c == 0x7F)
                std::abort();
        if (file.version.empty())
            std::abort();
    }
    const std::string lines = help::featureLines(file.features);
    if (lines.find("::") != std::string::npos)
        std::abort();
    (void)help::isOtherVersion("4.0", file.version);
    return 0;
}
