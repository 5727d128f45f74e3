#pragma once

#include "support/Files.h"
#include "support/ScratchFolder.h"

// Helpers for the tests of the device reader that need no window: a scratch folder, the fixture
// tool that writes iPod trees with libgpod (and dumps what libgpod reads back), and a byte
// builder for hand-made database records.

#include "platform/core/Utf16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace devicetest {

namespace fs = std::filesystem;

class ScratchFolder : public testsupport::ScratchFolder {
public:
    ScratchFolder() : testsupport::ScratchFolder("devicetest") {}
};

using testsupport::readFile;
using testsupport::writeFile;

// How many of this process's open files are `file` (a device's file left open keeps it from
// being ejected).
inline int openFilesTo(const fs::path& file)
{
    int count = 0;
    const fs::path target = fs::canonical(file);
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const fs::path link = fs::read_symlink(fd.path(), error);
        count += !error && link == target;
    }
    return count;
}

// --- The fixture tool ------------------------------------------------------------------------

inline std::string fixtureTool()
{
    const char* tool = std::getenv("MELODRIFT_FIXTURE_TOOL");
    return tool ? tool : "";
}

inline std::string shellQuoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Writes an iPod tree into `folder` (which must exist); the arguments follow the tool's own
// ("--tracks 20 --seed 3 --audio"). Fails the test when the tool fails.
inline void makeTree(const fs::path& folder, const std::string& arguments)
{
    ASSERT_FALSE(fixtureTool().empty()) << "MELODRIFT_FIXTURE_TOOL is not set";
    const std::string command = shellQuoted(fixtureTool()) + " " + shellQuoted(folder.string()) + " " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

inline fs::path databaseOf(const fs::path& tree) { return tree / "iPod_Control" / "iTunes" / "iTunesDB"; }

// What libgpod read from a tree. A string that libgpod read as missing has no value.
struct DumpTrack {
    long index = 0;
    std::string id;
    std::optional<std::string> title, location, album, artist, genre, kind, comment, composer;
    uint32_t size = 0;
    int32_t length = 0, trackNumber = 0, year = 0, bitRate = 0;
    uint32_t rating = 0, playCount = 0;
    int64_t added = 0, modified = 0, lastPlayed = 0;
};

struct DumpPlaylist {
    std::string name;
    int count = 0;
    std::vector<std::string> ids;
};

struct Dump {
    std::string deviceName;
    std::vector<DumpTrack> tracks;
    std::vector<DumpPlaylist> playlists;
};

inline std::optional<std::string> unescaped(const std::string& field)
{
    if (field == "\\N")
        return std::nullopt;
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char next = field[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

inline std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t from = 0;
    for (;;) {
        const size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos)
            return fields;
        from = tab + 1;
    }
}

inline Dump dumpTree(const fs::path& folder)
{
    Dump dump;
    const std::string command = shellQuoted(fixtureTool()) + " --dump " + shellQuoted(folder.string());
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return dump;
    }
    std::string text;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, got);
    EXPECT_EQ(pclose(pipe), 0) << command;

    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = splitTabs(line);
        if (f[0] == "device" && f.size() == 2) {
            dump.deviceName = unescaped(f[1]).value_or("");
        } else if (f[0] == "track" && f.size() == 21) {
            DumpTrack t;
            t.index = std::stol(f[1]);
            t.id = f[2];
            t.title = unescaped(f[3]);
            t.location = unescaped(f[4]);
            t.album = unescaped(f[5]);
            t.artist = unescaped(f[6]);
            t.genre = unescaped(f[7]);
            t.kind = unescaped(f[8]);
            t.comment = unescaped(f[9]);
            t.composer = unescaped(f[10]);
            t.size = static_cast<uint32_t>(std::stoul(f[11]));
            t.length = std::stoi(f[12]);
            t.trackNumber = std::stoi(f[13]);
            t.year = std::stoi(f[14]);
            t.bitRate = std::stoi(f[15]);
            t.rating = static_cast<uint32_t>(std::stoul(f[16]));
            t.playCount = static_cast<uint32_t>(std::stoul(f[17]));
            t.added = std::stoll(f[18]);
            t.modified = std::stoll(f[19]);
            t.lastPlayed = std::stoll(f[20]);
            dump.tracks.push_back(t);
        } else if (f[0] == "playlist" && f.size() == 4) {
            DumpPlaylist p;
            p.name = unescaped(f[1]).value_or("");
            p.count = std::stoi(f[2]);
            std::stringstream ids(f[3]);
            std::string id;
            while (std::getline(ids, id, ','))
                p.ids.push_back(id);
            dump.playlists.push_back(p);
        } else {
            ADD_FAILURE() << "unexpected dump line: " << line.substr(0, 200);
        }
    }
    return dump;
}

