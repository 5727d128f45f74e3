#include "itunes/iTunesLibrary.h"

#include "copy/NewCopyThread.h"
#include "copy/SafeName.h"
#include "shell/Module1.h"

#include "platform/core/Date.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/FolderItem.h"
#include "platform/musiclibrary/MusicLibrary.h"
#include "platform/plugins/HTMLEntities.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <algorithm>
#include <cctype>

namespace SongModule {

FolderItemRef iTunesMusicFolder;

namespace {

const std::string kCR = "\r";

// The absolute path that a file URL names: the scheme and an empty or local host dropped, the
// percent-escapes decoded to bytes. Empty for anything else.
std::string pathOfFileUrl(const std::string& url)
{
    std::string rest;
    if (platform::StrComp(platform::Left(url, 7), "file://", platform::kStrCompText) != 0)
        return std::string();
    rest = url.substr(7);
    if (platform::StrComp(platform::Left(rest, 9), "localhost", platform::kStrCompText) == 0)
        rest = rest.substr(9);
    if (rest.empty() || rest[0] != '/')
        return std::string();
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
            path += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

// 1-based byte position of `key` in `text` at or after byte `from` (0-based), ASCII letters
// compared without case; 0 when absent.
size_t findIgnoringAsciiCase(const std::string& text, const std::string& key, size_t from)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (from >= text.size())
        return 0;
    auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), key.begin(), key.end(),
                          [&](char a, char b) { return lower(a) == lower(b); });
    return it == text.end() ? 0 : static_cast<size_t>(it - text.begin()) + 1;
}

// Where a search for `key` goes on once `searched` bytes were searched without finding it: a
// match may begin in the last key-length-less-one of them.
size_t resumeAt(size_t searched, const std::string& key)
{
    return searched < key.size() ? 0 : searched - key.size() + 1;
}

bool findXml()
{
    // The library keeps its file where it is looked for once it has started; start it, as the
    // library application would be running on a system that has one.
    musiclibrary::MusicLibrary::shared();
    // A location not known, or one that is gone (a question cancelled earlier leaves none), falls
    // back to the library's default place: on a new user's first add the library has only just
    // made its file there.
    if (iTunesXMLLocation.isNil() || !iTunesXMLLocation->Exists()) {
        if (auto music = platform::SpecialFolder::Music(); !music.isNil()) {
            if (auto folder = music->Child("iTunes"); !folder.isNil()) {
                if (auto file = folder->Child("iTunes Music Library.xml"); !file.isNil() && file->Exists())
                    iTunesXMLLocation = file;
            }
        }
    }
    if (iTunesXMLLocation.isNil() || !iTunesXMLLocation->Exists()) {
        platform::MsgBox("The iTunes Music Library.XML file was not found." + kCR + kCR +
                         "Please select iTunes Music Library.XML file in the following dialog.");
        platform::OpenDialog dialog;
        if (auto music = platform::SpecialFolder::Music(); !music.isNil())
            dialog.InitialDirectory = music;
        dialog.Title = "Where is iTunes Music Library.XML?";
        dialog.Filter = "any";
        iTunesXMLLocation = dialog.ShowModal();
    }
    if (iTunesXMLLocation.isNil() || !iTunesXMLLocation->Exists())
        return false;
    if (!platform::textEquals(iTunesXMLLocation->Name, "iTunes Music Library.XML")) {
        platform::MsgBox("Error" + kCR + kCR + "The file '" + std::string(iTunesXMLLocation->Name) +
                         "' does not appear to be a valid version of the iTunes Music Library.XML file.");
        iTunesXMLLocation = nullptr;
        return false;
    }
    return true;
}

// The music folder that the library file records, or nil.
FolderItemRef musicFolderOfLibraryFile()
{
    platform::Ref<platform::BinaryStream> stream = iTunesXMLLocation->OpenAsBinaryFile(false);
    if (stream.isNil())
        throw platform::NilObjectException("library file cannot be read");
    // The entry stands near the file's start; the first match in what is read is the first in
    // the file, so the file is read only until the entry's value is complete.
    // Each search takes up where the last one ended, so a file without the entry is read once
    // through rather than searched again from its start after every piece.
    static const std::string kKey = "<key>Music Folder</key>";
    static const std::string kOpen = "<string>";
    static const std::string kClose = "</string>";
    std::string text;
    size_t start = 0;
    size_t open = 0;
    size_t close = 0;
    size_t keyFrom = 0, openFrom = 0, closeFrom = 0; // 0-based: where each search goes on
    const int64_t length = stream->Length();
    while (static_cast<int64_t>(text.size()) < length) {
        const std::string piece = stream->Read(std::min<int64_t>(length - static_cast<int64_t>(text.size()), 1 << 16));
        if (piece.empty())
            break;
        text += piece;
        if (start == 0) {
            start = findIgnoringAsciiCase(text, kKey, keyFrom);
            if (start == 0)
                keyFrom = resumeAt(text.size(), kKey);
            else
                openFrom = start - 1 + kKey.size();
        }
        if (start > 0 && open == 0) {
            const size_t at = text.find(kOpen, openFrom);
            if (at == std::string::npos) {
                openFrom = std::max(openFrom, resumeAt(text.size(), kOpen));
            } else {
                open = at + 1;
                closeFrom = at + kOpen.size();
            }
        }
        if (open > 0 && close == 0) {
            const size_t at = text.find(kClose, closeFrom);
            if (at == std::string::npos)
                closeFrom = std::max(closeFrom, resumeAt(text.size(), kClose));
            else
                close = at + 1;
        }
        if (close > 0)
            break;
    }
    stream->Close();
    if (start == 0 || open == 0 || close == 0)
        return nullptr;
    // The value is XML text: an "&" in a folder name may stand there as an entity, which goes
    // before the URL's own escapes are decoded.
    const std::string value = platform::DecodingFromHTMLMBS(text.substr(open + 7, close - open - 8));
    const std::string path = pathOfFileUrl(value);
    return path.empty() ? nullptr : platform::FolderItem::fromPath(path);
}

} // namespace

