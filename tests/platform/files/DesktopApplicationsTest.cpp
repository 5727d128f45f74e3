// The desktop's applications for file types, and its video player standing for the movie player
// in the Applications folder.

#include "platform/files/DesktopApplications.h"
#include "platform/files/FilesTestSupport.h"
#include "platform/files/FolderItem.h"
#include "platform/files/SpecialFolder.h"
#include "platform/testing/SystemSeams.h"
#include "platform/ui/Launch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <vector>

using namespace platform;
using filestest::EnvironmentVariable;
using testsupport::ScratchFolder;
using filestest::writeFile;
namespace fs = std::filesystem;

namespace {

// A desktop of its own: configuration and data folders in a scratch folder, and a PATH without
// xdg-mime unless a test puts one there.
class DesktopApplications : public ::testing::Test {
protected:
    // Clears the lookup override so that the real search runs, and points the variables it reads
    // at empty scratch folders, so that nothing installed on the machine can answer.
    void SetUp() override
    {
        setDesktopApplicationLookupForTesting(nullptr);
        fs::create_directories(scratch / "bin");
        fs::create_directories(scratch / "config");
        fs::create_directories(scratch / "etc");
        fs::create_directories(scratch / "local/applications");
        fs::create_directories(scratch / "share/applications");
        set("PATH", (scratch / "bin").string());
        set("XDG_CONFIG_HOME", (scratch / "config").string());
        set("XDG_CONFIG_DIRS", (scratch / "etc").string());
        set("XDG_DATA_HOME", (scratch / "local").string());
        set("XDG_DATA_DIRS", (scratch / "share").string());
    }
    // Seams, launch handler and lookup are shared by the whole process. The lookup left behind
    // answers with no application, so later tests do not depend on the desktop they run on.
    void TearDown() override
    {
        platform::testing::SystemSeams::reset();
        platform::setLaunchHandlerForTesting(nullptr);
        setDesktopApplicationLookupForTesting([](const std::string&) { return std::string(); });
    }

    // The objects are kept in m_env so that each setting lasts for the whole test and not just for
    // this call.
    void set(const char* name, const std::string& value) { m_env.push_back(std::make_unique<EnvironmentVariable>(name, value)); }
    // An application counts as installed when its entry exists in a data folder; the header alone
    // is enough here.
    void entry(const std::string& id) { writeFile((scratch / "share/applications" / id).string(), "[Desktop Entry]\n"); }
    // Puts an executable script into the only folder on PATH, so the script has to manage with
    // shell built-ins. A second call overwrites the first script.
    void xdgMime(const std::string& script)
    {
        const fs::path program = scratch / "bin/xdg-mime";
        writeFile(program.string(), "#!/bin/sh\n" + script + "\n");
        chmod(program.c_str(), 0755);
    }

    ScratchFolder scratch{"desktop"};

private:
    // Declared after scratch, so these objects are destroyed before the folder their values point
    // to.
    std::vector<std::unique_ptr<EnvironmentVariable>> m_env;
};

} // namespace

// The lists are written from the weakest to the strongest, so each step shows the new one winning
// over those already there.
TEST_F(DesktopApplications, TheAssociationListsInTheirOrder)
{
    EXPECT_EQ(desktopApplicationFor("video/mp4"), "") << "no lists";
    EXPECT_FALSE(desktopHasVideoPlayer());

    entry("cache.desktop");
    entry("added.desktop");
    entry("system.desktop");
    entry("user.desktop");
    writeFile((scratch / "share/applications/mimeinfo.cache").string(),
              "[MIME Cache]\nvideo/mp4=cache.desktop;\nvideo/quicktime=cache.desktop;\n");
    EXPECT_EQ(desktopApplicationFor("video/mp4"), "cache.desktop") << "any application for the type";
    EXPECT_TRUE(desktopHasVideoPlayer());

    writeFile((scratch / "etc/mimeapps.list").string(), "[Added Associations]\nvideo/mp4=added.desktop;\n");
    EXPECT_EQ(desktopApplicationFor("video/mp4"), "added.desktop");

    // A default here wins over the mere added association in the etc list. The last name also does
    // without its semicolon.
    writeFile((scratch / "share/applications/mimeapps.list").string(),
              "[Default Applications]\nvideo/mp4=gone.desktop;system.desktop\n");
    EXPECT_EQ(desktopApplicationFor("video/mp4"), "system.desktop") << "a default whose entry is gone is passed over";

    // A comment line, an association placed ahead of the defaults and spaces around the equals
    // sign must not hide user.desktop.
    writeFile((scratch / "config/mimeapps.list").string(),
              "# the user's own\n[Added Associations]\nvideo/mp4=added.desktop\n\n[Default Applications]\n"
              "video/mp4 = user.desktop\naudio/mpeg=added.desktop\n");
    EXPECT_EQ(desktopApplicationFor("video/mp4"), "user.desktop") << "the user's default comes first";
    // Only the cache names this type. Stronger lists that know other types do not stop the search
    // from reaching it.
    EXPECT_EQ(desktopApplicationFor("video/quicktime"), "cache.desktop");
    EXPECT_EQ(desktopApplicationFor("video/x-matroska"), "");
    EXPECT_EQ(desktopApplicationFor("video/mp4\n[Default Applications]"), "") << "not a type";
}

