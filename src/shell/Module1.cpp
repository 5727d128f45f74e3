#include "shell/Module1.h"

#include "platform/core/Date.h"
#include "platform/files/FolderItem.h"
#include "platform/files/Shell.h"
#include "platform/plugins/MacAliasMBS.h"
#include "platform/ui/MsgBox.h"

#include <cctype>
#include <string_view>

namespace Module1 {

// Every global starts where the program expects it before start-up: False, 0, empty, nil, except
// the application's name.
std::string AppName = "Melodrift";
std::string downloadSite;
std::string webVersion;
std::string webAddress;
std::string webFeatures;
bool StillDownloading = false;
bool TCPconnected = false;

bool createLogFiles = false;

bool iPodFound = false;
int32_t currentiPod = 0;
platform::Array<int32_t> aAvailableiPods;
std::vector<platform::MountedVolume> searchedVolumes;
bool lookingForiPods = false;
bool listThreadActive = false;
int32_t timeToLoad = 0;

bool needToBuildList = false;
bool playlistWindowIsOpen = false;
bool artistChanged = false;
bool albumChanged = false;
bool playListChanged = false;
bool timeToSearch = false;
bool SearchThreadIsRunning = false;
bool KillSearchNow = false;
bool needToAddToLibrary = false;
bool FilterColHasChanged = false;
int32_t selectedSongs = 0;
double SelectedSongsSize = 0;
bool CancelList = false;

FolderItemRef QuicktimeSongToOpen;
FolderItemRef QuicktimeMovieToOpen;

platform::TextTable aSongs;
platform::Array<std::string> aArtist;
platform::Array<std::string> aAlbum;
platform::Table<std::string> aPlaylists;
int32_t numOfLists = 0;
platform::FileRange playListStringData;
platform::Array<bool> columnIsSizeable;

int32_t numCol = 0;
int32_t songCol = 0;
int32_t artCol = 0;
int32_t albCol = 0;
int32_t genCol = 0;
int32_t typeCol = 0;
int32_t fldCol = 0;
int32_t compCol = 0;
int32_t commCol = 0;
int32_t sizCol = 0;
int32_t timCol = 0;
int32_t brateCol = 0;
int32_t trackNumCol = 0;
int32_t yearCol = 0;
int32_t ratingsCol = 0;
int32_t songIDcol = 0;

bool copyOverOrig = false;
bool OnlyIfNewerModDate = false;
bool changeCharsForPC = false;
bool DisableFreeSpaceCheck = false;
int32_t CopyDestFolderType = 0;
int32_t RenameSongsWhenCopied = 0;
bool AutoCheckVersion = false;
bool IsComposerFiltered = false;
int32_t PlayListSide = 0;
bool DisableRowShading = false;
bool preserveRatings = false;
bool OverwriteTags = false;
bool EnableiPhoneSupport = false;
FolderItemRef QuicktimeLocation;

void releaseModuleState()
{
    downloadSite.clear();
    webVersion.clear();
    webAddress.clear();
    webFeatures.clear();
    aAvailableiPods = {};
    searchedVolumes = {};
    QuicktimeSongToOpen = nullptr;
    QuicktimeMovieToOpen = nullptr;
    aSongs = platform::TextTable();
    aArtist = {};
    aAlbum = {};
    aPlaylists = {};
    playListStringData = {};
    columnIsSizeable = {};
    QuicktimeLocation = nullptr;
}

namespace {

std::string replaceAll(const std::string& text, std::string_view what, std::string_view with)
{
    std::string result;
    result.reserve(text.size());
    size_t from = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, from)) {
        result.append(text, from, at - from);
        result.append(with);
        from = at + what.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}

std::string twoDigits(int value)
{
    std::string s = std::to_string(value);
    return s.size() < 2 ? "0" + s : s;
}

} // namespace

std::string ApplescriptDQuotes(const std::string& s)
{
    // Backslashes first: the ones added in front of the quotes must not be doubled again.
    return replaceAll(replaceAll(s, "\\", "\\\\"), "\"", "\\\"");
}

std::string CreateAliasRecord(const FolderItemRef& f)
{
    try {
        if (f.isNil() || !f->Exists())
            return "nil";
        platform::MacAliasMBS alias;
        std::string record;
        if (alias.Create(nullptr, f) == 0)
            record = alias.GetRecord();
        return record.empty() ? "nil" : record;
    } catch (const platform::NilObjectException&) {
        platform::MsgBox("NilObject in CreateAliasRecord");
    } catch (const platform::OutOfBoundsException&) {
        platform::MsgBox("OutOfBounds in CreateAliasRecord");
    }
    return "";
}

FolderItemRef ReadAliasRecord(const std::string& record)
{
    platform::MacAliasMBS alias;
    alias.SetRecord(record);
    FolderItemRef item = alias.Resolve(nullptr, 1);
    if (alias.needsUpdate())
        alias.Update(nullptr, item);
    if (!item.isNil() && item->Exists())
        return item;
    return nullptr;
}

bool pingReportsOneReply(const std::string& output)
{
    // BSD ping writes "1 packets received", Linux ping "1 received"; either way exactly one
    // echo reply came back. The count must stand on its own ("11 received" is not one).
    std::string text;
    text.reserve(output.size());
    // ASCII lower case: the C library's tolower follows the user's locale, and in a Turkish one
    // "RECEIVED" would keep its capital I.
    for (char c : output)
        text.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    for (std::string_view form : {std::string_view("1 packets received"), std::string_view("1 received")}) {
        for (size_t at = text.find(form); at != std::string::npos; at = text.find(form, at + 1)) {
            const bool standsAlone = at == 0 || !std::isdigit(static_cast<unsigned char>(text[at - 1]));
            if (standsAlone)
                return true;
        }
    }
    return false;
}

bool pingAnswers(const std::string& host)
{
    if (host.empty())
        return false;
    platform::Shell shell;
    shell.TimeOut = 2000;
    // One echo request, waiting at most two seconds. The host goes in as an argument of its own,
    // after "--", so no text of the setting can become an option or a command.
    shell.Execute("ping", {"-c", "1", "-W", "2", "--", host});
    const std::string output = shell.Result();
    shell.Close();
    return pingReportsOneReply(output);
}

std::string probeHost = MELODRIFT_PING_HOST;

bool IsInternetLive()
{
    // Without a host there is no network to ask.
    return pingAnswers(probeHost);
}

std::string DateTimeToString(const platform::Ref<platform::Date>& d)
{
    if (d.isNil())
        return "";
    return d->SQLDate() + "-" + twoDigits(d->Hour()) + twoDigits(d->Minute()) + twoDigits(d->Second());
}

void SetupWindowProps(platform::Window*)
{
}

FolderItemRef prefixFileName(const FolderItemRef& f)
{
    if (f.isNil())
        return nullptr;
    FolderItemRef candidate = f;
    if (!candidate->Exists())
        return candidate;
    // A volume's root has no folder to hold a numbered sibling: there is no free name to give.
    FolderItemRef parent = f->Parent();
    if (parent.isNil())
        return nullptr;
    const std::string name = f->Name();
    for (int n = 1; candidate->Exists(); ++n) {
        candidate = parent->Child(std::to_string(n) + "_" + name);
        if (candidate.isNil())
            return nullptr;
    }
    return candidate;
}

} // namespace Module1
