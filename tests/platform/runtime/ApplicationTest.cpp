// The application object, Quit and the event loop, the clock, and the default report.

#include "platform/core/Exceptions.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Report.h"
#include "platform/runtime/Thread.h"
#include "platform/runtime/Ticks.h"
#include "platform/runtime/Timer.h"
#include "platform/runtime/Wait.h"
#include "platform/testing/EventLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Dereferences the instance without a check, so the application object has to exist before a test
// calls this.
platform::Application& app()
{
    return *platform::Application::instance();
}

TEST(Application, HasTheBuildsVersionTexts)
{
    EXPECT_FALSE(app().ShortVersion().empty());
    // The long text has to contain the short one; both are printed if it does not.
    EXPECT_NE(app().LongVersion().find(app().ShortVersion()), std::string::npos)
        << app().LongVersion() << " / " << app().ShortVersion();
}

TEST(Application, RunEndsWithTheCodeGivenToQuit)
{
    platform::Timer timer;
    timer.Action = [] { platform::Quit(7); };
    timer.Period = 5;
    timer.Mode = 1;
    EXPECT_EQ(app().Run(), 7);
    // The loop works normally afterwards.
    bool fired = false;
    timer.Action = [&] { fired = true; };
    // The timer has already fired once, so Mode is set again to start it for another shot.
    timer.Mode = 1;
    EXPECT_TRUE(platform::testing::processUntil([&] { return fired; }, 2000));
}

TEST(Application, QuitBeforeRunMakesRunReturnAtOnce)
{
    // The code is kept until Run is called, which returns it without waiting for an event.
    platform::Quit(3);
    EXPECT_TRUE(app().isQuitting());
    EXPECT_EQ(app().Run(), 3);
    // Run clears the flag on its way out; were it to stay set, the next Run would end at once as
    // well.
    EXPECT_FALSE(app().isQuitting());
}

TEST(Application, QuitEndsAModalWaitOnTheMainThread)
{
    bool returned = false;
    platform::Timer modal;
    modal.Action = [&] {
        // The condition never becomes true, so only Quit can end this wait. It runs inside a timer
        // handler, nested in Run.
        platform::waitUntil([] { return false; }); // a message box nobody answers
        returned = true;
    };
    modal.Period = 1;
    modal.Mode = 1;
    platform::Timer quitter;
    quitter.Action = [] { platform::Quit(0); };
    // Later than the 1 of the other timer, so that the wait is already running when Quit comes.
    quitter.Period = 30;
    quitter.Mode = 1;
    EXPECT_EQ(app().Run(), 0);
    // The handler ran on to its end, so the nested wait returned normally before Run did.
    EXPECT_TRUE(returned);
}

TEST(Ticks, CountSixtiethsOfTheSameClockAsMicroseconds)
{
    const double before = platform::Microseconds();
    const int ticks = platform::Ticks();
    const double after = platform::Microseconds();
    // 2,000,000 microseconds make 120 ticks. The tick count is read between two readings of the
    // clock and must lie between their values; the extra 1 above allows for rounding.
    EXPECT_GE(ticks, static_cast<int>(before * 60 / 1e6));
    EXPECT_LE(ticks, static_cast<int>(after * 60 / 1e6) + 1);
    platform::testing::processEventsFor(50);
    EXPECT_GT(platform::Ticks(), ticks);
}

TEST(Report, NamesTheClassThePlaceAndTheMessage)
{
    std::string text;
    // The reporter refers to the local `text`, so the previous one has to be put back before the
    // test ends.
    auto previous = platform::setUncaughtReporter([&](const std::string& t) { text = t; });
    platform::invokeGuarded([] { throw platform::OutOfBoundsException("cell (3, 20) outside (2, 19)"); },
                            "ListBox1.CellClick");
    EXPECT_EQ(text, "An exception of class OutOfBoundsException was not handled in ListBox1.CellClick: cell (3, 20) "
                    "outside (2, 19)");
    // An int carries no message, so the report ends after the place, without a colon.
    platform::invokeGuarded([] { throw 42; }, "PushButton1.Action");
    EXPECT_EQ(text, "An exception of class int was not handled in PushButton1.Action.");
    // Emptied first, so that a text found afterwards could only come from the call that throws
    // nothing.
    text.clear();
    platform::invokeGuarded([] {}, "Nothing.Action");
    EXPECT_EQ(text, "");
    platform::setUncaughtReporter(previous);
}

TEST(Report, GoesToStderrBeforeTheUserInterfaceInstallsAReporter)
{
    // A null reporter stands for the state before one is installed.
    auto previous = platform::setUncaughtReporter(nullptr);
    testing::internal::CaptureStderr();
    platform::invokeGuarded([] { throw std::runtime_error("disk on fire"); }, "CopyThread.Run");
    const std::string err = testing::internal::GetCapturedStderr();
    platform::setUncaughtReporter(previous);
    // Searches for a part of the output, which leaves open what precedes the class name, such as a
    // namespace.
    EXPECT_NE(err.find("runtime_error was not handled in CopyThread.Run: disk on fire"), std::string::npos) << err;
}

TEST(Report, AReporterThatFailsFallsBackToStderr)
{
    // This reporter throws in its turn. What reaches stderr must still name the first exception,
    // and the failure must not escape from invokeGuarded.
    auto previous = platform::setUncaughtReporter([](const std::string&) { throw std::runtime_error("no UI"); });
    testing::internal::CaptureStderr();
    platform::invokeGuarded([] { throw platform::NilObjectException(); }, "Open");
    const std::string err = testing::internal::GetCapturedStderr();
    platform::setUncaughtReporter(previous);
    EXPECT_NE(err.find("NilObjectException was not handled in Open"), std::string::npos) << err;
}

} // namespace
