/*
 * Takes the place of the shell in tests by installing answer() as the shell hook. A request is
 * logged first, then answered from the program's one-time replies, its standing reply or the
 * fallback, in that order. Log and replies share one process-wide State, which the scope object
 * empties at both ends.
 */
#include "platform/testing/RecordedShell.h"

#include "platform/files/Seams.h"

#include <deque>
#include <map>

namespace platform::testing {

namespace {

struct State {
    std::vector<RecordedCommand> commands;
    std::map<std::string, std::deque<seams::ShellReply>> once;
    std::map<std::string, seams::ShellReply> always;
    seams::ShellReply fallback;
};

State& state()
{
    static State s;
    return s;
}

seams::ShellReply answer(const seams::ShellRequest& request)
{
    State& s = state();
    s.commands.push_back(RecordedCommand{request.program, request.args, request.timeOutMs});
    // With "a" and "b" scripted once and "c" always, four calls give a, b, c, c. A used-up queue
    // stays in the map, hence the test for empty.
    if (auto it = s.once.find(request.program); it != s.once.end() && !it->second.empty()) {
        seams::ShellReply reply = it->second.front();
        it->second.pop_front();
        return reply;
    }
    if (auto it = s.always.find(request.program); it != s.always.end())
        return it->second;
    return s.fallback;
}

} // namespace

void RecordedShell::start()
{
    seams::shellHook() = answer;
}

void RecordedShell::stop()
{
    // Log and scripted replies outlast this; only clear() drops them.
    seams::shellHook() = nullptr;
}

bool RecordedShell::isRecording()
{
    return static_cast<bool>(seams::shellHook());
}

void RecordedShell::script(const std::string& program, const std::string& result, int errorCode)
{
    state().once[program].push_back(seams::ShellReply{result, errorCode});
}

void RecordedShell::scriptAlways(const std::string& program, const std::string& result, int errorCode)
{
    state().always[program] = seams::ShellReply{result, errorCode};
}

void RecordedShell::setDefaultReply(const std::string& result, int errorCode)
{
    state().fallback = seams::ShellReply{result, errorCode};
}

std::vector<RecordedCommand> RecordedShell::commands()
{
    return state().commands;
}

void RecordedShell::clear()
{
    // Drops the replies along with the log but leaves the hook as it is.
    state() = State{};
}

RecordedShellScope::RecordedShellScope()
{
    RecordedShell::clear();
    RecordedShell::start();
}

RecordedShellScope::~RecordedShellScope()
{
    RecordedShell::stop();
    RecordedShell::clear();
}

} // namespace platform::testing
