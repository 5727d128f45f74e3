#pragma once

// A document's font table: the entries of its "fonttbl" group, and the choice of an installed
// font for each. Entry 0 is a placeholder that no lookup reads; the table's entries follow in
// document order.

#include "platform/core/Ref.h"
#include "platform/files/BinaryStream.h"

#include <cstdint>
#include <string>
#include <vector>

class RtfFont {
public:
    RtfFont();

    std::vector<std::string> name;   // as the table writes it, or empty
    std::vector<int32_t> id;         // the "f" number
    std::vector<std::string> family; // "froman", "fswiss", ... as written, or empty
    std::vector<int32_t> charset;    // the "fcharset" number; -1 when the entry has none

    // Reads the group after "fonttbl" through its closing brace; False when the input ended
    // first.
    bool parse(const platform::Ref<platform::BinaryStream>& input);
    // The installed font for the number: the table's name when installed (letter case ignored),
    // else the installed substitute for its family, else "System".
    std::string getfont(int32_t fontid) const;
    // The entry's character set; 0 for a number the table does not hold.
    int32_t getcharset(int32_t fontid) const;

private:
    // Index of the first entry with that number, or -1.
    int indexOf(int32_t fontid) const;
};
