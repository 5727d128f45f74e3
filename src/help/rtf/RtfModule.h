#pragma once

// The RTF tokenizer's functions. Each reads from the stream byte by byte, yields to the event
// loop after each byte, and stops cleanly at the end of the input.

#include "platform/core/Ref.h"
#include "platform/files/BinaryStream.h"

#include <cstdint>
#include <string>

namespace RtfModule {

// Reads one control word or symbol; the backslash has been read. `command` is the keyword, the
// symbol's character, "'" for a hexadecimal escape (its value in `parameter`), or empty at the
// end of the input (parameter 1). A control word's number is its leading signed decimal number,
// held to the 32-bit range; 1 when it has none. A symbol leaves `parameter` as it was. The byte
// that ends a control word is consumed when it is a blank and pushed back otherwise.
void RtfParseCommand(const platform::Ref<platform::BinaryStream>& input, std::string& command, int32_t& parameter);
bool RtfIsAlpha(const std::string& c);
bool RtfIsNumeric(const std::string& c);
// The text up to ";" (consumed) or up to "\", "{" or "}" (left to be read next), or to the end.
std::string RtfParseLabel(const platform::Ref<platform::BinaryStream>& input);
// Skips the rest of the group whose "{" has been read, through its closing brace; escaped
// braces, hexadecimal escapes and "bin" data do not count as braces.
void RtfIgnoreGroup(const platform::Ref<platform::BinaryStream>& input);

// The next byte (0...255), or -1 at the end of the input.
int readByte(const platform::Ref<platform::BinaryStream>& input);
// Steps back over the byte just read, so that the caller's caller reads it again.
void pushBack(const platform::Ref<platform::BinaryStream>& input);
// Moves past `count` bytes of "bin" data (nothing for a count below 1).
void skipBinary(const platform::Ref<platform::BinaryStream>& input, int32_t count);
// The keyword with ASCII capitals made small; keywords are compared without regard to case.
std::string asciiLowercase(const std::string& text);

} // namespace RtfModule
