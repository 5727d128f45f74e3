#include "copy/CopyNames.h"

#include <algorithm>

namespace copy {

std::string removePeriod(std::string_view name)
{
    std::string result(name);
    if (!result.empty() && result.front() == '.')
        result.front() = '_';
    // For the name "." the first step has already written "_", so this test fails and the result
    // is a single "_".
    if (!result.empty() && result.back() == '.')
        result.back() = '_';
    return result;
}

namespace {

bool isWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string trimmed(std::string_view text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isWhite(text[first]))
        ++first;
    // If the text is all white space, the first loop has brought first up to last, so this one
    // does not run and the result is empty.
    while (last > first && isWhite(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}

} // namespace

std::string basicClean(std::string_view name)
{
    std::string result = trimmed(removePeriod(name));
    std::replace(result.begin(), result.end(), ':', '_');
    return result;
}

std::string windowsClean(std::string_view name)
{
    // Each is one byte in UTF-8 and none is "_", so replacing them in one pass gives the same
    // text as replacing them one after the other.
    static constexpr std::string_view kReplaced = "\\/*?\"<>|$&()[{;~`'";
    std::string result;
    result.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        // Control characters (a tab or a line break in a tag) are refused by those drives too,
        // and are no better in a name anywhere else: C0 and DEL are one byte, the C1 controls
        // (U+0080 to U+009F) the two bytes C2 80 to C2 9F, each replaced as one character.
        if (byte == 0xC2 && i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xE0) == 0x80) {
            result += '_';
            ++i;
        } else if (byte < 0x20 || byte == 0x7F || kReplaced.find(name[i]) != std::string_view::npos) {
            result += '_';
        } else {
            result += name[i];
        }
    }
    return result;
}

std::string fileExtension(std::string_view location)
{
    std::string extension;
    if (location.size() >= 4 && location[location.size() - 4] == '.')
        extension = location.substr(location.size() - 4);
    // This test runs second, so the longer form wins when both match: a location ending in "..mp3"
    // yields "..mp3", not ".mp3".
    if (location.size() >= 5 && location[location.size() - 5] == '.')
        extension = location.substr(location.size() - 5);
    return extension;
}

std::string deviceFileName(std::string_view location)
{
    const size_t colon = location.rfind(':');
    if (colon == std::string_view::npos)
        return std::string(location);
    return std::string(location.substr(colon + 1));
}

std::string fileNameForRule(int rule, std::string_view location, const SongNames& names)
{
    // The extension comes from the location, not the tags: rule 2 with track "7", song "Home" and
    // ":F00:AB.m4a" gives "7_Home.m4a".
    const std::string extension = fileExtension(location);
    switch (rule) {
    case 1:
        return names.song + extension;
    case 2:
        return names.track + "_" + names.song + extension;
    case 3:
        return names.artist + " - " + names.song + extension;
    case 4:
        return names.idNumber + " - " + names.song + extension;
    case 5:
        return names.song + " - " + names.artist + " - " + names.idNumber + extension;
    case 6:
        return names.track + "_" + names.song + "_" + names.artist + extension;
    default:
        return std::string();
    }
}

std::string pathOnDevice(std::string_view location)
{
    if (location.empty() || location[0] != ':')
        return std::string();
    std::string path;
    size_t from = 1;
    for (;;) {
        const size_t next = location.find(':', from);
        const std::string_view field = location.substr(from, next == std::string_view::npos ? std::string_view::npos : next - from);
        // A trailing or doubled ":" shows up here as an empty field. Refusing ".." and "/" keeps a
        // field from naming more than one level down; ":Music:F00:a.mp3" becomes
        // "Music/F00/a.mp3".
        if (field.empty() || field == "." || field == ".." || field.find('/') != std::string_view::npos ||
            field.find('\0') != std::string_view::npos)
            return std::string();
        if (!path.empty())
            path += '/';
        path += field;
        if (next == std::string_view::npos)
            return path;
        from = next + 1;
    }
}

} // namespace copy
