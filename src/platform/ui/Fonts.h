#pragma once

#include <string>
#include <vector>

namespace platform {

// The installed fonts, by family name: Font(0) ... Font(FontCount() - 1). Font of an index
// outside that range is empty.
int FontCount();
std::string Font(int index);

// Test seam: while set, these names are the installed fonts; an empty list restores the
// system's.
void setInstalledFontsForTesting(std::vector<std::string> names);

} // namespace platform
