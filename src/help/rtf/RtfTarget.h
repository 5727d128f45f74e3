#pragma once

// Where the RTF reader's output goes. The reader calls Preprocess once before it reads (False:
// read nothing), then Write for text and SetState after every control word and at the end of
// every group, interleaved as the document is read, and Postprocess once at the end. Text is
// Mac Roman display text; the state handed to SetState is a fresh copy that belongs to the
// target from then on.

#include "help/rtf/RtfState.h"

#include <string>

class RtfTarget {
public:
    virtual ~RtfTarget() = default;
    virtual void SetState(const RtfStateRef& state) = 0;
    virtual void Write(const std::string& text) = 0;
    virtual bool Preprocess() = 0;
    virtual bool Postprocess() = 0;
};
