#pragma once

// The program's way in and out: the module state, the application object with its menu bar,
// the application-level menu handlers and the main window, whose Open event does the real
// start-up; the event loop then runs until the main window is closed.

#include "platform/core/Ref.h"

#include <string>

class App;

// The file type set of the program: one type, "any", that no code refers to afterwards.
namespace shell {
struct FileType {
    std::string Name;
    std::string Extensions;
    std::string MacType;
    std::string MacCreator;
};
extern platform::Ref<FileType> pAny;
} // namespace shell

namespace shell {

// The process entry: runs _Main and returns the exit code that the event loop ended with. The
// module state is released once the loop has ended.
int programEntry(int& argc, char** argv);

// The start order; returns the exit code when the event loop has ended.
int _Main(int& argc, char** argv);
void _InitFileTypes();
App* _NewAppInstance(int& argc, char** argv);
void _ApplicationAddMenuHandlers();
void _MakeDefaultView();

// The address of the version file on the maker's server, empty when no host is set.
std::string versionFileAddress(const std::string& host);
// The host of the version file: the build setting MELODRIFT_VERSION_HOST, empty by default.
std::string versionHost();

} // namespace shell
