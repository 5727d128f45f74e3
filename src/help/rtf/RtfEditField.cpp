/*
 * Shows a stream of text and formatting states as styled text in an edit field. Text collects in a
 * buffer under the state last given; a new state first flushes that buffer and then sets the
 * selection's style for what follows. Preprocess has to run before the first write, because it
 * empties the field and moves it away, and Postprocess has to run last, because it flushes the
 * final run and restores the position.
 */
#include "help/rtf/RtfEditField.h"

#include "platform/core/Text.h"
#include "platform/core/TextEncoding.h"
#include "platform/runtime/Yield.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace {

// Display text (Mac Roman) as the field's UTF-8.
std::string fromDisplayText(const std::string& macRoman)
{
    // Bytes below 0x80 mean the same in both encodings, so plain ASCII needs no converter.
    bool ascii = true;
    for (char c : macRoman)
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
    if (ascii)
        return macRoman;
    platform::TextConverterRef converter =
        platform::GetTextConverter(platform::GetTextEncoding(0), platform::GetTextEncoding(0x100));
    return converter.isNil() ? macRoman : converter->convert(macRoman);
}

// The characters of UTF-8 text, each as its own text.
std::vector<std::string> characters(const std::string& text)
{
    std::vector<std::string> out;
    const int count = platform::Len(text);
    out.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i)
        out.push_back(platform::Mid(text, i, 1));
    return out;
}

} // namespace

bool RtfEditField::Preprocess()
{
    // The old position is saved before the move; a field without a window stays where it is.
    oldtop = Top;
    if (platform::Window* w = window())
        Top = w->Height + 1;
    Text = "";
    currentstate = platform::makeRef<RtfState>();
    return true;
}

void RtfEditField::Write(const std::string& text)
{
    buffer += text;
}

void RtfEditField::SetState(const RtfStateRef& state)
{
    // The flush comes first: the buffered text belongs to the old state, and WriteBuffer still
    // reads that state's capitals flags.
    WriteBuffer();
    currentstate = state;
    const RtfState& s = *state;
    SelTextFont = s.font;
    // Half sizes round away from zero, so 10.5 becomes 11.
    SelTextSize = static_cast<int>(std::lround(s.textsize));
    SelTextColor = s.foregroundcolor;
    SelBold = s.bold;
    SelItalic = s.italic;
    SelUnderline = s.underline;
    if (s.expanded > 0) {
        SelExtend = true;
        SelCondense = false;
    } else if (s.expanded < 0) {
        SelExtend = false;
        SelCondense = true;
    } else {
        SelExtend = false;
        SelCondense = false;
    }
    SelOutline = s.outline;
    SelShadow = s.shadow;
    // Justified text (4) is set as left-aligned (1).
    SelAlignment = s.alignment < 4 ? s.alignment : 1;
}

void RtfEditField::WriteBuffer()
{
    if (buffer.empty())
        return;
    const std::string text = fromDisplayText(buffer);
    buffer.clear();
    const bool smallCapitals = !currentstate.isNil() && currentstate->smallcapitals;
    const bool capitals = !currentstate.isNil() && currentstate->capitals;
    if (smallCapitals) {
        for (const std::string& c : characters(text)) {
            const std::string upper = platform::Uppercase(c);
            // A letter is small if uppercasing changes it; the comparison is binary because "a"
            // and "A" must count as different.
            if (platform::StrComp(c, upper, platform::kStrCompBinary) != 0) {
                // The full size is kept and put back after the letter, so that the next capital is
                // not reduced as well.
                const int size = SelTextSize;
                // The smallest whole size not below 80 %, in whole numbers so that 15 gives 12.
                SelTextSize = (size * 4 + 4) / 5;
                SelText = upper;
                SelTextSize = size;
            } else {
                SelText = c;
            }
            platform::Yield();
        }
    } else if (capitals) {
        SelText = platform::Uppercase(text);
    } else {
        SelText = text;
    }
}

bool RtfEditField::Postprocess()
{
    // No further state follows the last run, so it is flushed here.
    WriteBuffer();
    Top = oldtop;
    return true;
}
