#pragma once

// One style of a document's style sheet: its number, the style it is based on, and its control
// words, recorded in order so that applying the style replays them.

#include "platform/core/Ref.h"
#include "platform/files/BinaryStream.h"

#include <cstdint>
#include <string>
#include <vector>

class RtfParser;

class RtfStylesheet {
public:
    // The style number that means "none" (no "s", no "sbasedon").
    static constexpr int32_t kNoStyle = 222;

    RtfStylesheet();

    int32_t sbasedon = kNoStyle;
    int32_t snext = -1;
    std::vector<std::string> commands;
    std::vector<int32_t> parameters;
    int32_t id = kNoStyle;
    std::string label;

    // Reads the style's group, whose "{" has been read, through its closing brace.
    void Parse(const platform::Ref<platform::BinaryStream>& input);
    // Replays the recorded control words through the parser's DoCommand, in order.
    void Apply(RtfParser& parser) const;
};
