/*
 * Runs binary streams over scratch files and over bytes held in memory: number encoding in both
 * byte orders, reads that meet the end, injected read errors, seeking between reads and writes,
 * and opening what cannot be opened. A typical test turns a path into an item with itemAt, has the
 * item open or create a stream, and then compares the raw file, read with readFile, with what was
 * written. Writers are closed before the file is read back, since buffered bytes and write errors
 * are settled only by then. Scratch folders are local to a test, so tests share no files.
 */
#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"
#include "platform/files/FilesTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using filestest::readFile;
using filestest::ScratchFolder;
using filestest::writeFile;

namespace {

// Throws when the path yields no item, so a bad path ends the test with its own message. A path to
// a missing file still yields an item, and the tests on missing files depend on that.
FolderItemRef itemAt(const std::string& path)
{
    FolderItemRef item = FolderItem::fromPath(path);
    if (!item)
        throw std::runtime_error("no item for " + path);
    return item;
}

class BinaryStreamByteOrder : public ::testing::TestWithParam<bool> {};

TEST_P(BinaryStreamByteOrder, RoundTripsEveryKindThroughAFile)
{
    const bool little = GetParam();
    ScratchFolder folder;
    FolderItemRef file = itemAt(folder / "data.bin");
    {
        Ref<BinaryStream> out = file->CreateBinaryFile("Pref File");
        ASSERT_TRUE(out);
        // The byte order belongs to the stream and not to the file, so the reader further down has
        // to be given the same value, or the multi-byte numbers would come back reversed.
        out->LittleEndian = little;
        out->WriteInt8(-5);
        out->WriteInt16(-2);
        out->WriteInt32(0x01020304);
        out->WriteInt64(std::numeric_limits<int64_t>::min());
        out->WriteUInt8(250);
        out->WriteUInt16(0xBEEF);
        out->WriteUInt32(0xFFFFFFFEu);
        out->WriteUInt64(0x0102030405060708ull);
        out->WriteBoolean(true);
        out->WriteBoolean(false);
        out->WritePString("Melodrift 4.0");
        // The explicit length keeps the zero byte in the middle. Built from the literal alone, the
        // string would stop after "raw" with three bytes instead of nine.
        out->Write(std::string("raw\0bytes", 9));
        out->Close();
        EXPECT_FALSE(out->WriteError());
    }

    const std::string bytes = readFile(file->POSIXPath());
    // One term for each write, in order: 15 bytes of signed numbers, 15 of unsigned ones, two
    // booleans, 14 for the PString and 9 raw bytes, 55 in all.
    ASSERT_EQ(bytes.size(), 1u + 2 + 4 + 8 + 1 + 2 + 4 + 8 + 1 + 1 + 14 + 9);
    // The Int32 0x01020304 sits after the Int8 and Int16, in the chosen order.
    EXPECT_EQ(bytes.substr(3, 4), little ? std::string("\x04\x03\x02\x01") : std::string("\x01\x02\x03\x04"));
    // Booleans are one byte each; a PString is a length byte and the text.
    EXPECT_EQ(bytes.substr(30, 2), std::string("\x01\x00", 2));
    // Offset 32 follows the 30 bytes of numbers and the two booleans; 0x0d is 13, the number of
    // characters in the text.
    EXPECT_EQ(bytes.substr(32, 14), std::string("\x0d" "Melodrift 4.0"));

    Ref<BinaryStream> in = file->OpenAsBinaryFile(false);
    ASSERT_TRUE(in);
    in->LittleEndian = little;
    EXPECT_EQ(in->Length(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(in->ReadInt8(), -5);
    EXPECT_EQ(in->ReadInt16(), -2);
    EXPECT_EQ(in->ReadInt32(), 0x01020304);
    EXPECT_EQ(in->ReadInt64(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(in->ReadUInt8(), 250);
    EXPECT_EQ(in->ReadUInt16(), 0xBEEF);
    EXPECT_EQ(in->ReadUInt32(), 0xFFFFFFFEu);
    EXPECT_EQ(in->ReadUInt64(), 0x0102030405060708ull);
    EXPECT_TRUE(in->ReadBoolean());
    EXPECT_FALSE(in->ReadBoolean());
    EXPECT_EQ(in->ReadPString(), "Melodrift 4.0");
    // Nine bytes are still unread here. EOF turns true as soon as the next read has taken the last
    // of them, without a further read having to come back empty.
    EXPECT_FALSE(in->EOF());
    EXPECT_EQ(in->Read(9), std::string("raw\0bytes", 9));
    EXPECT_TRUE(in->EOF());
    EXPECT_FALSE(in->ReadError());
}

TEST_P(BinaryStreamByteOrder, MissingBytesAtTheEndReadAsZeroInTheirPlaces)
{
    Ref<BinaryStream> in = BinaryStream::fromBytes(std::string("\x11\x22\x33", 3));
    in->LittleEndian = GetParam();
    // The absent fourth byte counts as zero where it would have stood. In little endian it is the
    // highest byte, giving 0x00332211; in big endian it is the lowest, giving 0x11223300 and not
    // 0x00112233.
    EXPECT_EQ(in->ReadUInt32(), GetParam() ? 0x00332211u : 0x11223300u);
    EXPECT_TRUE(in->EOF());
    // The position stops after the 3 bytes that exist, not at the 4 asked for. Reading on at the
    // end gives zero or false and does not count as a read error.
    EXPECT_EQ(in->Position.get(), 3);
    EXPECT_EQ(in->ReadInt16(), 0);
    EXPECT_FALSE(in->ReadBoolean());
    EXPECT_FALSE(in->ReadError());
}

INSTANTIATE_TEST_SUITE_P(BothOrders, BinaryStreamByteOrder, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "LittleEndian" : "BigEndian"; });

TEST(BinaryStream, IsBigEndianUnlessAsked)
{
    // LittleEndian is left alone here, so the default decides: -2 becomes FF FE and 3 becomes 00
    // 00 00 03.
    Ref<BinaryStream> out = BinaryStream::fromBytes("");
    out->WriteInt16(-2);
    out->WriteInt32(3);
    EXPECT_EQ(out->bytes(), std::string("\xFF\xFE\x00\x00\x00\x03", 6));
}

// Both sides of the end of a ten-byte file, as the copy routine and the preferences reader
// meet it: what is there comes back, never more, and EOF tells.
TEST(BinaryStream, ReadsOfCountsAroundTheLengthReturnWhatIsThere)
{
    ScratchFolder folder;
    writeFile(folder / "ten", "0123456789");
    struct Case {
        int64_t count;
        size_t expected;
        bool eofAfter;
    };
    // A count of 0 or -1 reads nothing and leaves EOF false. The count of 1 << 40 still gives ten
    // bytes, so the result follows what the file holds and not what was requested.
    for (const Case& c : {Case{0, 0, false}, Case{9, 9, false}, Case{10, 10, true}, Case{11, 10, true}, Case{-1, 0, false},
                          Case{int64_t{1} << 40, 10, true}}) {
        SCOPED_TRACE("count " + std::to_string(c.count));
        Ref<BinaryStream> in = itemAt(folder / "ten")->OpenAsBinaryFile(false);
        ASSERT_TRUE(in);
        const std::string got = in->Read(c.count);
        EXPECT_EQ(got, std::string("0123456789").substr(0, c.expected));
        EXPECT_EQ(in->EOF(), c.eofAfter);
        // The second read shows where the first left the position: after 9 bytes it returns just
        // "9", after a count of 0 or -1 it returns "01234".
        EXPECT_EQ(in->Read(5), c.eofAfter ? "" : std::string("0123456789").substr(c.expected, 5));
        EXPECT_FALSE(in->ReadError());
    }
}

TEST(BinaryStream, AReadThatFailsGivesTheBytesBeforeItWhetherByPositionOrByPlace)
{
    ScratchFolder folder;
    writeFile(folder / "ten", "0123456789");
    Ref<BinaryStream> in = itemAt(folder / "ten")->OpenAsBinaryFile(false);
    ASSERT_TRUE(in);
    // Offsets 0 to 5 stay readable and everything from 6 on fails, so the reads below lie before,
    // across or behind that border.
    in->failReadsFrom(6, EIO);

    // By place: the stream's own position and flags are left alone.
    int error = -1;
    char bytes[16] = {};
    // The error variable starts at -1, so the 0 checked afterwards must have been written by this
    // call.
    EXPECT_EQ(in->ReadAt(2, bytes, 3, &error), 3);
    EXPECT_EQ(std::string(bytes, 3), "234");
    EXPECT_EQ(error, 0);
    // Asks for offsets 4 to 13 and gets 4 and 5. One call can return bytes and an error together,
    // so a caller has to look at both.
    EXPECT_EQ(in->ReadAt(4, bytes, 10, &error), 2);
    EXPECT_EQ(std::string(bytes, 2), "45");
    EXPECT_EQ(error, EIO);
    EXPECT_EQ(in->ReadAt(7, bytes, 2, &error), 0);
    EXPECT_EQ(error, EIO);
    EXPECT_FALSE(in->ReadError());
    EXPECT_EQ(in->Position, 0);

    // By position: the bytes before the failure, then the failure is the stream's.
    EXPECT_EQ(in->Read(10), "012345");
    EXPECT_TRUE(in->ReadError());
    EXPECT_EQ(in->Position, 6);
    // The position is still at the failing offset, so a second try gives nothing rather than
    // skipping to the bytes behind it.
    EXPECT_EQ(in->Read(2), "");
}

TEST(BinaryStream, SaysHowMuchOfAFileThePageCacheHolds)
{
    EXPECT_EQ(BinaryStream::fromBytes("in memory")->residentShare(0, 9), 1.0);

    // A small file, asked for page by page, and a large one, sampled.
    for (const size_t size : {size_t{1} << 20, size_t{24} << 20}) {
        SCOPED_TRACE(size);
        ScratchFolder folder;
        const std::string path = folder / "pages";
        writeFile(path, std::string(size, 'p'));
        Ref<BinaryStream> in = itemAt(path)->OpenAsBinaryFile(false);
        ASSERT_TRUE(in);
        // Just written: the page cache holds it.
        EXPECT_GE(in->residentShare(0, in->Length()), 0.98);
        // Nothing to say about bytes past the end, or of a closed stream.
        EXPECT_EQ(in->residentShare(in->Length(), 10), 0.0);

        // Dropped from the cache (where the file system lets it go), it must come from the drive.
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        // The advice below does not drop pages that still wait to be written, so they are flushed
        // to the drive first.
        fdatasync(fd);
        // A length of 0 means up to the end of the file. The call is only a hint, which is why its
        // effect is measured before anything is expected of it.
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
        const double dropped = in->residentShare(0, in->Length());
        // A file system that lives in memory keeps its pages, so the share stays high and there is
        // nothing to bring back.
        if (dropped < 0.5) {
            // Reading the first half of it brings at least that half back (the kernel's
            // read-ahead may bring more).
            std::string half(size / 2, '\0');
            int error = 0;
            EXPECT_EQ(in->ReadAt(0, half.data(), static_cast<int64_t>(half.size()), &error),
                      static_cast<int64_t>(half.size()));
            // The bound sits a little under the 0.5 that half the file makes up, which leaves room
            // for a sampled estimate.
            EXPECT_GE(in->residentShare(0, in->Length()), 0.45);
            EXPECT_GE(in->residentShare(0, static_cast<int64_t>(half.size())), 0.98);
        }
        in->Close();
        EXPECT_EQ(in->residentShare(0, 10), 0.0);
    }
}

TEST(BinaryStream, PStringWhoseLengthRunsPastTheEndGivesTheBytesThatAreThere)
{
    // The length byte promises ten characters and three follow. The literal is split because a, b
    // and c are hex digits and would otherwise be read as part of the escape.
    Ref<BinaryStream> in = BinaryStream::fromBytes(std::string("\x0a" "abc"));
    EXPECT_EQ(in->ReadPString(), "abc");
    EXPECT_TRUE(in->EOF());
}

TEST(BinaryStream, EmptyFileIsAtItsEndAtOnce)
{
    ScratchFolder folder;
    writeFile(folder / "empty", "");
    Ref<BinaryStream> in = itemAt(folder / "empty")->OpenAsBinaryFile(false);
    ASSERT_TRUE(in);
    // The end is known before any read has been tried, so a loop that runs until EOF does not
    // start on an empty file.
    EXPECT_TRUE(in->EOF());
    EXPECT_EQ(in->Read(1 << 20), "");
    EXPECT_EQ(in->ReadInt32(), 0);
}

// Reads and writes of mixed sizes across the stream's internal buffers, with the position moved
// back and forth, must see the same bytes as a plain file.
TEST(BinaryStream, MixedReadsWritesAndSeeksAgreeWithTheFile)
{
    ScratchFolder folder;
    std::string pattern(200000, '\0');
    // The i / 251 term breaks the plain repeat every 256 bytes. Without it, a 65536-byte block put
    // in the place of another would compare equal.
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    FolderItemRef file = itemAt(folder / "mixed");
    {
        Ref<BinaryStream> out = file->CreateBinaryFile();
        size_t at = 0;
        // The steps add up to 135541 bytes and mix single bytes with pieces of 64 KiB and more;
        // the remaining 64459 bytes follow in one write.
        for (size_t step : {1u, 70000u, 3u, 65536u, 1u}) {
            out->Write(pattern.substr(at, step));
            at += step;
        }
        out->Write(pattern.substr(at));
        EXPECT_EQ(out->Length(), static_cast<int64_t>(pattern.size()));
        // Overwrite inside what is still buffered and inside what is already written.
        out->Position = 5;
        out->Write("XY");
        out->Position = 150000;
        out->WriteUInt8(0xAA);
        out->Position = 6;
        // The writing stream sees its own changes before Close: offset 6 holds the Y just written,
        // followed by the untouched bytes at 7 and 8.
        EXPECT_EQ(out->Read(3), std::string("Y") + pattern.substr(7, 2));
        out->Close();
        EXPECT_FALSE(out->WriteError());
    }
    pattern.replace(5, 2, "XY");
    pattern[150000] = static_cast<char>(0xAA);
    ASSERT_EQ(readFile(file->POSIXPath()), pattern);

    Ref<BinaryStream> in = file->OpenAsBinaryFile(false);
    std::string back;
    // These steps cut the data at other offsets than the writes did. The first five take 131076
    // bytes, so the last asks for 100000 and gets the 68924 that are left.
    for (int64_t step : {1, 2, 65535, 65537, 1, 100000})
        back += in->Read(step);
    EXPECT_EQ(back, pattern);
    in->Position = 199999;
    EXPECT_EQ(in->Read(10), pattern.substr(199999));
    in->Position = 10;
    EXPECT_EQ(in->Read(4), pattern.substr(10, 4));
}

TEST(BinaryStream, WritingPastTheEndFillsTheGapWithZeros)
{
    Ref<BinaryStream> out = BinaryStream::fromBytes("ab");
    // Offsets 2 and 3 are never written, yet they read as zero and count towards the length: 2 + 2
    // + 1 = 5.
    out->Position = 4;
    out->Write("c");
    EXPECT_EQ(out->bytes(), std::string("ab\0\0c", 5));
    EXPECT_EQ(out->Length(), 5);
}

TEST(BinaryStream, FullDiskIsReportedAsWriteError)
{
    // On Linux this device answers writes with a no-space error, which gives a full disk without
    // filling one.
    FolderItemRef full = itemAt("/dev/full");
    if (!full->Exists())
        GTEST_SKIP() << "no /dev/full here";
    Ref<BinaryStream> out = full->OpenAsBinaryFile(true);
    ASSERT_TRUE(out);
    out->Write(std::string(1000, 'x'));
    // A thousand bytes may still sit in the stream's buffer, so the error is looked for only after
    // Close has pushed them out.
    out->Close();
    EXPECT_TRUE(out->WriteError());
    EXPECT_EQ(out->LastErrorCode(), DiskFull);
}

TEST(BinaryStream, ReadOnlyAndClosedStreamsWriteNothing)
{
    ScratchFolder folder;
    writeFile(folder / "keep", "original");
    Ref<BinaryStream> in = itemAt(folder / "keep")->OpenAsBinaryFile(false);
    ASSERT_TRUE(in);
    // A write to a stream opened for reading sets the error flag. The file is compared after
    // Close, when anything buffered would have gone out.
    in->Write("changed");
    EXPECT_TRUE(in->WriteError());
    in->Close();
    EXPECT_EQ(readFile(folder / "keep"), "original");

    Ref<BinaryStream> out = itemAt(folder / "keep")->OpenAsBinaryFile(true);
    out->Close();
    // A closed stream counts as at its end, so a loop on EOF stops; reads give an empty string and
    // a late write sets the error flag.
    EXPECT_TRUE(out->EOF());
    EXPECT_EQ(out->Read(3), "");
    out->Write("late");
    EXPECT_TRUE(out->WriteError());
    EXPECT_EQ(readFile(folder / "keep"), "original");
}

TEST(BinaryStream, OpeningWhatIsNotAReadableFileGivesNil)
{
    ScratchFolder folder;
    FolderItemRef missing = itemAt(folder / "missing");
    EXPECT_FALSE(missing->OpenAsBinaryFile(false));
    EXPECT_EQ(missing->LastErrorCode(), FileNotFound);
    EXPECT_FALSE(missing->Exists()); // opening for writing creates nothing either
    EXPECT_FALSE(missing->OpenAsBinaryFile(true));
    EXPECT_FALSE(missing->Exists());

    FolderItemRef folderItem = itemAt(folder.path());
    EXPECT_FALSE(folderItem->OpenAsBinaryFile(false));
    EXPECT_FALSE(folderItem->CreateBinaryFile());

    // Root may read a file whatever its mode says, so the refusal can be seen only as an ordinary
    // user.
    if (geteuid() != 0) {
        writeFile(folder / "locked", "x");
        chmod((folder / "locked").c_str(), 0);
        FolderItemRef locked = itemAt(folder / "locked");
        EXPECT_FALSE(locked->OpenAsBinaryFile(false));
        EXPECT_EQ(locked->LastErrorCode(), AccessDenied);
    }
}

TEST(BinaryStream, CreateBinaryFileReplacesTheOldContent)
{
    ScratchFolder folder;
    writeFile(folder / "prefs", "a much longer old content");
    Ref<BinaryStream> out = itemAt(folder / "prefs")->CreateBinaryFile("Pref File");
    ASSERT_TRUE(out);
    // Three bytes replace 25. If the old file were overwritten without being shortened, its tail
    // would still follow "new".
    out->Write("new");
    out->Close();
    EXPECT_EQ(readFile(folder / "prefs"), "new");
}

} // namespace
