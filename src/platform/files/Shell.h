#pragma once

#include "platform/core/Property.h"

#include <string>
#include <vector>

namespace platform {

// Runs one program synchronously and collects what it printed. There is no shell interpreter
// between: the program and each argument are handed over exactly as given, so no text inside
// an argument can change what runs. The program is looked up on PATH when its name holds no
// "/". Its standard input is empty; standard output and standard error are collected together
// into Result().
//
// TimeOut is in milliseconds (0 or less: no limit). A program that outlasts it is killed, with
// every process it started, and ErrorCode() is kTimedOut. ErrorCode() is otherwise the exit
// status, 128 + the signal number when it died of a signal, or kCouldNotStart.
//
// While the recorded-shell test seam is on, nothing is run: the seam records the request and
// answers with the output a test scripted.
class Shell {
public:
    static constexpr int kTimedOut = -1;
    static constexpr int kCouldNotStart = 127;

    Shell();
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    Property<int> TimeOut{0};

    void Execute(const std::string& program, const std::vector<std::string>& args = {});
    const std::string& Result() const { return m_result; }
    int ErrorCode() const { return m_errorCode; }
    // Forgets the last result.
    void Close();

private:
    std::string m_result;
    int m_errorCode = 0;
};

} // namespace platform
