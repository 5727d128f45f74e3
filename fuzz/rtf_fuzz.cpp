// libFuzzer target for the RTF reader: any bytes, read as a document, must end in time without a
// crash, with the target called in order (Preprocess first, Postprocess once and last), a state
// copy that is never null, and no nesting state held beyond the reader's bound.

#include "help/rtf/RtfParser.h"
#include "help/rtf/RtfTarget.h"
#include "platform/files/BinaryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class CheckingTarget : public RtfTarget {
public:
    int preprocessed = 0;
    int postprocessed = 0;
    size_t written = 0;

    void SetState(const RtfStateRef& state) override
    {
        if (state.isNil() || preprocessed != 1 || postprocessed != 0)
            std::abort();
        // Alignment, sizes and flags are what the field shows; they must stay displayable.
        if (state->alignment < 1 || state->alignment > 4)
            std::abort();
    }
    void Write(const std::string& text) override
    {
        if (preprocessed != 1 || postprocessed != 0)
            std::abort();
        written += text.size();
    }
    bool Preprocess() override
    {
        ++preprocessed;
        return true;
    }
    bool Postprocess() override
    {
        ++postprocessed;
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckingTarget target;
    RtfParser parser;
    parser.Parse(platform::BinaryStream::fromBytes(std::string(reinterpret_cast<const char*>(data), size)), target);
    if (target.preprocessed != 1 || target.postprocessed != 1)
        std::abort();
    if (parser.state.empty() || parser.state.size() > RtfParser::kMaxDepth)
        std::abort();
    // Text comes only from the input: at most a few bytes of display text per input byte (a
    // date word writes a date of some 40 bytes for its 6 or 7).
    if (target.written > size * 8 + 64)
        std::abort();
    return 0;
}
