#pragma once

// The device's settings file iTunesPrefs: an opaque byte string of which two bytes mean
// something. Byte 10 is the update mode (1 automatic: the music application may update the
// device as soon as it opens; anything else manual). Byte 31 is disk use (iPod only). The
// Advanced iPod Settings window reads and writes the same bytes.

#include <string>

namespace device {

inline constexpr size_t kUpdateModeAt = 10;
inline constexpr size_t kDiskUseAt = 31;

// True when the settings put the device in automatic mode. A file too short to hold the mode
// byte is not in automatic mode.
bool isAutomaticMode(const std::string& prefs);

// The settings switched to manual mode: byte 10 becomes 0, and on an iPod byte 31 (disk use)
// becomes 1 where the file holds it. No other byte changes and the length stays.
std::string manualModePrefs(std::string prefs, bool isPhone);

} // namespace device
