#include "help/rtf/RtfStylesheet.h"

#include "help/rtf/RtfModule.h"
#include "help/rtf/RtfParser.h"
#include "platform/runtime/Yield.h"

#include <algorithm>

RtfStylesheet::RtfStylesheet() = default;

void RtfStylesheet::Parse(const platform::Ref<platform::BinaryStream>& input)
{
    int depth = 1;
    std::string command;
    int32_t parameter = 0;
    // After "\u" its substitute follows (one character or symbol unless "\uc" says otherwise);
    // like the character itself it is text of the label, not formatting.
    int32_t unicodeSkip = 1;
    int32_t substitutesLeft = 0;
    for (int c = RtfModule::readByte(input); c >= 0; c = RtfModule::readByte(input)) {
        if (c == '{') {
            ++depth;
            substitutesLeft = 0;
        } else if (c == '}') {
            --depth;
            substitutesLeft = 0;
        } else if (c == '\\') {
            RtfModule::RtfParseCommand(input, command, parameter);
            const std::string keyword = RtfModule::asciiLowercase(command);
            if (substitutesLeft > 0 && keyword != "*" && keyword != "bin") {
                --substitutesLeft;
            } else if (keyword == "s") {
                id = parameter;
            } else if (keyword == "sbasedon") {
                sbasedon = parameter;
            } else if (keyword == "snext") {
                snext = parameter;
            } else if (keyword == "*") {
                RtfModule::RtfIgnoreGroup(input);
                --depth;
            } else if (keyword == "bin") {
                RtfModule::skipBinary(input, parameter);
            } else if (keyword == "uc") {
                unicodeSkip = std::max<int32_t>(0, parameter);
            } else if (keyword == "u") {
                substitutesLeft = unicodeSkip;
            } else if (RtfParser::isFormattingWord(command)) {
                // Only what changes the formatting is replayed where the style is used: an
                // escape, a symbol or a destination here belongs to the style's name, and
                // replayed it would write into the text or swallow it.
                commands.push_back(command);
                parameters.push_back(parameter);
            }
        } else if (c == '\r' || c == '\n') {
        } else if (substitutesLeft > 0) {
            --substitutesLeft;
        } else if (c != ' ') {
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
