/*
 * Checks how a version query and a function lookup answer, with the machine's own state and with
 * answers forced through a seam. A lookup sends the library's name through a replaceable resolver,
 * loads what comes back and looks for the symbol there, unless the seam holds an answer for that
 * function and library. The resolver is shared by the whole process, so a test that replaces it
 * has to put the usual mapping back.
 */
#include "platform/files/System.h"
#include "platform/mobiledevice/Framework.h"
#include "platform/testing/SystemSeams.h"

#include <gtest/gtest.h>

using namespace platform;
using platform::testing::SystemSeams;
using platform::testing::SystemSeamsScope;

namespace {

const char* kMobileDevice = "/System/Library/PrivateFrameworks/MobileDevice.framework/MobileDevice";

TEST(System, GestaltReportsAVersionTheStartUpAccepts)
{
    SystemSeamsScope seams;
    int32_t version = 0;
    ASSERT_TRUE(System::Gestalt("sysv", version));
    EXPECT_GE(version, 0x1040);
    EXPECT_FALSE(System::Gestalt("cpuf", version));

    // 0x1038 lies below the 0x1040 accepted above and must still come back unchanged: Gestalt
    // reports the version and leaves judging it to its caller.
    SystemSeams::setSystemVersion(0x1038);
    ASSERT_TRUE(System::Gestalt("sysv", version));
    EXPECT_EQ(version, 0x1038);

    SystemSeams::failGestalt();
    // The 7 is a sentinel: a failed query has to leave the caller's variable as it was.
    version = 7;
    EXPECT_FALSE(System::Gestalt("sysv", version));
    EXPECT_EQ(version, 7);
}

TEST(System, FunctionAvailabilityLoadsTheLibrary)
{
    SystemSeamsScope seams;
    EXPECT_TRUE(System::IsFunctionAvailable("strlen", "libc.so.6"));
    EXPECT_FALSE(System::IsFunctionAvailable("noSuchFunctionAnywhere", "libc.so.6"));
    EXPECT_FALSE(System::IsFunctionAvailable("strlen", "/no/such/library.so"));
    EXPECT_FALSE(System::IsFunctionAvailable("strlen", ""));
    // The test main maps the framework's path to the device library of this build, as the
    // program's start does.
    EXPECT_TRUE(System::IsFunctionAvailable("AFCFileRefOpen", kMobileDevice));
    EXPECT_FALSE(System::IsFunctionAvailable("AFCFileRefOpen", "/System/Library/Frameworks/Other.framework/Other"));
}

TEST(System, ResolverAndSeamDecideWhereAFunctionIsLookedFor)
{
    SystemSeamsScope seams;
    System::setLibraryPathResolver([](const std::string& path) { return path == kMobileDevice ? std::string("libc.so.6") : path; });
    EXPECT_TRUE(System::IsFunctionAvailable("strlen", kMobileDevice));
    System::setLibraryPathResolver(nullptr);
    // With no resolver the framework's path is used as written, and no such library loads here.
    EXPECT_FALSE(System::IsFunctionAvailable("strlen", kMobileDevice));

    SystemSeams::setFunctionAvailable("AFCFileRefOpen", kMobileDevice, true);
    SystemSeams::setFunctionAvailable("strlen", "libc.so.6", false);
    EXPECT_TRUE(System::IsFunctionAvailable("AFCFileRefOpen", kMobileDevice));
    EXPECT_FALSE(System::IsFunctionAvailable("strlen", "libc.so.6"));
    // Restores the mapping cleared above, which later lookups by the framework's path depend on.
    platform::mobiledevice::installLibraryPaths();
}

} // namespace
