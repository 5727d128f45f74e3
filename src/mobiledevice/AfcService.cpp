// The phone's file service: opening it, its device- and file-information dictionaries, copying
// a device file to a local file in chunks, writing a local file to the device, and fetching the
// database files into the temporary folder.

#include "mobiledevice/MobileDevice.h"

#include "mobiledevice/FrameworkCalls.h"

#include "shell/Module1.h"
#include "shell/ProgressWindow.h"

#include "platform/core/Text.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"
#include "platform/mobiledevice/DeviceApi.h"
#include "platform/mobiledevice/Framework.h"
#include "platform/runtime/Yield.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace MobileDevice {

namespace {

using namespace detail;

const char* const kDatabaseFolder = "/iTunes_Control/iTunes/";

// Whether the latest file-information query reported a size (currFileSize keeps an earlier
// query's value when it did not).
bool g_sizeReported = false;

double number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

uint64_t unsignedNumber(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 10); }

// Called by readDictionary once per pair; a key not named here changes nothing. A value the device
// leaves out therefore keeps what an earlier query stored.
void applyDeviceInfo(const std::string& key, const std::string& value)
{
    if (platform::textEquals(key, "Model"))
        ModelName = value;
    else if (platform::textEquals(key, "FSTotalBytes"))
        FSTotalBytes = unsignedNumber(value);
    else if (platform::textEquals(key, "FSFreeBytes"))
        FSFreeBytes = unsignedNumber(value);
    else if (platform::textEquals(key, "FSBlockSize"))
        FSBlockSize = static_cast<uint32_t>(unsignedNumber(value));
}

// Stores the fields in globals, which fetch reads after GetFileInfo. A type other than these two
// leaves currFileType as it was.
void applyFileInfo(const std::string& key, const std::string& value)
{
    if (platform::textEquals(key, "st_blocks")) {
        currFileBlocks = number(value);
    } else if (platform::textEquals(key, "st_size")) {
        currFileSize = number(value);
        g_sizeReported = true;
    } else if (platform::textEquals(key, "st_ifmt")) {
        if (value == "S_IFREG")
            currFileType = "file";
        else if (value == "S_IFDIR")
            currFileType = "dir";
    }
}

// Reads an opened dictionary pair by pair, yielding after each; True when read to its end.
bool readDictionary(void* dictionary, const std::string& kind, void (*apply)(const std::string&, const std::string&))
{
    // Ends in two ways, and both close the dictionary: an error code gives false, while a null key
    // or value with code 0 marks the end and gives true.
    while (true) {
        const char* key = nullptr;
        const char* value = nullptr;
        const int32_t result = framework<AFCKeyValueReadFn>("AFCKeyValueRead")(dictionary, &key, &value);
        if (result != 0) {
            writeLog(kind + " Read failed: " + std::to_string(result) + kCR);
            // What was read so far stands; the dictionary is given back all the same.
            framework<AFCKeyValueCloseFn>("AFCKeyValueClose")(dictionary);
            return false;
        }
        if (!key || !value) {
            if (kind == "DeviceInfo")
                writeLog(kCR);
            framework<AFCKeyValueCloseFn>("AFCKeyValueClose")(dictionary);
            return true;
        }
        apply(key, value);
        writeLog(kind + ": " + key + " = " + value + kCR);
        platform::Yield();
    }
}

std::string byteCount(double count) { return platform::Format(count, "###,###,###,###"); }

// A name for the copy in progress beside `dest`, one that nothing else bears.
platform::FolderItemRef partialBeside(const platform::FolderItemRef& dest)
{
    // The process number keeps two running programs apart and the counter keeps threads apart; an
    // example name is ".melodrift-fetch-512-0". The counter goes up on every attempt, so a taken
    // name is not tried again.
    static std::atomic<unsigned> counter{0};
    // The same folder as `dest` normally means the same volume, where a rename can replace the
    // file in one step without copying.
    platform::FolderItemRef folder = dest->Parent();
    if (folder.isNil())
        return nullptr;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            ".melodrift-fetch-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
        platform::FolderItemRef item = folder->Child(name);
        if (!item.isNil() && !item->Exists())
            return item;
    }
    return nullptr;
}