// --- Hand-made records -----------------------------------------------------------------------

inline void putLE(std::string& bytes, size_t offset, uint64_t value, int width)
{
    if (bytes.size() < offset + static_cast<size_t>(width))
        bytes.resize(offset + static_cast<size_t>(width), '\0');
    for (int i = 0; i < width; ++i)
        bytes[offset + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// A string record: tag, type at 12, the text's byte length at 28 (or `lengthField`), the text
// as UTF-16 little-endian from 40 (or `textBytes` as given).
inline std::string stringRecord(int type, const std::string& utf8, std::optional<uint32_t> lengthField = std::nullopt,
                                std::optional<std::string> textBytes = std::nullopt)
{
    const std::string text = textBytes ? *textBytes : platform::utf8ToUtf16(utf8, platform::ByteOrder::LittleEndian);
    std::string r(40, '\0');
    std::memcpy(r.data(), "mhod", 4);
    putLE(r, 4, 24, 4);
    putLE(r, 8, 40 + text.size(), 4);
    putLE(r, 12, static_cast<uint32_t>(type), 4);
    putLE(r, 24, 1, 4);
    putLE(r, 28, lengthField ? *lengthField : text.size(), 4);
    putLE(r, 32, 1, 4);
    return r + text;
}

struct TrackFields {
    int32_t id = 0;
    uint8_t rating = 0;
    uint32_t modified = 0;
    uint32_t size = 0;
    int32_t length = 0;
    int32_t trackNumber = 0;
    int32_t year = 0;
    int32_t bitRate = 0;
    int32_t playCount = 0;
    uint32_t lastPlayed = 0;
    uint32_t added = 0;
};

// A track record of `headerBytes` (from its tag) holding the fields, then the given records.
inline std::string trackRecord(const TrackFields& t, const std::vector<std::string>& strings = {}, size_t headerBytes = 156)
{
    std::string r(headerBytes, '\0');
    std::memcpy(r.data(), "mhit", 4);
    putLE(r, 4, headerBytes, 4);
    putLE(r, 12, strings.size(), 4);
    putLE(r, 16, static_cast<uint32_t>(t.id), 4);
    putLE(r, 31, t.rating, 1);
    putLE(r, 32, t.modified, 4);
    putLE(r, 36, t.size, 4);
    putLE(r, 40, static_cast<uint32_t>(t.length), 4);
    putLE(r, 44, static_cast<uint32_t>(t.trackNumber), 4);
    putLE(r, 52, static_cast<uint32_t>(t.year), 4);
    putLE(r, 56, static_cast<uint32_t>(t.bitRate), 4);
    putLE(r, 80, static_cast<uint32_t>(t.playCount), 4);
    putLE(r, 88, t.lastPlayed, 4);
    putLE(r, 104, t.added, 4);
    r.resize(headerBytes);
    for (const std::string& s : strings)
        r += s;
    return r;
}

// A database header and the track list's dataset header, as they stand before the first track.
inline std::string databaseStart()
{
    std::string r(104, '\0');
    std::memcpy(r.data(), "mhbd", 4);
    putLE(r, 4, 104, 4);
    std::string d(96, '\0');
    std::memcpy(d.data(), "mhsd", 4);
    putLE(d, 4, 96, 4);
    putLE(d, 12, 1, 4);
    std::string l(92, '\0');
    std::memcpy(l.data(), "mhlt", 4);
    putLE(l, 4, 92, 4);
    return r + d + l;
}

// A dataset header, as one follows the track list.
inline std::string datasetHeader(int type = 3)
{
    std::string d(96, '\0');
    std::memcpy(d.data(), "mhsd", 4);
    putLE(d, 4, 96, 4);
    putLE(d, 12, static_cast<uint32_t>(type), 4);
    return d;
}

// A playlist record whose first string record holds `name` (its length field `lengthField`
// when given).
inline std::string playlistRecord(const std::string& name, std::optional<uint32_t> lengthField = std::nullopt, int type = 1)
{
    std::string r(108, '\0');
    std::memcpy(r.data(), "mhyp", 4);
    putLE(r, 4, 108, 4);
    return r + stringRecord(type, name, lengthField);
}

} // namespace devicetest
