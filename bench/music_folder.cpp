// music_folder <scratch folder>
//
// Measures finding the music folder in a library file that has no "Music Folder" entry (the
// whole file is read looking for it, on the main thread), for files of 8, 16 and 32 MB, each
// against a peer timed in the same run (medians of five): reading the same file whole and
// finding one text in it. A search that stays linear keeps the ratio flat as the file grows.
//
// Prints one line: ratio_8mb=R ratio_16mb=R ratio_32mb=R find_32mb_s=S. Details go to stderr.

#include "itunes/iTunesLibrary.h"

#include "platform/files/FolderItem.h"
#include "platform/runtime/Application.h"
#include "platform/testing/ScriptedAnswers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OwnTemporaryFolder.h"

namespace fs = std::filesystem;
namespace seam = platform::testing;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void writeLibraryFile(const fs::path& file, size_t bytes)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>Tracks</key>\n\t<dict>\n";
    for (int id = 1000; text.size() < bytes; ++id)
        text += "\t\t<key>" + std::to_string(id) + "</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>" +
                std::to_string(id) + "</integer>\n\t\t\t<key>Name</key><string>Title " + std::to_string(id) +
                "</string>\n\t\t</dict>\n";
    text += "\t</dict>\n</dict>\n</plist>\n";
    std::ofstream(file, std::ios::binary) << text;
}

double findFolder(const fs::path& file)
{
    SongModule::iTunesXMLLocation = platform::FolderItem::fromPath(file.string());
    seam::resetScript();
    seam::expectMessageBox("The iTunes Music folder was not found.", 1);
    seam::expectDialogCancel(seam::DialogKind::SelectFolder);
    const auto start = std::chrono::steady_clock::now();
    if (SongModule::findiTunesMusicFolder())
        std::exit(1);
    return secondsSince(start);
}

double bareRead(const fs::path& file)
{
    const auto start = std::chrono::steady_clock::now();
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("<key>Music Folder</key>") != std::string::npos)
        std::exit(1);
    return secondsSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    useOwnTemporaryFolder("music_folder");
    if (argc != 2) {
        std::fprintf(stderr, "usage: music_folder <scratch folder>\n");
        return 1;
    }
    const fs::path scratch = fs::absolute(argv[1]);
    fs::create_directories(scratch);
    setenv("HOME", scratch.c_str(), 1);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::Application application(argc, argv);
    seam::setScripted(true);

    std::vector<double> ratios;
    double find32 = 0;
    for (const size_t mb : {8, 16, 32}) {
        const fs::path xml = scratch / "iTunes Music Library.xml";
        writeLibraryFile(xml, mb << 20);
        std::vector<double> find, read;
        for (int rep = 0; rep < 5; ++rep) {
            find.push_back(findFolder(xml));
            read.push_back(bareRead(xml));
            std::fprintf(stderr, "%zu MB run %d: find %.4f s, bare read %.4f s\n", mb, rep + 1, find.back(), read.back());
        }
        ratios.push_back(median(find) / median(read));
        find32 = median(find);
        fs::remove(xml);
    }
    std::printf("ratio_8mb=%.2f ratio_16mb=%.2f ratio_32mb=%.2f find_32mb_s=%.3f\n", ratios[0], ratios[1], ratios[2], find32);
    return 0;
}
