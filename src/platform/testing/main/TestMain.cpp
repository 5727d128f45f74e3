// The main() of every test program: starts the platform headless and isolated from the user's
// own files, then runs the tests.

#include "platform/files/DesktopApplications.h"
#include "platform/mobiledevice/Framework.h"
#include "platform/runtime/Application.h"
#include "platform/testing/ScriptedAnswers.h"
#include "platform/testing/SimulatedPhones.h"
#include "platform/testing/SimulatedVolumes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <ctime>
#include <unistd.h>

namespace {

// A fresh private folder (mode 0700, as mkdtemp makes it).
std::string makePrivateFolder(const char* kind)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string("melodrift-") + kind + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    return pattern;
}

// True in the child process of a death test, which the parent started again with this flag.
bool isDeathTestChild(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--gtest_internal_run_death_test", 0) == 0)
            return true;
    return false;
}

class IsolatedEnvironment {
public:
    explicit IsolatedEnvironment(bool deathTestChild)
    {
        // A death test's child ends with _Exit, so nothing it makes in the temporary folder would
        // be removed: its temporary folder is a folder inside the parent's private runtime folder,
        // which the parent removes, with everything in it, when it ends.
        if (deathTestChild) {
            if (const char* parentRuntime = std::getenv("XDG_RUNTIME_DIR"); parentRuntime && *parentRuntime)
                setenv("TMPDIR", parentRuntime, /*overwrite=*/1);
        }
        // Offscreen unless the developer asks for a real display (to watch a test run, say) by
        // naming the platform in MELODRIFT_TEST_QPA_PLATFORM. A DISPLAY or WAYLAND_DISPLAY that
        // happens to be set says nothing: it may name a server that is gone, and a test that
        // passes on one screen may fail on another.
        const char* platform = std::getenv("MELODRIFT_TEST_QPA_PLATFORM");
        setenv("QT_QPA_PLATFORM", platform && *platform ? platform : "offscreen", /*overwrite=*/1);
        m_runtimeDir = makePrivateFolder("runtime");
        setenv("XDG_RUNTIME_DIR", m_runtimeDir.c_str(), 1);
        // Every test process gets a home of its own, so no test reads or writes the user's files;
        // the XDG folders then follow the home.
        m_home = makePrivateFolder("home");
        setenv("HOME", m_home.c_str(), 1);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            unsetenv(name);
        // Dates, numbers and texts read the same on every machine: the time zone and the locale are
        // pinned, whatever the caller's environment holds. The expected texts of the tests are
        // those of UTC and the C locale; a test about another zone or locale sets it itself
        // (tests/support/Environment.h). Qt reads the locale from these variables when the
        // application starts, the C library from setlocale, which the application calls then.
        setenv("TZ", "UTC", /*overwrite=*/1);
        tzset();
        setenv("LC_ALL", "C.UTF-8", /*overwrite=*/1);
        setenv("LANG", "C.UTF-8", /*overwrite=*/1);
        unsetenv("LANGUAGE");
        // The device library serves simulated phones only: no test reaches a real phone or usbmuxd.
        setenv("MELODRIFT_DEVICE_BACKEND", "simulated", 1);
#ifdef MELODRIFT_TEST_DEVICE_LIBRARY
        platform::mobiledevice::setDeviceLibraryPathForTesting(MELODRIFT_TEST_DEVICE_LIBRARY);
#endif
        platform::mobiledevice::installLibraryPaths();
        // The desktop knows no application (so no movie player) unless a test gives one.
        platform::setDesktopApplicationLookupForTesting([](const std::string&) { return std::string(); });
#ifdef MELODRIFT_FIXTURE_TOOL_PATH
        // The tool that writes iPod trees for the tests, built beside the test programs.
        setenv("MELODRIFT_FIXTURE_TOOL", MELODRIFT_FIXTURE_TOOL_PATH, /*overwrite=*/0);
#endif
    }

    ~IsolatedEnvironment()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
        std::filesystem::remove_all(m_runtimeDir, ignored);
    }

private:
    std::string m_home;
    std::string m_runtimeDir;
};

// Whatever happens to be mounted on the machine (a real iPod, say) must never reach a test: each
// test starts with only the root volume and the folders it registers itself.
class HideRealMounts : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        platform::testing::SimulatedVolumes::hideRealMounts(true);
        // Nor do the simulated phones of an earlier test.
        platform::testing::SimulatedPhones::reset();
    }
};

} // namespace

int main(int argc, char** argv)
{
    IsolatedEnvironment environment(isDeathTestChild(argc, argv));
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new HideRealMounts);
    int result = 0;
    {
        platform::Application application(argc, argv);
        // A message box or dialog that no test scripted an answer for fails the test that caused it.
        platform::testing::setUnexpectedHandler(
            [](const std::string& what) { ADD_FAILURE() << "Unexpected message box or dialog: " << what; });
        result = RUN_ALL_TESTS();
    }
    return result;
}
