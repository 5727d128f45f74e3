#include "copy/SafeName.h"

namespace copy {

size_t utf8CutPoint(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    size_t cut = maxBytes;
    // A byte of the form 10xxxxxx continues the character that starts before it; cutting in
    // front of it would leave half a character behind.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

namespace {

// The extension the file naming keeps: the last five characters when they begin with ".",
// else the last four when they do. Only cut names use it, so a short name is never examined.
size_t extensionLength(std::string_view name)
{
    if (name.size() > 5 && name[name.size() - 5] == '.')
        return 5;
    if (name.size() > 4 && name[name.size() - 4] == '.')
        return 4;
    return 0;
}

} // namespace

std::string safeComponent(std::string_view name, size_t maxBytes)
{
    std::string result(name);
    for (char& c : result)
        if (c == '/' || c == '\0')
            c = '_';

    if (result.empty() || result == ".")
        return "_";
    if (result == "..")
        return "__";

    if (result.size() > maxBytes) {
        const size_t extension = extensionLength(result);
        if (extension > 0 && extension < maxBytes) {
            const std::string tail = result.substr(result.size() - extension);
            std::string_view stem(result.data(), result.size() - extension);
            std::string cut(stem.substr(0, utf8CutPoint(stem, maxBytes - extension)));
            result = cut + tail;
        } else {
            result.resize(utf8CutPoint(result, maxBytes));
        }
    }
    return result;
}

} // namespace copy