TEST_F(DesktopApplications, XdgMimeAnswersWhereItIsInstalled)
{
    entry("listed.desktop");
    writeFile((scratch / "config/mimeapps.list").string(), "[Default Applications]\nvideo/mp4=listed.desktop\n");
    // Answers one exact query and otherwise exits with success and no output. The program wins
    // over the list, and its answer is taken although player.desktop has no entry in the scratch
    // folders.
    xdgMime("[ \"$1 $2 $3\" = \"query default video/mp4\" ] && echo player.desktop\nexit 0");
    EXPECT_EQ(desktopApplicationFor("video/mp4"), "player.desktop");
    EXPECT_EQ(desktopApplicationFor("video/quicktime"), "") << "its empty answer: no application";

    xdgMime("exit 3"); // fails: the lists are read
    EXPECT_EQ(desktopApplicationFor("video/mp4"), "listed.desktop");
    EXPECT_EQ(desktopApplicationFor("video/quicktime"), "");
}

TEST_F(DesktopApplications, TheApplicationsFolderHoldsThePlayerWhileTheDesktopHasOne)
{
    fs::create_directories(scratch / "Applications");
    fs::create_directories(scratch / "elsewhere");
    platform::testing::SystemSeams::setApplicationsFolder((scratch / "Applications").string());
    writeFile((scratch / "movie.m4v").string(), "movie");
    std::vector<std::string> opened;
    // Records the path and reports success in place of a launch. It refers to a local vector, so
    // it must not be called after this test.
    platform::setLaunchHandlerForTesting([&](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    // No such file is ever made in the scratch folder. The item is created once and asked again
    // after the desktop has changed, so existence has to be worked out at each call.
    const FolderItemRef player = SpecialFolder::Applications()->Child("QuickTime Player.app");
    const FolderItemRef movie = GetFolderItem((scratch / "movie.m4v").string());
    const FolderItemRef other = GetFolderItem((scratch / "elsewhere/QuickTime Player.app").string());

    EXPECT_FALSE(player->Exists()) << "the desktop has no video player";
    EXPECT_FALSE(movie->OpenWithAppMBS(player, true));

    entry("player.desktop");
    // A default for video/x-m4v alone is enough; the desktop need not have one for video/mp4.
    writeFile((scratch / "config/mimeapps.list").string(), "[Default Applications]\nvideo/x-m4v=player.desktop\n");
    EXPECT_TRUE(player->Exists());
    // The player's name is matched without regard to case, while a different name in the same
    // folder finds nothing.
    EXPECT_TRUE(SpecialFolder::Applications()->Child("quicktime player.app")->Exists());
    EXPECT_FALSE(SpecialFolder::Applications()->Child("Other Player.app")->Exists());
    EXPECT_FALSE(other->Exists()) << "only the Applications folder holds it";
    EXPECT_TRUE(movie->OpenWithAppMBS(player, true));
    // The attempt refused earlier left no record, and the path handed over is the movie's, not the
    // player's.
    EXPECT_EQ(opened, std::vector<std::string>{(scratch / "movie.m4v").string()});
}
