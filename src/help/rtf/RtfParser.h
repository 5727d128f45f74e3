#pragma once

// The RTF reader: reads a document byte by byte and drives an RtfTarget with its text and, after
// every control word and at the end of every group, a copy of the formatting state. One parser
// reads one document.
//
// Groups push a copy of the current state at "{" and drop it at "}". A destination that reads
// its group through its own closing brace (the font, colour and style tables, the skipped
// groups) drops the state pushed at its "{" itself, so its group leaves nothing behind; the
// document's default font goes into the enclosing state. A "}" with no group left to close ends
// the reading, and the target is still given the end (Postprocess), so what was read shows.
//
// The reader yields to the event loop after every byte and polls the user's cancel key; a cancel
// ends the reading as the end of the input does. Nesting deeper than kMaxDepth groups is counted
// but not given states of its own, so a document cannot make the reader hold a state per byte.

#include "help/rtf/RtfColor.h"
#include "help/rtf/RtfFont.h"
#include "help/rtf/RtfState.h"
#include "help/rtf/RtfStylesheet.h"
#include "help/rtf/RtfTarget.h"

#include "platform/core/Ref.h"
#include "platform/files/BinaryStream.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class RtfParser {
public:
    static constexpr size_t kMaxDepth = 1000;

    RtfParser();

    // Index 0 is the current state, index 1 the enclosing group's, and so on; never empty.
    std::deque<RtfStateRef> state;
    platform::Ref<platform::BinaryStream> input;
    std::vector<platform::Ref<RtfStylesheet>> stylesheets;
    platform::Ref<RtfColor> colortable;
    platform::Ref<RtfFont> fonttable;
    int32_t defaultfontid = 0;
    RtfTarget* currenttarget = nullptr;

    void Parse(const platform::Ref<platform::BinaryStream>& input, RtfTarget& target);
    // Acts on one control word or symbol and then hands a copy of the current state to the
    // target.
    void DoCommand(const std::string& command, int32_t number);
    void ParseStylesheet();
    void ParseInfo();
    void ApplyStyle(int32_t id);
    void Write(const std::string& text);

    // True for a control word that only changes the formatting state (alignment, the character
    // attributes, size, font, colours): what a style may replay into the text it styles.
    static bool isFormattingWord(const std::string& command);

private:
    void openGroup();
    // Drops the current group's state; False when there was none left to drop.
    bool closeGroup();
    // A destination has read its group through the closing brace: drop the group's state.
    void destinationEnded();
    void readFontTable();
    void readColorTable();
    void skipUnicodeSubstitute();
    void applyStyle(int32_t id, std::vector<int32_t>& applying);
    void handState();

    size_t m_uncountedDepth = 0;
};
