#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The framework's run-time failures. The program catches these two by kind; anything else that
// escapes a handler or a thread reaches the runtime's default report.
class RuntimeException : public std::runtime_error {
public:
    explicit RuntimeException(const std::string& what) : std::runtime_error(what) {}
};

// A nil reference was used: a file item that could not be formed, a window that is not there.
class NilObjectException : public RuntimeException {
public:
    explicit NilObjectException(const std::string& what = "NilObjectException") : RuntimeException(what) {}
};

// An array, table or list index outside its bounds.
class OutOfBoundsException : public RuntimeException {
public:
    explicit OutOfBoundsException(const std::string& what = "OutOfBoundsException") : RuntimeException(what) {}
};

} // namespace platform
