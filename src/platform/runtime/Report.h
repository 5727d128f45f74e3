#pragma once

#include <exception>
#include <functional>
#include <string>

namespace platform {

// Runs an event handler and sends any exception escaping it to the default report: the program
// goes on. `where` names the handler ("ListBox1.CellClick", "NewCopyThread.Run") and appears in
// the report. The runtime's own unwinding of a killed or ending thread passes through untouched.
void invokeGuarded(const std::function<void()>& handler, const char* where);

// Installs the default report's presentation: the UI shows the text in a message box. Without one
// (or after setting an empty function) the text goes to stderr. Returns the previous reporter.
std::function<void(const std::string& text)> setUncaughtReporter(std::function<void(const std::string& text)> reporter);

// The text that the default report shows for the exception being handled (call from a catch
// block), e.g. "An exception of class OutOfBoundsException was not handled in ListTimer.Action:
// index 7 outside 0 to 3".
std::string describeCurrentException(const char* where);

// Sends `text` to the installed reporter (or stderr).
void reportUncaught(const std::string& text);

// True for the runtime's own unwinding exceptions, which no handler may swallow.
bool isRuntimeUnwind(const std::exception_ptr& e);

} // namespace platform
