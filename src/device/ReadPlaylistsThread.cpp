#include "device/ReadPlaylistsThread.h"

#include "device/ImageSource.h"

#include "mobiledevice/MobileDevice.h"
#include "shell/MainWindow.h"
#include "shell/Module1.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"
#include "platform/files/SpecialFolder.h"
#include "platform/files/Volumes.h"
#include "platform/runtime/Yield.h"
#include "platform/ui/MsgBox.h"

#include <algorithm>

namespace {

uint64_t s_generation = 0;

constexpr const char* kOnTheGoFile = "OTGPlaylistInfo";
constexpr const char* kSavedOnTheGoPrefix = "OTGPlaylistInfo_";

// Raised at a yield once the read has gone stale; ends the read without a message.
struct StaleRead {};

// An On-The-Go file is a header and four bytes per song; anything far larger is not one.
constexpr int64_t kLargestOnTheGoFile = 64 << 20;

// The database file of the current read, while it is open; a new generation closes it.
platform::Ref<platform::BinaryStream> s_openRecords;

} // namespace

uint64_t ReadPlaylistsThread::currentGeneration() { return s_generation; }

void ReadPlaylistsThread::startNewGeneration()
{
    ++s_generation;
    if (!s_openRecords.isNil()) {
        s_openRecords->Close();
        s_openRecords = {};
    }
}

bool ReadPlaylistsThread::holdsDatabaseFile() { return !s_openRecords.isNil(); }

ReadPlaylistsThread::ReadPlaylistsThread(platform::FileRange records, platform::FolderItemRef iTunesFolder,
                                         bool isPhone)
    : m_records(std::move(records)), m_folder(std::move(iTunesFolder)), m_isPhone(isPhone), m_generation(s_generation)
{
    if (!m_records.stream.isNil())
        s_openRecords = m_records.stream;
}

ReadPlaylistsThread::~ReadPlaylistsThread() { closeRecords(); }

void ReadPlaylistsThread::closeRecords()
{
    if (m_records.stream.isNil())
        return;
    m_records.stream->Close();
    if (s_openRecords == m_records.stream)
        s_openRecords = {};
    m_records = {};
}

bool ReadPlaylistsThread::isStale() const { return m_generation != s_generation; }

void ReadPlaylistsThread::Event_Run()
{
    const auto yield = [this] {
        platform::Yield();
        if (isStale())
            throw StaleRead{};
    };
    // However the read ends (done, stale, failed, or the thread unwound), the file is closed.
    struct CloseRecords {
        ReadPlaylistsThread& thread;
        ~CloseRecords() { thread.closeRecords(); }
    } closeAtEnd{*this};
    try {
        if (isStale())
            return;
        {
            device::ImageSource records(m_records);
            m_lists = device::readDevicePlaylists(records, yield);
        }
        closeRecords();
        for (const device::PlaylistEntries& list : m_lists)
            maxNumEntries = std::max<int32_t>(maxNumEntries, static_cast<int32_t>(list.songs.size()));

        int cursor = static_cast<int>(m_lists.size()) + 2;
        if (!m_folder.isNil() && m_folder->Exists()) {
            if (!m_isPhone) {
                if (ReadOTG(m_folder->Child(kOnTheGoFile), cursor, "")) {
                    int saved = 1;
                    const int items = m_folder->Count();
                    for (int i = 1; i <= items; ++i) {
                        const platform::FolderItemRef item = m_folder->Item(i);
                        const std::string name = item.isNil() ? std::string() : item->Name.get();
                        if (name.size() >= 16 && platform::textEquals(name.substr(0, 16), kSavedOnTheGoPrefix) &&
                            ReadOTG(item, cursor, "-Saved-" + std::to_string(saved)))
                            ++saved;
                        yield();
                    }
                }
            } else {
                ReadOTG(m_folder->Child(kOnTheGoFile), cursor, "");
            }
        }

        // Rows for the longest list and two spare columns, as the readers of the table expect.
        const int numOfLists = static_cast<int>(m_lists.size()) + 1;
        platform::Table<std::string> table(maxNumEntries + 1, numOfLists);
        for (size_t c = 0; c < m_lists.size(); ++c) {
            const int column = static_cast<int>(c);
            table(0, column) = m_lists[c].name;
            table(1, column) = std::to_string(m_lists[c].songs.size());
            for (size_t j = 0; j < m_lists[c].songs.size(); ++j)
                table(static_cast<int>(j) + 2, column) = m_lists[c].songs[j];
        }
        if (isStale())
            return;
        Module1::aPlaylists = std::move(table);
        Module1::numOfLists = numOfLists;
    } catch (const StaleRead&) {
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in Read Playlist Thread");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in Read Playlist Thread");
    }
}

bool ReadPlaylistsThread::ReadOTG(const platform::FolderItemRef& file, int& cursor, const std::string& suffix)
{
    if (file.isNil() || !file->Exists())
        return false;
    if (file->Directory() || file->Length() > kLargestOnTheGoFile)
        return true;
    platform::Ref<platform::BinaryStream> in = file->OpenAsBinaryFile(false);
    if (in.isNil())
        return true;
    const std::string bytes = in->Read(in->Length());
    in->Close();
    const std::optional<std::vector<int32_t>> entries = device::readOnTheGoEntries(device::ByteView(bytes));
    if (!entries)
        return true;

    device::PlaylistEntries list;
    list.name = "On-The-Go" + suffix;
    // The indexes come from the device's file, so each is checked against the loaded songs: an
    // index that names no song is left out, never read. The song table may change while this
    // runs (a new load makes the read stale), so its size is asked for every entry.
    for (const int32_t index : *entries) {
        const int row = index + 1;
        if (index >= 0 && row <= Module1::aSongs.Ubound(1) && Module1::songIDcol <= Module1::aSongs.Ubound(2))
            list.songs.push_back(std::string(Module1::aSongs(row, Module1::songIDcol)));
        platform::Yield();
        if (isStale())
            throw StaleRead{};
    }
    maxNumEntries = std::max<int32_t>(maxNumEntries, static_cast<int32_t>(list.songs.size()));
    m_lists.push_back(std::move(list));
    ++cursor;
    return true;
}

void MainWindow::ReadPlayLists(const platform::FileRange& data)
{
    try {
        // The thread reads the playlist records from the open file as it goes and closes it when
        // it is done; the read of an older load, stale now, has its file closed here.
        Module1::playListStringData = {};
        ReadPlaylistsThread::startNewGeneration();
        platform::FolderItemRef folder;
        bool isPhone = false;
        if (Module1::iPodFound) {
            const platform::FolderItemRef volume = platform::Volume(Module1::aAvailableiPods(VolumePopup.ListIndex));
            if (!volume.isNil())
                folder = volume->Child("iPod_Control")->Child("iTunes");
        } else if (MobileDevice::connected) {
            folder = platform::TemporaryFolder();
            isPhone = true;
        }
        std::make_shared<ReadPlaylistsThread>(data, folder, isPhone)->Run();
    } catch (const platform::NilObjectException&) {
        if (!data.stream.isNil())
            data.stream->Close();
        platform::MsgBox("NilObject in Read Playlists");
    } catch (const platform::OutOfBoundsException&) {
        if (!data.stream.isNil())
            data.stream->Close();
        platform::MsgBox("OutOfBounds in Read PlayLists");
    }
}
