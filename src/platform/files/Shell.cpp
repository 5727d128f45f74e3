/*
 * Runs an external program to its end and keeps its output and a single number telling how it
 * ended. Execute blocks the calling thread: run makes a pipe, spawnProgram starts the program
 * writing into it, and collectOutput reads the pipe while watching for the exit and the time-out.
 * After that, run turns the ending into the code that Execute stores beside the text, where both
 * stay until the next Execute or Close.
 */
#include "platform/files/Shell.h"

#include "platform/files/Seams.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// The code is the program's own exit status, 128 plus a signal number, or one of Shell's constants
// when it could not start or ran out of time.
struct Outcome {
    std::string output;
    int code = 0;
};

// Starts the program with no input and both its outputs into `outputFd`; 0 or the error.
int spawnProgram(const std::string& program, const std::vector<std::string>& args, int outputFd, pid_t& pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outputFd, 2);

    // Its own process group, so a time-out ends everything the program started; signals as a
    // fresh process has them, whatever this process blocks or ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t noSignals, defaults;
    sigemptyset(&noSignals);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // The entries only borrow the strings' memory, which outlives the spawn call. No shell parses
    // them, so spaces and quotes reach the program unchanged.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // A name with a slash is taken as a path; a bare one such as "ls" is searched for in PATH.
    const bool hasPath = program.find('/') != std::string::npos;
    const int spawned = hasPath ? posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ)
                                : posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned;
}

// How the wait for a program ended.
struct Ending {
    bool timedOut = false;
    bool exited = false;
    // The raw value from waitpid, to be decoded with the W... macros.
    int status = 0;
};

// Reads the program's output from `outputFd` into `output` until it has ended and the output is
// closed, or the time-out (none when 0 or less) has passed.
Ending collectOutput(pid_t pid, int outputFd, int timeOutMs, std::string& output)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeOutMs);
    Ending ending;
    bool open = true;
    char buffer[4096];
    while (open || !ending.exited) {
        int waitMs = 50;
        if (timeOutMs > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                ending.timedOut = true;
                break;
            }
            // Waits at most 50 ms a round, so that an exit is noticed even when no output comes:
            // with 120 ms left it waits 50, with 20 left only 20.
            waitMs = static_cast<int>(std::min<long long>(left, 50));
        }
        if (open) {
            pollfd fd{outputFd, POLLIN, 0};
            const int ready = poll(&fd, 1, waitMs);
            if (ready > 0) {
                const ssize_t got = read(outputFd, buffer, sizeof buffer);
                if (got > 0)
                    output.append(buffer, static_cast<size_t>(got));
                else if (got == 0 || (errno != EINTR && errno != EAGAIN))
                    open = false;
            }
        } else {
            // The output is closed but the program still runs; without this pause the loop would
            // spin.
            usleep(static_cast<useconds_t>(waitMs) * 1000);
        }
        if (!ending.exited && waitpid(pid, &ending.status, WNOHANG) == pid) {
            ending.exited = true;
            // A program that left a child behind holding the output open is done when it
            // ends itself; what is already there is still collected.
            if (open) {
                // Without this, the read after the last byte would block for as long as the child
                // left behind keeps the pipe open.
                fcntl(outputFd, F_SETFL, O_NONBLOCK);
                ssize_t got;
                while ((got = read(outputFd, buffer, sizeof buffer)) > 0)
                    output.append(buffer, static_cast<size_t>(got));
                open = false;
            }
        }
    }
    return ending;
}

Outcome run(const std::string& program, const std::vector<std::string>& args, int timeOutMs)
{
    Outcome outcome;
    outcome.code = Shell::kCouldNotStart;
    if (program.empty())
        return outcome;

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return outcome;
    pid_t pid = -1;
    const int spawned = spawnProgram(program, args, pipeFds[1], pid);
    // The parent must give up its writing end, or the read would never report the end of the
    // output.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return outcome;
    }

    Ending ending = collectOutput(pid, pipeFds[0], timeOutMs, outcome.output);
    close(pipeFds[0]);
    if (ending.timedOut) {
        // The negative number addresses the whole process group, whose id is the program's pid.
        // The waitpid then reaps the program so no zombie stays; output read before the time-out
        // is kept.
        kill(-pid, SIGKILL);
        if (!ending.exited)
            waitpid(pid, &ending.status, 0);
        outcome.code = Shell::kTimedOut;
        return outcome;
    }
    // An exit with 3 gives 3; a death by SIGKILL (9) gives 137.
    if (WIFEXITED(ending.status))
        outcome.code = WEXITSTATUS(ending.status);
    else if (WIFSIGNALED(ending.status))
        outcome.code = 128 + WTERMSIG(ending.status);
    return outcome;
}

} // namespace

Shell::Shell() = default;
Shell::~Shell() = default;

void Shell::Execute(const std::string& program, const std::vector<std::string>& args)
{
    if (const seams::ShellHook& hook = seams::shellHook()) {
        const seams::ShellReply reply = hook(seams::ShellRequest{program, args, TimeOut.get()});
        m_result = reply.result;
        m_errorCode = reply.errorCode;
        return;
    }
    const Outcome outcome = run(program, args, TimeOut.get());
    m_result = outcome.output;
    m_errorCode = outcome.code;
}

void Shell::Close()
{
    m_result.clear();
    m_errorCode = 0;
}

} // namespace platform
