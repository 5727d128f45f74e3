#pragma once

#include <string>

namespace settings {

// Appends `message` to the diagnostic log window's text, as it stands, while the diagnostic log
// is on; does nothing (and creates no window) while it is off.
void writeDeviceLog(const std::string& message);

} // namespace settings
