#pragma once

#include <string>
#include <vector>

namespace platform::testing {

struct RecordedCommand {
    std::string program;
    std::vector<std::string> args;
    int timeOutMs = 0;
};

// While recording, platform::Shell runs nothing: every Execute is recorded and answered with a
// reply the test scripted for that program. Replies given with script() are used once each,
// in order; when none is left the standing reply of scriptAlways() answers, and failing that
// the default reply (empty output, code 0).
class RecordedShell {
public:
    static void start();
    static void stop();
    static bool isRecording();

    // `program` is compared with the program exactly as the caller passed it ("ping").
    static void script(const std::string& program, const std::string& result, int errorCode = 0);
    static void scriptAlways(const std::string& program, const std::string& result, int errorCode = 0);
    static void setDefaultReply(const std::string& result, int errorCode);

    static std::vector<RecordedCommand> commands();
    // Forgets the recorded commands and every scripted reply.
    static void clear();
};

// Records for the lifetime of a test, starting empty.
class RecordedShellScope {
public:
    RecordedShellScope();
    ~RecordedShellScope();
    RecordedShellScope(const RecordedShellScope&) = delete;
    RecordedShellScope& operator=(const RecordedShellScope&) = delete;
};

} // namespace platform::testing