bool findiTunesXML()
{
    try {
        return findXml();
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObjectException in findiTunesXML");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBoundsException in findiTunesXML");
    }
    return false;
}

bool findiTunesMusicFolder()
{
    try {
        if (findiTunesXML()) {
            FolderItemRef folder = musicFolderOfLibraryFile();
            if (!folder.isNil() && folder->Exists() && folder->Directory()) {
                iTunesMusicFolder = folder;
                return true;
            }
        }
        platform::MsgBox("The iTunes Music folder was not found." + kCR + kCR +
                         "Please select iTunes Music folder in the following dialog.");
        platform::SelectFolderDialog dialog;
        if (auto music = platform::SpecialFolder::Music(); !music.isNil()) {
            if (auto itunes = music->Child("iTunes"); !itunes.isNil() && itunes->Exists())
                dialog.InitialDirectory = itunes;
        }
        dialog.Title = "Select the iTunes Music Folder";
        iTunesMusicFolder = dialog.ShowModal();
        if (!iTunesMusicFolder.isNil() && iTunesMusicFolder->Exists())
            return true;
        iTunesMusicFolder = nullptr;
        return false;
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObjectException in findiTunesMusicFolder");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBoundsException in findiTunesMusicFolder");
    }
    return false;
}

} // namespace SongModule

namespace itunes {

platform::FolderItemRef rootFolder()
{
    const platform::FolderItemRef& music = SongModule::iTunesMusicFolder;
    if (music.isNil() || !music->Exists())
        return nullptr;
    platform::FolderItemRef root = music->Child("_Melodrift Music");
    if (!root.isNil() && !root->Exists())
        root->CreateAsFolder();
    return root;
}

platform::FolderItemRef datedFolder(const platform::FolderItemRef& root)
{
    if (root.isNil())
        return nullptr;
    platform::FolderItemRef dated = root->Child("Added_" + platform::Date().SQLDate());
    // A dated folder that is there has its root too: one look-up per song is enough.
    if (dated.isNil() || dated->Directory())
        return dated;
    if (!root->Exists())
        root->CreateAsFolder();
    dated->CreateAsFolder();
    return dated;
}

platform::FolderItemRef freeChildForDeviceName(const platform::FolderItemRef& folder, const std::string& name)
{
    if (folder.isNil())
        return nullptr;
    return Module1::prefixFileName(folder->Child(copy::safeComponent(name)));
}

platform::FolderItemRef fileOnVolume(const platform::FolderItemRef& volumeRoot, const std::string& location)
{
    platform::FolderItemRef item = volumeRoot;
    size_t from = location.find(':');
    while (from != std::string::npos && !item.isNil()) {
        const size_t next = location.find(':', from + 1);
        item = item->Child(location.substr(from + 1, next == std::string::npos ? std::string::npos : next - from - 1));
        from = next;
    }
    return item;
}

namespace {
LibraryJob g_job = LibraryJob::None;
}

LibraryJob runningLibraryJob()
{
    if (g_job != LibraryJob::None)
        return g_job;
    if (NewCopyThread::isRunActive())
        return LibraryJob::Add;
    return LibraryJob::None;
}

bool libraryJobBusy()
{
    return runningLibraryJob() != LibraryJob::None || Module1::listThreadActive;
}

LibraryJobScope::LibraryJobScope(LibraryJob job) : m_previous(g_job)
{
    g_job = job;
}

LibraryJobScope::~LibraryJobScope()
{
    g_job = m_previous;
}

} // namespace itunes

NewCopyThread::FolderItemRef NewCopyThread::CreateiTunesFolders(const FolderItemRef& folder, int32_t)
{
    return itunes::datedFolder(folder);
}
