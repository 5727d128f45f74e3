// Opening addresses and documents: only web addresses reach the browser.

#include "platform/ui/Launch.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

using namespace platform;

// Puts a recorder in place of the real opening, so that no browser or other program starts.
class LaunchTest : public ::testing::Test {
protected:
    std::vector<std::string> opened;
    void SetUp() override
    {
        // The recorder accepts whatever it is given. A false result in a test therefore means that
        // the request was refused before it got here.
        setLaunchHandlerForTesting([this](const std::string& what) {
            opened.push_back(what);
            return true;
        });
    }
    // The handler captures this fixture, which is destroyed after each test, so it must not stay
    // installed.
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
        // Emptied for each case, so the count below belongs to this address alone.
        opened.clear();
        EXPECT_EQ(ShowURL(c.url), c.opens);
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
    // Three requests were made, but only the existing file may reach the recorder: the missing
    // path and the empty one are turned away first.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], path.toStdString());
}

} // namespace
