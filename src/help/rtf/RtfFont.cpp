/*
 * Reads a font table into four parallel lists and picks an installed font for a font number. A
 * "\f" word opens an entry in all four lists at once, and the words and the name that follow fill
 * in that newest entry. Lookups find the index by number and then use it in the other lists, so
 * the lists must keep the same length.
 */
#include "help/rtf/RtfFont.h"

#include "help/rtf/RtfModule.h"
#include "platform/core/Text.h"
#include "platform/runtime/Yield.h"
#include "platform/ui/Fonts.h"

namespace {

bool isInstalled(const std::string& fontName)
{
    const int count = platform::FontCount();
    for (int i = 0; i < count; ++i)
        if (platform::textEquals(platform::Font(i), fontName))
            return true;
    return false;
}

// An empty family and "fnil" both end at the last line, "Geneva".
std::string familySubstitute(const std::string& family)
{
    const std::string f = RtfModule::asciiLowercase(family);
    if (f == "froman")
        return "Times";
    if (f == "fswiss")
        return "Helvetica";
    if (f == "fmodern")
        return "Courier";
    if (f == "fscript")
        return "Script";
    if (f == "fdecor")
        return "Zapf Chancery";
    if (f == "ftech")
        return "Symbol";
    return "Geneva";
}

bool isFamilyKeyword(const std::string& keyword)
{
    return keyword == "froman" || keyword == "fswiss" || keyword == "fmodern" || keyword == "fscript" ||
           keyword == "fdecor" || keyword == "ftech" || keyword == "fnil";
}

} // namespace

// The one element in each list makes index 0 valid, so a name or family read before any "\f" has
// somewhere to go.
RtfFont::RtfFont() : name{""}, id{0}, family{""}, charset{0}
{
}

bool RtfFont::parse(const platform::Ref<platform::BinaryStream>& input)
{
    // The table's own "{" is already read, hence 1. An entry in braces is at depth 2; entries
    // written without braces stay at 1.
    int depth = 1;
    size_t k = 0;
    std::string command;
    int32_t parameter = 0;
    for (int c = RtfModule::readByte(input); c >= 0; c = RtfModule::readByte(input)) {
        if (c == '{') {
            ++depth;
            if (depth > 2) {
                // The skipped group's closing brace is consumed with it, so the depth returns to
                // 2.
                RtfModule::RtfIgnoreGroup(input);
                depth = 2;
            }
        } else if (c == '}') {
            --depth;
        } else if (c == '\\') {
            RtfModule::RtfParseCommand(input, command, parameter);
            const std::string keyword = RtfModule::asciiLowercase(command);
            if (keyword == "f") {
                name.emplace_back();
                id.push_back(parameter);
                family.emplace_back();
                charset.push_back(-1);
                k = id.size() - 1;
            } else if (keyword == "fcharset") {
                charset[k] = parameter;
            } else if (isFamilyKeyword(keyword)) {
                // The family is kept as written; familySubstitute lowercases it later.
                family[k] = command;
            } else if (keyword == "bin") {
                RtfModule::skipBinary(input, parameter);
            }
        } else if (c != '\r' && c != '\n') {
            // This byte is the name's first letter, so it goes back for RtfParseLabel to read the
            // name whole.
            RtfModule::pushBack(input);
            name[k] = RtfModule::RtfParseLabel(input);
        }
        platform::Yield();
        if (depth == 0)
            return true;
    }
    return false;
}

int RtfFont::indexOf(int32_t fontid) const
{
    // Starting at 1 keeps the placeholder, whose number is also 0, from answering for "\f0".
    for (size_t i = 1; i < id.size(); ++i)
        if (id[i] == fontid)
            return static_cast<int>(i);
    return -1;
}

std::string RtfFont::getfont(int32_t fontid) const
{
    const int i = indexOf(fontid);
    if (i < 0)
        return "System";
    if (isInstalled(name[static_cast<size_t>(i)]))
        return name[static_cast<size_t>(i)];
    const std::string substitute = familySubstitute(family[static_cast<size_t>(i)]);
    if (isInstalled(substitute))
        return substitute;
    return "System";
}

int32_t RtfFont::getcharset(int32_t fontid) const
{
    const int i = indexOf(fontid);
    // A known entry without a character set gives -1, an unknown number gives 0.
    return i < 0 ? 0 : charset[static_cast<size_t>(i)];
}