void showFileProgress(bool showProgress, double count)
{
    if (!showProgress || currFileSize == 0)
        return;
    platform::ProgressBar& bar = ProgressWindow::instance().ProgressBar2;
    // With a maximum of 200, 5 MB of 20 MB sets the bar to 50. A size of 0 has been turned away
    // above, since it is the divisor here.
    bar.Value = static_cast<int>(count / currFileSize * bar.Maximum);
    bar.Refresh(false);
}

// Copies a device file into a partial file beside `dest` and renames it over `dest` once the byte
// count matches the size the device reported. A failed or cancelled copy therefore leaves an
// existing `dest` untouched. A nil `dest` throws before the device is asked for anything; a failed
// device call or rename is reported by returning false.
bool fetch(const std::string& devicePath, const platform::FolderItemRef& dest, bool showProgress, bool cancellable)
{
    if (dest.isNil())
        throw platform::NilObjectException();
    const std::string name = dest->Name;
    writeLog(name + kCR);
    void* afc = connection();
    uint64_t ref = 0;
    const int32_t opened = framework<AFCFileRefOpenFn>("AFCFileRefOpen")(afc, devicePath.c_str(), kAFCModeRead, &ref);
    GetFileInfo(devicePath);
    // Both are copied now, since the loop yields and another query could overwrite the globals
    // during it.
    const bool sizeKnown = g_sizeReported;
    const double expected = currFileSize;
    if (currFileSize != 0 && showProgress) {
        platform::ProgressBar& bar = ProgressWindow::instance().ProgressBar2;
        bar.Visible = true;
        bar.Maximum = bar.Width;
        bar.Value = 0;
    }

    bool complete = false;
    if (opened == 0 && ref != 0) {
        writeLog("File Reference: " + std::to_string(ref) + " = Opened." + kCR);
        platform::FolderItemRef partial = partialBeside(dest);
        platform::Ref<platform::BinaryStream> out = partial.isNil() ? nullptr : partial->CreateBinaryFile("");
        if (out.isNil()) {
            // The device file is already open here, so it must be closed before this early return.
            framework<AFCFileRefCloseFn>("AFCFileRefClose")(afc, ref);
            writeLog(name + " could not be created" + kCR + "Done." + kCR + kCR);
            return false;
        }
        std::string buffer(static_cast<size_t>(bufferSize), '\0');
        uint32_t length = static_cast<uint32_t>(bufferSize);
        double count = 0;
        int32_t readResult = 0;
        while (length != 0 && !(cancellable && Module1::CancelList)) {
            // The call takes the buffer's size in `length` and puts back the number of bytes it
            // read, so it is reset each time. With a buffer of 1000, a 2500-byte file comes as
            // 1000, 1000, 500 and then 0, which ends the loop.
            length = static_cast<uint32_t>(bufferSize);
            readResult = framework<AFCFileRefReadFn>("AFCFileRefRead")(afc, ref, buffer.data(), &length);
            if (readResult != 0)
                break;
            // A short read leaves older bytes at the buffer's end; these are cut off.
            out->Write(buffer.substr(0, length));
            count += length;
            showFileProgress(showProgress, count);
            platform::Yield();
        }
        // Closed before its error state is judged and before the rename gives the file its final
        // name.
        out->Close();
        framework<AFCFileRefCloseFn>("AFCFileRefClose")(afc, ref);
        // Read once more after the loop, so a cancel during the last chunk also discards the copy.
        const bool cancelled = cancellable && Module1::CancelList;
        // A size that was not reported counts as failure, because a copy cut short could not be
        // told from a whole one.
        complete = readResult == 0 && !out->WriteError() && !cancelled && sizeKnown && count == expected;
        if (complete) {
            std::error_code error;
            // The error_code form reports failure without an exception, so the partial file is
            // still removed below.
            std::filesystem::rename(partial->POSIXPath(), dest->POSIXPath(), error);
            complete = !error;
        }
        if (!complete && partial->Exists())
            partial->Delete();
        if (complete || cancelled) {
            writeLog(name + " Saved ( " + byteCount(count) + " bytes )" + kCR);
        } else if (readResult != 0) {
            writeLog("File Read failed: " + std::to_string(readResult) + kCR + name + " Not saved ( " +
                     byteCount(count) + " bytes read )" + kCR);
        } else {
            writeLog(name + " Not saved ( " + byteCount(count) + " of " + (sizeKnown ? byteCount(expected) : "?") +
                     " bytes )" + kCR);
        }
    } else {
        writeLog("File Open failed" + kCR);
    }
    writeLog("Done." + kCR + kCR);
    return complete;
}

} // namespace

