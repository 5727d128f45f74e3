// read_tracks <iTunesDB> [runs]
//
// The parser core alone, beside a plain read of the same file, in one process: the medians of
// `runs` (default 7) runs of
//   - read: the file read start to end into one reused 64 KiB buffer (what any reader pays);
//   - tracks: device::readTracks over the file through the load's window, no windows or events.
// Prints one line:
//
//   songs=N read_ms=R tracks_ms=T tracks_over_read=X
//
// The file is read once before the runs, so that every run finds it in the page cache.

#include "device/ImageSource.h"
#include "device/TrackReader.h"

#include "platform/core/Array.h"
#include "platform/core/Table.h"
#include "platform/core/TextTable.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double plainRead(const char* path)
{
    const auto start = Clock::now();
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(path);
        std::exit(1);
    }
    std::vector<char> buffer(size_t{64} << 10);
    while (read(fd, buffer.data(), buffer.size()) > 0) {
    }
    close(fd);
    return msSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: read_tracks <iTunesDB> [runs]\n");
        return 1;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    plainRead(argv[1]);

    std::vector<double> reads, tracks;
    int songs = 0;
    for (int run = 0; run < runs; ++run) {
        reads.push_back(plainRead(argv[1]));

        platform::TextTable table;
        platform::Array<std::string> names, artists, albums;
        platform::Array<int64_t> times;
        platform::Table<double> dates;
        platform::Array<int32_t> numbers;
        platform::Array<bool> inLibrary;
        device::SongTables out{table, names, times, dates, numbers, inLibrary, artists, albums};
        const auto start = Clock::now();
        platform::Ref<platform::BinaryStream> stream = platform::GetFolderItem(argv[1])->OpenAsBinaryFile(false);
        if (stream.isNil()) {
            std::fprintf(stderr, "read_tracks: cannot open %s\n", argv[1]);
            return 1;
        }
        device::ImageSource image(stream);
        songs = device::readTracks(image, out, device::TrackReadOptions{}).songs;
        tracks.push_back(msSince(start));
    }
    const double read = median(reads);
    const double parse = median(tracks);
    std::printf("songs=%d read_ms=%.1f tracks_ms=%.1f tracks_over_read=%.2f\n", songs, read, parse, parse / read);
    return 0;
}
