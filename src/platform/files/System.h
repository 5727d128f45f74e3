#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

namespace System {

// Asks the system for a value by its four-character selector. Only "sysv", the system version
// in the classic BCD form (0x1040 for 10.4.0), is answered; this platform reports 0x1040, a
// version the program accepts, unless the test seam sets another. False for any other
// selector, and when the seam makes the call fail.
bool Gestalt(const std::string& selector, int32_t& result);

// Whether `function` can be loaded from the shared library at `libraryPath` (dlopen + dlsym).
// A library path may be mapped to the project's own stand-in first (see
// setLibraryPathResolver); the test seam can force the answer.
bool IsFunctionAvailable(const std::string& function, const std::string& libraryPath);

// The path under which a named library is really loaded. The device layer installs a resolver
// that maps the fixed system paths the program names to the libraries this project builds;
// without one every path stands for itself.
std::string resolveLibraryPath(const std::string& libraryPath);
void setLibraryPathResolver(std::function<std::string(const std::string&)> resolver);

} // namespace System

} // namespace platform
