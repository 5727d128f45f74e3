/*
 * Checks where the special folders are found, by pointing environment variables and the
 * applications seam at a scratch folder and comparing the resulting paths. Each lookup sees the
 * environment and disk as they are at that moment, so tests change a variable, a mode or a file
 * between calls and expect a new answer. A folder that is looked up but not there gives an empty
 * reference, while the temporary and preferences folders are made when needed.
 */
#include "platform/files/FolderItem.h"
#include "platform/files/FilesTestSupport.h"
#include "platform/testing/SystemSeams.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using filestest::EnvironmentVariable;
using filestest::ScratchFolder;
using filestest::writeFile;
namespace fs = std::filesystem;

namespace {

// Uses lstat, so a link would report its own mode and not its target's. The mask drops the file
// type and keeps the permission bits, which lets the result be compared with 0700.
mode_t modeOf(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(SpecialFolder, TemporaryFolderIsPrivateAndInTheRuntimeFolder)
{
    ScratchFolder scratch;
    fs::create_directory(scratch / "runtime");
    // Set explicitly, because the mode given by create_directory depends on the umask.
    chmod((scratch / "runtime").c_str(), 0700);
    EnvironmentVariable runtime("XDG_RUNTIME_DIR", scratch / "runtime");

    FolderItemRef temporary = TemporaryFolder();
    ASSERT_TRUE(temporary);
    EXPECT_EQ(temporary->POSIXPath(), scratch / "runtime/melodrift");
    EXPECT_EQ(modeOf(temporary->POSIXPath()), 0700u);
    EXPECT_TRUE(temporary->Directory());
    EXPECT_EQ(SpecialFolder::Temporary()->POSIXPath(), temporary->POSIXPath());
}

TEST(SpecialFolder, TemporaryFolderNeverUsesAFolderOthersCouldWriteTo)
{
    ScratchFolder scratch;
    EnvironmentVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
    EnvironmentVariable tmp("TMPDIR", scratch.path());
    // Without a runtime folder the name carries the user id, for example melodrift-1000, so users
    // sharing one temporary folder do not meet under the same name.
    const std::string usual = scratch / ("melodrift-" + std::to_string(getuid()));

    // Made fresh: private.
    FolderItemRef first = TemporaryFolder();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->POSIXPath(), usual);
    EXPECT_EQ(modeOf(usual), 0700u);

    // Opened up by someone: a fresh private folder takes its place, and what another user may
    // have planted there is never reached.
    chmod(usual.c_str(), 0777);
    FolderItemRef second = TemporaryFolder();
    ASSERT_TRUE(second);
    EXPECT_NE(second->POSIXPath(), usual);
    EXPECT_EQ(modeOf(second->POSIXPath()), 0700u);

    // Only readable by others: closed again and used.
    chmod(usual.c_str(), 0755);
    FolderItemRef third = TemporaryFolder();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->POSIXPath(), usual);
    EXPECT_EQ(modeOf(usual), 0700u);

    // A link in its place is not followed.
    fs::remove_all(usual);
    fs::create_directory(scratch / "elsewhere");
    fs::create_directory_symlink(scratch / "elsewhere", usual);
    FolderItemRef fourth = TemporaryFolder();
    ASSERT_TRUE(fourth);
    // Neither the link's path nor the folder it leads to may be handed out.
    EXPECT_NE(fourth->POSIXPath(), usual);
    EXPECT_NE(fourth->POSIXPath(), scratch / "elsewhere");
}

TEST(SpecialFolder, PreferencesFollowTheConfigHome)
{
    ScratchFolder scratch;
    EnvironmentVariable home("HOME", scratch.path());
    {
        // The inner block ends this setting before the second half of the test tries the case with
        // no config home.
        EnvironmentVariable config("XDG_CONFIG_HOME", scratch / "cfg");
        FolderItemRef preferences = PreferencesFolder();
        ASSERT_TRUE(preferences);
        EXPECT_EQ(preferences->POSIXPath(), scratch / "cfg");
        // The test does not create cfg, so this shows that the call makes the folder.
        EXPECT_TRUE(preferences->Directory());
    }
    EnvironmentVariable config("XDG_CONFIG_HOME", std::nullopt);
    FolderItemRef preferences = SpecialFolder::Preferences();
    ASSERT_TRUE(preferences);
    EXPECT_EQ(preferences->POSIXPath(), scratch / ".config");
    // No such file was written; Child still returns an item for the name, which a caller needs in
    // order to create it.
    EXPECT_TRUE(preferences->Child("Melodrift v4 Prefs"));
}

TEST(SpecialFolder, MusicAndDesktopAreTheUsersFoldersWhenTheyExist)
{
    ScratchFolder scratch;
    EnvironmentVariable home("HOME", scratch.path());
    EnvironmentVariable config("XDG_CONFIG_HOME", std::nullopt);
    // With HOME pointing at an empty folder, the answer is empty and neither folder is made.
    EXPECT_FALSE(SpecialFolder::Music());
    EXPECT_FALSE(SpecialFolder::Desktop());

    fs::create_directory(scratch / "Music");
    fs::create_directory(scratch / "Desktop");
    ASSERT_TRUE(SpecialFolder::Music());
    EXPECT_EQ(SpecialFolder::Music()->POSIXPath(), scratch / "Music");
    EXPECT_EQ(SpecialFolder::Desktop()->POSIXPath(), scratch / "Desktop");

    // A desktop in another language names its folders in user-dirs.dirs.
    fs::create_directories(scratch / ".config");
    fs::create_directory(scratch / "Musik");
    // $HOME stands for the scratch folder here. Music still exists beside Musik, so the entry in
    // this file has to win over the default name.
    writeFile(scratch / ".config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n"
                                                  "XDG_DESKTOP_DIR=\"$HOME/\"\n");
    EXPECT_EQ(SpecialFolder::Music()->POSIXPath(), scratch / "Musik");
    // The Desktop folder is still on disk, so the empty answer comes from the entry and not from a
    // missing folder.
    EXPECT_FALSE(SpecialFolder::Desktop()); // set to the home folder: switched off
}

TEST(SpecialFolder, ApplicationFolderHoldsTheExecutable)
{
    char executable[PATH_MAX] = {};
    // readlink does not end its text with a zero. Filling the buffer with zeros and offering one
    // byte less than its size keeps the path terminated, and a failure gives -1, which stops the
    // test.
    ASSERT_GT(readlink("/proc/self/exe", executable, sizeof executable - 1), 0);
    FolderItemRef folder = SpecialFolder::ApplicationFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->POSIXPath(), fs::path(executable).parent_path().string());

    ScratchFolder scratch;
    platform::testing::SystemSeamsScope seams;
    platform::testing::SystemSeams::setApplicationsFolder(scratch.path());
    ASSERT_TRUE(SpecialFolder::Applications());
    // The application itself does not exist in the scratch folder; only the path built for it is
    // checked.
    EXPECT_EQ(SpecialFolder::Applications()->Child("QuickTime Player.app")->POSIXPath(), scratch / "QuickTime Player.app");
    // The seam names a folder that was not made, and the lookup then gives nothing instead of a
    // path that leads nowhere.
    platform::testing::SystemSeams::setApplicationsFolder(scratch / "none");
    EXPECT_FALSE(SpecialFolder::Applications());
}

} // namespace
