// Opening addresses and documents: only web addresses reach the browser, and a document only
// when the desktop has an application for it.

#include "platform/testing/RecordedShell.h"
#include "platform/ui/Launch.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace platform;

// Replaces the launcher with a recorder that claims success, so no application starts and a false
// result can only come from the checks made before the handover. TearDown has to remove the
// recorder, since the lambda holds a pointer to the fixture, which is gone after the test.
class LaunchTest : public ::testing::Test {
protected:
    std::vector<std::string> opened;
    void SetUp() override
    {
        setLaunchHandlerForTesting([this](const std::string& what) {
            opened.push_back(what);
            return true;
        });
    }
    void TearDown() override { setLaunchHandlerForTesting(nullptr); }
};

TEST_F(LaunchTest, ShowURLOpensOnlyWebAddresses)
{
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {
        {"http://www.example.com/index.html", true},
        {"https://example.com/melodrift/download", true},
        {"HTTP://EXAMPLE.COM/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ssh://host/", false},
        {"http:///index.html", false}, // no host: a build without a web site
        {"", false},
        {"not a url", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Emptied for each address, so that the count below belongs to this case alone.
        opened.clear();
        EXPECT_EQ(ShowURL(c.url), c.opens);
        // The result alone would not show whether a refused address was handed over all the same,
        // so the recorder's list is checked too.
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
    }
}

TEST_F(LaunchTest, DocumentsOpenOnlyWhenTheyExist)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ReadMe.rtf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1 hi}");
    f.close();
    EXPECT_TRUE(openWithDefaultApplication(path.toStdString()));
    EXPECT_FALSE(openWithDefaultApplication(dir.filePath("missing.rtf").toStdString()));
    EXPECT_FALSE(openWithDefaultApplication(""));
    // Three calls but one record: neither the missing file nor the empty path got as far as the
    // handler.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], path.toStdString());
}

TEST_F(LaunchTest, ADocumentTheDesktopHasNoApplicationForIsNotHandedOver)
{
    // Takes away the recorder that SetUp installed. With it in place the call would not reach the
    // question to the desktop, which the recorded shell answers here.
    setLaunchHandlerForTesting(nullptr);
    platform::testing::RecordedShellScope shell;
    QTemporaryDir dir;
    const QString path = dir.filePath("ReadMe.rtf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1 hi}");
    f.close();
    // xdg-mime answers every question with an empty line: neither the type nor the types it is
    // a kind of have an application.
    platform::testing::RecordedShell::scriptAlways("xdg-mime", "\n");
    EXPECT_FALSE(openWithDefaultApplication(path.toStdString()));
    std::vector<std::string> types;
    for (const auto& command : platform::testing::RecordedShell::commands()) {
        // Every command must be a query with three arguments. A command that opens the document
        // would fail here, even if the call returned false.
        EXPECT_EQ(command.program, "xdg-mime");
        ASSERT_EQ(command.args.size(), 3u);
        EXPECT_EQ(command.args[0] + " " + command.args[1], "query default");
        types.push_back(command.args[2]);
    }
    // The search does not end at the first type without an application: another name for RTF and
    // the more general plain text are asked about as well. Only their presence is checked, not
    // their order.
    for (const char* type : {"application/rtf", "text/rtf", "text/plain"})
        EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << type;
}

} // namespace
