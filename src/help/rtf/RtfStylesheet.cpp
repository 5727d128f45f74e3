/*
 * Reads one style group byte by byte, keeping its number, links and label in fields and its other
 * control words in two parallel lists, which Apply walks by a shared index. The brace depth alone
 * decides where the group ends, unless the input runs out first. Apply does nothing on a style
 * that has not been parsed.
 */
#include "help/rtf/RtfStylesheet.h"

#include "help/rtf/RtfModule.h"
#include "help/rtf/RtfParser.h"
#include "platform/runtime/Yield.h"

RtfStylesheet::RtfStylesheet() = default;

void RtfStylesheet::Parse(const platform::Ref<platform::BinaryStream>& input)
{
    int depth = 1;
    std::string command;
    int32_t parameter = 0;
    for (int c = RtfModule::readByte(input); c >= 0; c = RtfModule::readByte(input)) {
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        } else if (c == '\\') {
            RtfModule::RtfParseCommand(input, command, parameter);
            const std::string keyword = RtfModule::asciiLowercase(command);
            if (keyword == "s") {
                id = parameter;
            } else if (keyword == "sbasedon") {
                sbasedon = parameter;
            } else if (keyword == "snext") {
                snext = parameter;
            } else if (keyword == "*") {
                RtfModule::RtfIgnoreGroup(input);
                // The skipped group's closing brace is consumed with it, so the depth drops here.
                --depth;
            } else if (keyword == "bin") {
                // Raw data can contain brace or backslash bytes, which would upset the depth if
                // parsed.
                RtfModule::skipBinary(input, parameter);
            } else {
                commands.push_back(command);
                parameters.push_back(parameter);
            }
        } else if (c != ' ' && c != '\r' && c != '\n') {
            RtfModule::pushBack(input);
            label = RtfModule::RtfParseLabel(input);
        }
        platform::Yield();
        if (depth <= 0)
            return;
    }
}

void RtfStylesheet::Apply(RtfParser& parser) const
{
    for (size_t i = 0; i < commands.size(); ++i)
        parser.DoCommand(commands[i], parameters[i]);
}
