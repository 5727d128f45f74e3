/*
 * Turns the bytes of a colour group into a list and answers lookups by number. The parser keeps
 * three running components that colour words overwrite, and it stores them as one entry at a ";"
 * or at the closing brace. An entry's position is thus the number that text uses for it.
 */
#include "help/rtf/RtfColor.h"

#include "help/rtf/RtfModule.h"
#include "platform/runtime/Yield.h"

platform::Color RtfColor::getcolor(int32_t index) const
{
    // Index 0 fails the first test, so whatever was stored there is not returned.
    if (index >= 1 && static_cast<size_t>(index) < c.size())
        return c[static_cast<size_t>(index)];
    return platform::RGB(0, 0, 0);
}

bool RtfColor::parse(const platform::Ref<platform::BinaryStream>& input)
{
    c.clear();
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    std::string command;
    int32_t parameter = 0;
    // For ";\red255;\green128;}" the entries are (0,0,0), (255,0,0), (255,128,0) and (255,128,0),
    // since red is not reset.
    for (int b = RtfModule::readByte(input); b >= 0; b = RtfModule::readByte(input)) {
        switch (b) {
        case '{':
            RtfModule::RtfIgnoreGroup(input);
            break;
        case '}':
            c.push_back(platform::RGB(red, green, blue));
            return true;
        case ';':
            c.push_back(platform::RGB(red, green, blue));
            break;
        case '\\': {
            RtfModule::RtfParseCommand(input, command, parameter);
            const std::string keyword = RtfModule::asciiLowercase(command);
            if (keyword == "red")
                red = parameter;
            else if (keyword == "green")
                green = parameter;
            else if (keyword == "blue")
                blue = parameter;
            break;
        }
        default: break;
        }
        platform::Yield();
    }
    return true;
}
