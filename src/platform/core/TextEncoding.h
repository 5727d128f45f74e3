#pragma once

#include "platform/core/Ref.h"

#include <cstdint>
#include <string>

namespace platform {

// The framework's text-encoding service. A TextEncoding is named by its base value (0 Mac Roman,
// 0x100 Unicode, 0x500 Windows Latin 1, ...; the classic values with variant 0 and format 0).
// Text in an encoding is a byte string; Unicode (0x100) text is handed over as UTF-8 here, the
// platform's own form of Unicode text.
class TextEncoding {
public:
    explicit TextEncoding(int32_t base) : m_base(base) {}
    int32_t Base() const { return m_base; }

private:
    int32_t m_base;
};

using TextEncodingRef = Ref<TextEncoding>;

// Converts text from one encoding to another. Characters that the target encoding lacks come
// out as the closest form the converter knows, or "?" where there is none; bytes that are not
// valid in the source encoding are dropped. Converters are cheap to ask for: the platform keeps
// one per pair of encodings.
class TextConverter {
public:
    TextConverter(int32_t from, int32_t to, void* handle) : m_from(from), m_to(to), m_handle(handle) {}
    std::string convert(const std::string& text) const;

private:
    int32_t m_from;
    int32_t m_to;
    void* m_handle; // owned by the platform's converter cache
};

using TextConverterRef = Ref<TextConverter>;

// The encoding with that base value; every value is accepted (whether it can be converted is
// decided by GetTextConverter). `variant` and `format` are kept for the framework's signature
// and must be 0.
TextEncodingRef GetTextEncoding(int32_t base, int32_t variant = 0, int32_t format = 0);

// A converter between two encodings, or nil when the platform cannot convert between them (an
// encoding value it does not know, or a nil encoding).
TextConverterRef GetTextConverter(const TextEncodingRef& from, const TextEncodingRef& to);

} // namespace platform