// Needs am_device to be set. Starts the file service, opens a connection on the handle it gives
// and then reads the device's information; a failure at any of these steps gives false.
bool Open_AFC()
{
    // A connection left by an earlier opening stays open: a copy may still be fetching through
    // it. The session's end closes them all.
    afc_conn_Handle = platform::MemoryBlock(sizeof(void*));
    const void* serviceName = CFSTR("com.apple.afc");
    void* service = nullptr;
    void* unused = nullptr;
    const int32_t started =
        framework<AMDeviceStartServiceFn>("AMDeviceStartService")(am_device.data(), serviceName, &service, &unused);
    if (started != 0) {
        writeLog(kCR + "Problem starting AFC: " + std::to_string(static_cast<uint32_t>(started)) + kCR);
        return false;
    }
    // afc_conn_Handle holds the service handle until the connection replaces it below; if the
    // opening fails, a fresh block drops it.
    afc_conn_Handle.setPointerValue(0, service);
    void* opened = nullptr;
    const int32_t result = framework<AFCConnectionOpenFn>("AFCConnectionOpen")(service, 0, &opened);
    if (result != 0) {
        writeLog(kCR + "Problem with AFCConnectionOpen: " + std::to_string(static_cast<uint32_t>(result)) + kCR);
        afc_conn_Handle = platform::MemoryBlock(sizeof(void*));
        return false;
    }
    afc_conn_Handle.setPointerValue(0, opened);
    return GetDeviceInfo();
}

bool GetDeviceInfo()
{
    void* dictionary = nullptr;
    const int32_t result = framework<AFCDeviceInfoOpenFn>("AFCDeviceInfoOpen")(connection(), &dictionary);
    if (result != 0) {
        writeLog("DeviceInfo Open failed: " + std::to_string(result) + kCR);
        return false;
    }
    return readDictionary(dictionary, "DeviceInfo", &applyDeviceInfo);
}

bool GetFileInfo(const std::string& devicePath)
{
    // Cleared before the query, so that a failed one cannot pass off an earlier file's size as
    // this file's.
    g_sizeReported = false;
    void* dictionary = nullptr;
    const int32_t result =
        framework<AFCFileInfoOpenFn>("AFCFileInfoOpen")(connection(), devicePath.c_str(), &dictionary);
    if (result != 0) {
        writeLog("FileInfo Open failed: " + std::to_string(result) + kCR);
        return false;
    }
    return readDictionary(dictionary, "FileInfo", &applyFileInfo);
}

bool getFile(const std::string& devicePath, const platform::FolderItemRef& dest, bool showProgress)
{
    return fetch(devicePath, dest, showProgress, /*cancellable=*/true);
}

