// What the file layer costs on the copy and reading paths the program takes: a streamed copy in
// 1 MiB pieces, the whole-file copy, a reader that takes one byte at a time and moves back one
// (as the RTF reader does), and the folder listing that loops over Item(i) pay.
// Run by hand: build/bench/files_streams [megabytes]. Prints one line per figure.

#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    using namespace platform;
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 256;
    std::string folder = (std::filesystem::temp_directory_path() / "files-bench-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return 1;
    const std::string source = folder + "/source.bin";
    {
        std::ofstream out(source, std::ios::binary);
        std::string block(1 << 20, 'x');
        for (int i = 0; i < megabytes; ++i)
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    FolderItemRef in = FolderItem::fromPath(source);

    Clock::time_point start = Clock::now();
    {
        Ref<BinaryStream> reader = in->OpenAsBinaryFile(false);
        Ref<BinaryStream> writer = FolderItem::fromPath(folder + "/streamed.bin")->CreateBinaryFile();
        while (!reader->EOF())
            writer->Write(reader->Read(1 << 20));
        reader->Close();
        writer->Close();
    }
    double s = secondsSince(start);
    std::printf("streamed copy, 1 MiB pieces: %d MiB in %.3f s, %.0f MiB/s\n", megabytes, s, megabytes / s);

    start = Clock::now();
    in->CopyFileTo(FolderItem::fromPath(folder + "/whole.bin"));
    s = secondsSince(start);
    std::printf("CopyFileTo: %d MiB in %.3f s, %.0f MiB/s (error %d)\n", megabytes, s, megabytes / s, in->LastErrorCode());

    const int64_t byteCount = 16 << 20;
    start = Clock::now();
    {
        Ref<BinaryStream> reader = in->OpenAsBinaryFile(false);
        int64_t sum = 0;
        for (int64_t i = 0; i < byteCount && !reader->EOF(); ++i) {
            sum += reader->Read(1)[0];
            if (i % 64 == 0) {
                reader->Position = reader->Position - 1; // step back one byte, as a tokenizer does
                reader->Read(1);
            }
        }
        if (sum == 42)
            std::printf(" ");
    }
    s = secondsSince(start);
    std::printf("byte-at-a-time Read(1): %.1f ns per byte\n", s * 1e9 / static_cast<double>(byteCount));

    const int files = 2000;
    std::filesystem::create_directory(folder + "/F00");
    for (int i = 0; i < files; ++i)
        std::ofstream(folder + "/F00/" + std::to_string(i) + ".mp3");
    FolderItemRef f00 = FolderItem::fromPath(folder + "/F00");
    start = Clock::now();
    size_t names = 0;
    for (int i = 1; i <= f00->Count(); ++i)
        names += f00->Item(i)->Name().size();
    s = secondsSince(start);
    std::printf("Item(i) over a folder of %d files: %.3f s (%zu name bytes)\n", files, s, names);

    std::filesystem::remove_all(folder);
    return 0;
}
