/*
 * The tests exercise Module1's helper functions: quoting text for AppleScript, making date stamps,
 * finding a free file name, storing a link to a file and probing the network. The file helpers
 * work on real files in a scratch folder that belongs to each test. The network tests start no
 * real ping: they script its output, call the probe and then read back the recorded command. The
 * probe's host name is shared static state, so a test that changes it puts it back before ending.
 */
#include "shell/Module1.h"

#include "platform/core/Date.h"
#include "platform/files/FolderItem.h"
#include "platform/testing/RecordedShell.h"
#include "support/Environment.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    const std::string& path() const { return m_path; }
    // The temporary stream closes at the end of the statement, so the file is on disk with its one
    // byte when the call returns.
    void touch(const std::string& name) const { std::ofstream(m_path + "/" + name) << "x"; }
    // The item need not exist, which lets the tests ask about free names and missing files.
    platform::FolderItemRef item(const std::string& name) const { return platform::FolderItem::fromPath(m_path + "/" + name); }

private:
    testsupport::ScratchFolder m_scratch{"module1"};
    // The path is taken from the scratch folder, and members are initialised in the order they are
    // declared, so this one has to stay below it.
    std::string m_path = m_scratch.path().string();
};

// Backslashes have to be doubled before the quotes are escaped. The other way round, the backslash
// put in front of a quote would be doubled too, and the quote would end the string early.
TEST(ApplescriptDQuotes, EscapesBackslashesBeforeQuotes)
{
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"plain text unchanged", "Song Title 1", "Song Title 1"},
        {"empty", "", ""},
        {"one quote", "\"", "\\\""},
        {"one backslash", "\\", "\\\\"},
        // The backslash added in front of the quote is not doubled again: two characters longer.
        {"backslash and quote", "a\\b\"c", "a\\\\b\\\"c"},
        {"UTF-8 untouched", "Bj\xC3\xB6rk \"J\xC3\xB3ga\"", "Bj\xC3\xB6rk \\\"J\xC3\xB3ga\\\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Module1::ApplescriptDQuotes(c.in), c.out);
    }
    // The input has 5 characters and the result 7: one more for the backslash and one more for the
    // quote.
    EXPECT_EQ(Module1::ApplescriptDQuotes("a\\b\"c").size(), std::string("a\\b\"c").size() + 2);
}

// The parts run from year to second with leading zeros, so sorting the stamps as text also sorts
// them by time. For example, 15:04:09 becomes 150409. A null date gives an empty text.
TEST(DateTimeToString, GivesSortableStampWithTwoDigitParts)
{
    EXPECT_EQ(Module1::DateTimeToString(nullptr), "");
    EXPECT_EQ(Module1::DateTimeToString(platform::makeRef<platform::Date>(2008, 1, 31, 0, 0, 0)), "2008-01-31-000000");
    EXPECT_EQ(Module1::DateTimeToString(platform::makeRef<platform::Date>(2009, 12, 5, 15, 4, 9)), "2009-12-05-150409");
    EXPECT_EQ(Module1::DateTimeToString(platform::makeRef<platform::Date>(2010, 7, 1, 23, 59, 59)), "2010-07-01-235959");
}

// The given name is tried first, then 1_, 2_ and so on until one is free. The function only
// proposes a name and creates nothing, so two calls in a row give the same answer unless the
// caller makes the file.
TEST(PrefixFileName, ReturnsFirstFreeNumberedSibling)
{
    TempFolder folder;
    // Nothing there yet: the item itself, not created.
    platform::FolderItemRef free = Module1::prefixFileName(folder.item("a.mp3"));
    ASSERT_FALSE(free.isNil());
    EXPECT_EQ(free->POSIXPath(), folder.path() + "/a.mp3");
    EXPECT_FALSE(free->Exists());

    folder.touch("a.mp3");
    folder.touch("1_a.mp3");
    // The numbers are always put before the given name, never before a numbered one.
    EXPECT_EQ(Module1::prefixFileName(folder.item("a.mp3"))->Name(), "2_a.mp3");
    folder.touch("2_a.mp3");
    platform::FolderItemRef third = Module1::prefixFileName(folder.item("a.mp3"));
    EXPECT_EQ(third->POSIXPath(), folder.path() + "/3_a.mp3");
    EXPECT_FALSE(third->Exists());
    // A file with this name would mean that a prefix had been stacked on a name that already had
    // one.
    EXPECT_FALSE(folder.item("1_1_a.mp3")->Exists());

    EXPECT_TRUE(Module1::prefixFileName(nullptr).isNil());
}

TEST(PrefixFileName, EndsOnAnItemWithoutParentFolder)
{
    // The root exists and has no folder to hold a sibling: no free name can be given, and the
    // search must not go on for ever.
    platform::FolderItemRef root = platform::FolderItem::fromPath("/");
    // These two checks make sure that the root really is the case meant here: it exists, so its
    // own name is taken, and it has no parent.
    ASSERT_TRUE(root->Exists());
    ASSERT_TRUE(root->Parent().isNil());
    EXPECT_TRUE(Module1::prefixFileName(root).isNil());
}

