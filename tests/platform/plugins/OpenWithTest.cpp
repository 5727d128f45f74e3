// The open-with call: the player stand-in hands the file to the desktop, nothing else opens.

#include "platform/files/FolderItem.h"
#include "platform/ui/Launch.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace platform;

TEST(OpenWith, OnlyThePlayerStandInOpensAndOnlyExistingFiles)
{
    testsupport::ScratchFolder scratch("openwith");
    std::vector<std::string> opened;
    // Records the path and claims success instead of launching anything. It holds a reference to
    // `opened`, so it has to be removed before that vector goes out of scope.
    setLaunchHandlerForTesting([&](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    const std::filesystem::path movie = scratch.path() / "clip.m4v";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is opened.
    std::ofstream(movie) << "movie";
    std::filesystem::create_directory(scratch.path() / "quicktime player.APP");
    std::filesystem::create_directory(scratch.path() / "Other.app");

    const FolderItemRef file = FolderItem::fromPath(movie.string());
    const FolderItemRef player = FolderItem::fromPath((scratch.path() / "quicktime player.APP").string());
    EXPECT_TRUE(file->OpenWithAppMBS(player, /*inFront=*/true)); // the name, letter case ignored
    EXPECT_FALSE(file->OpenWithAppMBS(FolderItem::fromPath((scratch.path() / "Other.app").string()), true));
    // This name only begins like the accepted one, and no such folder was made.
    EXPECT_FALSE(file->OpenWithAppMBS(FolderItem::fromPath((scratch.path() / "QuickTime Player.app x").string()), true));
    EXPECT_FALSE(file->OpenWithAppMBS(nullptr, true));
    EXPECT_FALSE(FolderItem::fromPath((scratch.path() / "gone.m4v").string())->OpenWithAppMBS(player, true));
    // Of the five calls only the first reached the handler, with the file's path and not the
    // player's.
    EXPECT_EQ(opened, std::vector<std::string>{movie.string()});
    setLaunchHandlerForTesting(nullptr);
}

} // namespace
