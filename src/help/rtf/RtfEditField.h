#pragma once

// The styled text field at the output end of the RTF reader. It buffers the text it is given and
// inserts it at the insertion point, one run per state, in the style that the state before the
// run set; while a document is read it lies just below its window, out of sight, and comes back
// to its place at the end. The reader's Mac Roman display text is shown as the characters it
// stands for.

#include "help/rtf/RtfState.h"
#include "help/rtf/RtfTarget.h"
#include "platform/ui/EditField.h"

#include <cstdint>
#include <string>

class RtfEditField : public platform::EditField, public RtfTarget {
public:
    RtfStateRef currentstate;
    std::string buffer;
    int32_t oldtop = 0;

    void SetState(const RtfStateRef& state) override;
    void Write(const std::string& text) override;
    bool Preprocess() override;
    bool Postprocess() override;
    void WriteBuffer();
};
