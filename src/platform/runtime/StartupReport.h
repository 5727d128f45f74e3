#pragma once

// A check of the program's start that a script can read. Started with the command-line switch
// --startup-report, the program starts as usual; once its windows have appeared (two seconds pass
// without a window being shown for the first time) it prints on standard output one line for each
// window shown (its class, title and frame) with one line for each of its text fields (length and
// first line), then the lines that platform services added (which device library the program
// loads), and quits as the File menu's Quit does. Nothing else changes: the install check of CI
// runs the installed program this way.

#include <functional>
#include <string>
#include <vector>

namespace platform {

inline constexpr const char* kStartupReportSwitch = "--startup-report";

// True when the program was started with kStartupReportSwitch (Application reads its arguments).
bool startupReportRequested();
void setStartupReportRequested(bool requested);

// A line printed after the windows' lines, worked out when the report is printed.
void addStartupReportLine(std::function<std::string()> line);
std::vector<std::string> startupReportExtraLines();

} // namespace platform
