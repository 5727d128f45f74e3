#pragma once

// The RTF reader's formatting state: the character attributes, the paragraph alignment and the
// text encodings in force at one point of a document. The reader keeps a stack of them, one per
// open group, and hands a fresh copy to its target after every control word; a state handed out
// is never changed afterwards.
//
// Display text is Mac Roman (encoding value 0, `nativeencoding`): Decode and DecodeUnicode turn
// the document's escapes into it.

#include "platform/core/Ref.h"
#include "platform/ui/Color.h"

#include <cstdint>
#include <string>

class RtfState;
using RtfStateRef = platform::Ref<RtfState>;

class RtfState {
public:
    RtfState();

    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::string font;
    double textsize = 0;
    bool outline = false;
    bool shadow = false;
    platform::Color foregroundcolor;
    platform::Color backgroundcolor;
    double expanded = 0;
    int32_t encoding = 0;
    bool capitals = false;
    bool smallcapitals = false;
    int32_t alignment = 1;
    int32_t nativeencoding = 0;
    // How many substitute characters follow a Unicode escape for readers without Unicode
    // ("uc"); 1 unless the document says otherwise. Scoped to its group like the rest.
    int32_t unicodeskip = 1;

    // The seven character flags off and `expanded` 0; font, size, colours, alignment and
    // encodings stay.
    void SetPlain();
    RtfStateRef Clone() const;
    // The display text of the byte a hexadecimal escape gives (0...255), read in `encoding`;
    // empty when the platform cannot convert from that encoding.
    std::string Decode(int32_t code) const;
    // The character set named by a keyword: "mac", "ansi", "pc", "pca" (value unused), "ansicp"
    // with a code page, "fcharset" with a font character set. Anything else changes nothing.
    void SetEncoding(const std::string& keyword, int32_t value);
    // The display text of a Unicode escape.
    std::string DecodeUnicode(int32_t code) const;
};
