#pragma once

#include "platform/core/Ref.h"

#include <string>
#include <utility>
#include <vector>

namespace platform {

// The header lines of an HTTP answer, in the order received. Names compare ignoring letter case.
class InternetHeaders {
public:
    void AppendHeader(const std::string& name, const std::string& value);
    int Count() const { return static_cast<int>(m_lines.size()); }
    // Name and value of line `index` (from 0); empty outside the range.
    std::string Name(int index) const;
    std::string Value(int index) const;
    // The value of the first line called `name`; empty when there is none.
    std::string Value(const std::string& name) const;

private:
    std::vector<std::pair<std::string, std::string>> m_lines;
};

using InternetHeadersRef = Ref<InternetHeaders>;

} // namespace platform
