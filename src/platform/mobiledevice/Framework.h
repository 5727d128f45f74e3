#pragma once

// How the program reaches the device library: the two framework paths it names stand for the
// library this project builds, and each function is looked up by name at the moment it is called.

#include "platform/core/Exceptions.h"

#include <functional>
#include <string>

namespace platform {

// A framework function that cannot be loaded from its library.
class FunctionNotFoundException : public RuntimeException {
public:
    FunctionNotFoundException(const std::string& function, const std::string& library)
        : RuntimeException("Function not found: " + function + " in " + library), m_function(function),
          m_library(library)
    {
    }
    const std::string& function() const { return m_function; }
    const std::string& library() const { return m_library; }

private:
    std::string m_function;
    std::string m_library;
};

namespace mobiledevice {

inline constexpr const char* kMobileDeviceFramework =
    "/System/Library/PrivateFrameworks/MobileDevice.framework/MobileDevice";
inline constexpr const char* kCarbonFramework = "/System/Library/Frameworks/Carbon.framework/Carbon";

// The device library this build loads for both framework paths: the build setting
// MELODRIFT_DEVICE_LIBRARY when it names one, else the library in the library folder beside the
// running program's folder (lib/ next to bin/, in the build folder as in an installed tree), so
// that an installed program finds its own library wherever its folder is moved.
std::string deviceLibraryPath();
// The device library that a program at `executablePath` loads when the build names none; empty
// for a path that is not absolute.
std::string deviceLibraryBeside(const std::string& executablePath);
// Test seam: the test programs live in a folder of their own and load the build's library.
void setDeviceLibraryPathForTesting(const std::string& path);

// Maps the two framework paths to the device library (System::setLibraryPathResolver); every
// other path stands for itself. The program's start and the test main call it.
void installLibraryPaths();

// The function `name` of the library at `libraryPath` (mapped as above), looked up now. Raises
// FunctionNotFoundException when the library cannot be loaded or lacks the function.
void* lookUp(const std::string& name, const std::string& libraryPath);

template<class Function>
Function function(const std::string& name, const std::string& libraryPath)
{
    return reinterpret_cast<Function>(lookUp(name, libraryPath));
}

// Runs `work` on the main thread's event loop. Callable from any thread; from the main thread
// it still runs later, never inside the caller.
void postToMainThread(std::function<void()> work);
bool isMainThread();

} // namespace mobiledevice

} // namespace platform
