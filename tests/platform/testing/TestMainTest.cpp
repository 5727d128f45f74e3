// The test main pins what the tests' expectations depend on, whatever the caller's environment
// holds. Each check runs in a fresh process started from a hostile environment, so it sees what
// the main made of it.

#include "platform/core/Date.h"
#include "platform/core/Text.h"
#include "support/Environment.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::EnvironmentVariable;

bool isEnv(const char* name, const char* expected)
{
    const char* value = std::getenv(name);
    return value && std::strcmp(value, expected) == 0;
}

// The caller's environment for the child process. A death test's child runs the test from its
// start again, after its own main: there the variables must stay as that main left them.
class CallerEnvironment {
public:
    void set(const char* name, const std::optional<std::string>& value)
    {
        if (!::testing::internal::InDeathTestChild())
            m_variables.push_back(std::make_unique<EnvironmentVariable>(name, value));
    }

private:
    std::vector<std::unique_ptr<EnvironmentVariable>> m_variables;
};

TEST(TestMain, PinsTheZoneTheLocaleAndTheOffscreenPlatformWhateverTheCallerSets)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CallerEnvironment caller;
    // A display that is not there: a test main that used it would abort before any test ran.
    caller.set("DISPLAY", ":97");
    caller.set("QT_QPA_PLATFORM", "xcb");
    caller.set("TZ", "Pacific/Chatham");
    caller.set("LC_ALL", "de_DE.UTF-8");
    caller.set("LANG", "tr_TR.UTF-8");
    caller.set("LANGUAGE", "de");
    caller.set("MELODRIFT_TEST_QPA_PLATFORM", std::nullopt);
    EXPECT_EXIT(
        {
            int failed = 0;
            failed |= isEnv("QT_QPA_PLATFORM", "offscreen") ? 0 : 1;
            failed |= isEnv("TZ", "UTC") && isEnv("LC_ALL", "C.UTF-8") && !std::getenv("LANGUAGE") ? 0 : 2;
            // What the C library and the platform made of it.
            failed |= std::strcmp(std::setlocale(LC_NUMERIC, nullptr), "C.UTF-8") == 0 ? 0 : 4;
            failed |= platform::Date::fromUnixTime(0).SQLDateTime() == "1970-01-01 00:00:00" ? 0 : 8;
            failed |= platform::Date(2008, 1, 31).ShortDate() == "1/31/08" ? 0 : 16;
            std::_Exit(failed);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(TestMain, RunsOnThePlatformThatTheDeveloperAsksFor)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CallerEnvironment caller;
    caller.set("MELODRIFT_TEST_QPA_PLATFORM", "minimal");
    caller.set("QT_QPA_PLATFORM", "xcb");
    EXPECT_EXIT(std::_Exit(isEnv("QT_QPA_PLATFORM", "minimal") ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

} // namespace
