/*
 * Checks Shell in two ways. The first tests start real local programs and look at the arguments,
 * output, exit code and time-out handling. The later ones hold a RecordedShellScope, under which
 * Execute only notes the request and answers from replies set beforehand, so code that runs
 * commands can be tested without side effects.
 */
#include "platform/files/Shell.h"
#include "platform/files/FilesTestSupport.h"
#include "platform/testing/RecordedShell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace platform;
using platform::testing::RecordedShell;
using platform::testing::RecordedShellScope;
using filestest::ScratchFolder;
namespace fs = std::filesystem;

namespace {

// These run small local programs to show how Shell hands over arguments; the program's own
// commands are only ever recorded in tests.

TEST(Shell, ArgumentsReachTheProgramExactlyAsGiven)
{
    Shell shell;
    // printf repeats its format for each remaining argument, so every one comes back followed by a
    // bar, and the empty last one shows as the second bar in "*||". A command shell in between
    // would have split the words, run $(id) or expanded the star.
    const std::vector<std::string> args = {"%s|", "two words", "it's \"quoted\"", "$(id); rm -rf x", "*", ""};
    shell.Execute("printf", args);
    EXPECT_EQ(shell.ErrorCode(), 0);
    EXPECT_EQ(shell.Result(), "two words|it's \"quoted\"|$(id); rm -rf x|*||");
}

TEST(Shell, CollectsOutputAndErrorsAndTheExitCode)
{
    Shell shell;
    shell.Execute("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"});
    EXPECT_EQ(shell.ErrorCode(), 3);
    EXPECT_NE(shell.Result().find("out\n"), std::string::npos);
    // Both streams end up in Result(). Each is searched for separately, so the test does not
    // depend on their order.
    EXPECT_NE(shell.Result().find("err\n"), std::string::npos);

    shell.Close();
    EXPECT_EQ(shell.Result(), "");

    shell.Execute("no-such-program-anywhere", {"x"});
    EXPECT_EQ(shell.ErrorCode(), Shell::kCouldNotStart);
    // The output was empty before this call as well, so a failed start adds no text of its own;
    // only the code tells of it.
    EXPECT_EQ(shell.Result(), "");
}

TEST(Shell, AProgramThatOutlastsTheTimeOutIsKilledWithWhatItStarted)
{
    Shell shell;
    // 300 ms against sleeps of 30 s, so the programs cannot end by themselves first.
    shell.TimeOut = 300;
    // The shell starts a second sleeper that keeps the output open; both must end.
    shell.Execute("/bin/sh", {"-c", "sleep 30 & echo $!; wait"});
    EXPECT_EQ(shell.ErrorCode(), Shell::kTimedOut);
    // The script prints the second sleeper's process id before it waits, so this also shows that
    // output collected before the time-out is kept.
    const std::string pid = shell.Result().substr(0, shell.Result().find('\n'));
    ASSERT_FALSE(pid.empty());
    // Gone, or a zombie waiting to be reaped by init: either way no longer running. The kill
    // is delivered asynchronously, so give it a moment.
    auto running = [&] {
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string field, state;
        // The third word of the stat line is the state, as in "123 (sleep) S". If the process is
        // gone the file cannot be read, the extraction fails and the answer is false.
        return static_cast<bool>(stat >> field >> field >> state) && state != "Z" && state != "X";
    };
    // Waits at most 500 times 10 ms, about five seconds, and stops as soon as the process has
    // ended.
    for (int i = 0; i < 500 && running(); ++i)
        usleep(10000);
    EXPECT_FALSE(running());
}

TEST(RecordedShell, RecordsTheRequestAndRunsNothing)
{
    RecordedShellScope recording;
    ScratchFolder scratch;
    Shell shell;
    shell.TimeOut = 2000;
    shell.Execute("touch", {scratch / "made"});
    // A real touch would have made this file, so its absence proves that nothing ran.
    EXPECT_FALSE(fs::exists(scratch / "made"));
    ASSERT_EQ(RecordedShell::commands().size(), 1u);
    EXPECT_EQ(RecordedShell::commands()[0].program, "touch");
    EXPECT_EQ(RecordedShell::commands()[0].args, std::vector<std::string>{scratch / "made"});
    EXPECT_EQ(RecordedShell::commands()[0].timeOutMs, 2000);
    EXPECT_EQ(shell.Result(), "");
    EXPECT_EQ(shell.ErrorCode(), 0);
}

TEST(RecordedShell, AnswersWithScriptedRepliesInOrderThenTheStandingOne)
{
    RecordedShellScope recording;
    RecordedShell::script("ping", "1 packets transmitted, 1 packets received", 0);
    RecordedShell::script("ping", "1 packets transmitted, 0 packets received", 1);
    // The two scripted replies are used up by the first two pings; the third and fourth both get
    // this one. killall has no reply of its own and falls back to the default, code 5.
    RecordedShell::scriptAlways("ping", "unknown host", 2);
    RecordedShell::setDefaultReply("", 5);

    Shell shell;
    std::vector<std::pair<std::string, int>> answers;
    for (int i = 0; i < 4; ++i) {
        shell.Execute("ping", {"-c", "1", "host.invalid"});
        answers.emplace_back(shell.Result(), shell.ErrorCode());
    }
    shell.Execute("killall", {"-3", "iTunes"});
    EXPECT_EQ(answers[0], std::make_pair(std::string("1 packets transmitted, 1 packets received"), 0));
    EXPECT_EQ(answers[1], std::make_pair(std::string("1 packets transmitted, 0 packets received"), 1));
    EXPECT_EQ(answers[2], std::make_pair(std::string("unknown host"), 2));
    EXPECT_EQ(answers[3], answers[2]);
    EXPECT_EQ(shell.ErrorCode(), 5);
    EXPECT_EQ(RecordedShell::commands().size(), 5u);
    EXPECT_EQ(RecordedShell::commands()[4].args, (std::vector<std::string>{"-3", "iTunes"}));
}

} // namespace