// A missing item is reported by the word "nil" and not by an empty text, so callers have to
// compare with that word before they use the record.
TEST(AliasRecord, LeadsBackToItsItemUntilTheItemIsGone)
{
    TempFolder folder;
    EXPECT_EQ(Module1::CreateAliasRecord(nullptr), "nil");
    EXPECT_EQ(Module1::CreateAliasRecord(folder.item("missing.app")), "nil");

    folder.touch("QuickTime Player.app");
    const std::string record = Module1::CreateAliasRecord(folder.item("QuickTime Player.app"));
    ASSERT_NE(record, "nil");
    ASSERT_FALSE(record.empty());
    platform::FolderItemRef back = Module1::ReadAliasRecord(record);
    ASSERT_FALSE(back.isNil());
    EXPECT_EQ(back->POSIXPath(), folder.path() + "/QuickTime Player.app");

    // The record itself is unchanged; only the file is gone. Reading it must look at the disk
    // again and give nil, not an item for the old path.
    fs::remove(folder.path() + "/QuickTime Player.app");
    EXPECT_TRUE(Module1::ReadAliasRecord(record).isNil());
}

// The scope is a member, so each test gets its own, and scripted output and recorded commands do
// not carry over to the next test.
class NetworkProbe : public ::testing::Test {
protected:
    platform::testing::RecordedShellScope shell;
};

TEST_F(NetworkProbe, PingsTheHostOnceAsAnArgumentOfItsOwn)
{
    platform::testing::RecordedShell::script("ping", "1 packets transmitted, 1 received, 0% packet loss, time 0ms\n");
    EXPECT_TRUE(Module1::pingAnswers("probe.example.test"));
    const auto commands = platform::testing::RecordedShell::commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].program, "ping");
    // The double dash ends ping's options, so a host that starts with a dash is still read as a
    // host. One request is sent with a wait of two seconds, which matches the time limit checked
    // next.
    EXPECT_EQ(commands[0].args, (std::vector<std::string>{"-c", "1", "-W", "2", "--", "probe.example.test"}));
    EXPECT_EQ(commands[0].timeOutMs, 2000);

    // A setting that looks like an option or a command stays a host name.
    platform::testing::RecordedShell::clear();
    // Nothing is scripted after the clearing, so the answer is false. What matters is that the
    // whole text arrives as one argument, with no shell to split it at the semicolon.
    EXPECT_FALSE(Module1::pingAnswers("-f; rm -rf ~"));
    ASSERT_EQ(platform::testing::RecordedShell::commands().size(), 1u);
    EXPECT_EQ(platform::testing::RecordedShell::commands()[0].args.back(), "-f; rm -rf ~");
}

TEST_F(NetworkProbe, CountsOneEchoReplyAsLive)
{
    struct Case {
        const char* name;
        std::string output;
        bool live;
    };
    // The row with eleven replies is there because "11 received" contains "1 received", so a plain
    // search for the text would wrongly call it live. In the same way, "100% packet loss" contains
    // "0% packet loss".
    const std::vector<Case> cases = {
        {"Linux reply", "PING h (127.0.0.1) 56(84) bytes of data.\n64 bytes from h: icmp_seq=1 ttl=64 time=0.04 ms\n\n"
                        "--- h ping statistics ---\n1 packets transmitted, 1 received, 0% packet loss, time 0ms\n", true},
        {"BSD reply", "--- h ping statistics ---\n1 packets transmitted, 1 packets received, 0.0% packet loss\n", true},
        {"upper case", "1 PACKETS TRANSMITTED, 1 PACKETS RECEIVED", true},
        {"Linux no reply", "1 packets transmitted, 0 received, 100% packet loss, time 0ms\n", false},
        {"BSD no reply", "1 packets transmitted, 0 packets received, 100.0% packet loss\n", false},
        {"not a count of one", "11 packets transmitted, 11 received", false},
        {"unknown host", "ping: h: Name or service not known\n", false},
        {"timed out, nothing printed", "", false},
    };
    // Also in a Turkish locale, where the C library's lower case of "I" is not "i".
    for (const char* locale : {"C.UTF-8", "tr_TR.UTF-8"}) {
        // The locale holds for one pass of the loop. The upper-case row is the one that depends on
        // it, since both of its words contain an "I".
        testsupport::CLocale inLocale(locale);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + locale);
            // The exit code goes with the output, as with the real ping: 0 when a reply came and 1
            // when none did.
            platform::testing::RecordedShell::script("ping", c.output, c.live ? 0 : 1);
            EXPECT_EQ(Module1::pingAnswers("probe.example.test"), c.live);
        }
    }
}

TEST_F(NetworkProbe, NoHostMeansNotLiveWithoutRunningAnything)
{
    EXPECT_FALSE(Module1::pingAnswers(""));
    // The host is saved and put back by hand. The check in between does not stop the test when it
    // fails, so the old value is restored either way.
    const std::string kept = Module1::probeHost;
    Module1::probeHost = "";
    EXPECT_FALSE(Module1::IsInternetLive());
    Module1::probeHost = kept;
    // The empty host must be caught before any command is built, so the record stays empty after
    // both calls.
    EXPECT_TRUE(platform::testing::RecordedShell::commands().empty());
}

// The scripted reply is a failure, so the result alone proves little. The recorded last argument
// shows that the configured host was the one asked.
TEST_F(NetworkProbe, IsInternetLivePingsTheConfiguredHost)
{
    const std::string kept = Module1::probeHost;
    Module1::probeHost = "probe.example.test";
    platform::testing::RecordedShell::script("ping", "1 packets transmitted, 0 received, 100% packet loss\n", 1);
    EXPECT_FALSE(Module1::IsInternetLive());
    Module1::probeHost = kept;
    ASSERT_EQ(platform::testing::RecordedShell::commands().size(), 1u);
    EXPECT_EQ(platform::testing::RecordedShell::commands()[0].args.back(), "probe.example.test");
}

} // namespace
