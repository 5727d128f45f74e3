#pragma once

// A document's colour table, from its "colortbl" group: the colours in document order from
// index 0, the "auto" colour that stands before the first ";".

#include "platform/core/Ref.h"
#include "platform/files/BinaryStream.h"
#include "platform/ui/Color.h"

#include <cstdint>
#include <vector>

class RtfColor {
public:
    std::vector<platform::Color> c;

    // The colour at that position; black for 0 (the "auto" colour), negatives and past the end.
    platform::Color getcolor(int32_t index) const;
    // Reads the group after "colortbl" through its closing brace. A component that a definition
    // leaves out keeps the previous definition's value, and the closing brace adds the last
    // definition once more. Always True.
    bool parse(const platform::Ref<platform::BinaryStream>& input);
};