// Reads the whole source into memory and sends it in one write to a partial file on the device.
// Success needs write, close and rename all to return 0.
bool putfile(const platform::FolderItemRef& source, const std::string& devicePath)
{
    if (source.isNil())
        throw platform::NilObjectException();
    const std::string name = source->Name;
    writeLog(name + kCR);
    void* afc = connection();
    // Written beside the device's file and renamed over it when complete, so that a failed
    // write leaves the device's file as it was.
    const std::string partial = devicePath + ".melodrift-partial";
    uint64_t ref = 0;
    const int32_t opened = framework<AFCFileRefOpenFn>("AFCFileRefOpen")(afc, partial.c_str(), kAFCModeWrite, &ref);
    bool saved = false;
    if (opened == 0 && ref != 0) {
        writeLog("File Reference: " + std::to_string(ref) + " = Opened." + kCR);
        platform::Ref<platform::BinaryStream> in = source->OpenAsBinaryFile(false);
        std::string data;
        bool readable = !in.isNil();
        if (readable) {
            data = in->Read(in->Length());
            // The write call takes a 32-bit length, so a file of 4 GB or more is treated as
            // unreadable instead of being cut.
            readable = !in->ReadError() && data.size() <= UINT32_MAX;
            in->Close();
        }
        // The first step that failed, if any: the write, the close, the rename over the old file.
        int32_t failure = 0;
        if (readable)
            failure = framework<AFCFileRefWriteFn>("AFCFileRefWrite")(afc, ref, data.data(),
                                                                      static_cast<uint32_t>(data.size()));
        // Closed even when the source was unreadable, and before the rename.
        const int32_t closed = framework<AFCFileRefCloseFn>("AFCFileRefClose")(afc, ref);
        // Keeps the first error: when the write failed, a close that returns 0 does not hide it.
        if (failure == 0)
            failure = closed;
        if (readable && failure == 0)
            failure = framework<AFCRenamePathFn>("AFCRenamePath")(afc, partial.c_str(), devicePath.c_str());
        // `readable` is tested too, since an unreadable source can leave failure at 0.
        saved = readable && failure == 0;
        if (saved) {
            writeLog(name + " Saved ( " + byteCount(static_cast<double>(data.size())) + " bytes )" + kCR);
        } else {
            framework<AFCPathFn>("AFCRemovePath")(afc, partial.c_str());
            writeLog((readable ? "File Write failed: " + std::to_string(failure) : name + " could not be read") + kCR +
                     name + " Not saved" + kCR);
        }
    } else {
        writeLog("File Open failed" + kCR);
    }
    writeLog("Done." + kCR + kCR);
    return saved;
}

void getDatabase()
{
    // Stays false until all four files have been tried, so a test of it during the fetch does not
    // take a half-fetched set for ready.
    databaseReady = false;
    bool haveDatabase = false;
    // iTunesDB alone decides the outcome; a failed fetch of one of the other three does not change
    // it.
    for (const char* file : {"iTunesDB", "iTunesPrefs", "OTGPlaylistInfo", "Play Counts"}) {
        platform::FolderItemRef copy = platform::TemporaryFolder();
        if (!copy.isNil())
            copy = copy->Child(file);
        if (copy.isNil())
            continue;
        // The copy of an earlier phone goes first: a file this phone lacks must not stand in.
        if (copy->Exists())
            copy->Delete();
        // The database is read whole or not at all: the cancel flag belongs to other jobs.
        const bool fetched = fetch(std::string(kDatabaseFolder) + file, copy, false, /*cancellable=*/false);
        if (std::string_view(file) == "iTunesDB")
            haveDatabase = fetched;
    }
    databaseReady = haveDatabase;
}

// Turns ":Music:F00:a.mp3" into "/Music/F00/a.mp3". The text must start with a colon, and one bad
// field makes the whole result empty.
std::string devicePathFromLocation(const std::string& location)
{
    if (location.empty() || location[0] != ':')
        return {};
    std::string path;
    size_t from = 1;
    while (true) {
        const size_t colon = location.find(':', from);
        const std::string field = location.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        // An empty field comes from a doubled or trailing colon. ".." would climb out of the
        // folder named so far, and a slash would add a level of its own.
        if (field.empty() || field == "." || field == ".." || field.find('/') != std::string::npos)
            return {};
        path += "/" + field;
        if (colon == std::string::npos)
            return path;
        from = colon + 1;
    }
}

} // namespace MobileDevice
