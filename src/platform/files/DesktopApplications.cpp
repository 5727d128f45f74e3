/*
 * Finds which installed application the desktop opens a MIME type with, as a desktop entry id, or
 * an empty string for none. desktopApplicationFor tries its sources in turn: a lookup set by
 * tests, the xdg-mime tool, and then the association files under the XDG config and data folders.
 * The file route accepts an id only when its entry exists on disk. Nothing is cached, so every
 * question is asked afresh. The movie player functions build on the same lookup and on the
 * Applications folder.
 */
#include "platform/files/DesktopApplications.h"

#include "platform/core/Text.h"
#include "platform/files/FilesInternal.h"
#include "platform/files/FolderItem.h"
#include "platform/files/SpecialFolder.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <vector>

namespace platform {

namespace {

std::function<std::string(const std::string&)>& testLookup()
{
    // Made at first use and shared by the setter and desktopApplicationFor. While it is empty the
    // real lookup runs.
    static std::function<std::string(const std::string&)> lookup;
    return lookup;
}

// How long xdg-mime may take to answer.
constexpr int kXdgMimeTimeoutMs = 3000;

std::string environment(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, as the XDG base directory rules want.
    return value && *value ? std::string(value) : fallback;
}

std::vector<std::string> splitList(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        // Empty parts are dropped, so the usual closing separator adds nothing:
        // "a.desktop;b.desktop;" gives two parts.
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string home() { return environment("HOME", ""); }

std::vector<std::string> dataFolders()
{
    std::vector<std::string> folders;
    // Without HOME the user's folder is left out, as "/.local/share" at the root would be the
    // wrong place. It comes before the system folders because callers take the first match.
    const std::string dataHome = environment("XDG_DATA_HOME", home().empty() ? "" : home() + "/.local/share");
    if (!dataHome.empty())
        folders.push_back(dataHome);
    for (const std::string& folder : splitList(environment("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':'))
        folders.push_back(folder);
    return folders;
}

std::vector<std::string> configFolders()
{
    std::vector<std::string> folders;
    const std::string configHome = environment("XDG_CONFIG_HOME", home().empty() ? "" : home() + "/.config");
    if (!configHome.empty())
        folders.push_back(configHome);
    for (const std::string& folder : splitList(environment("XDG_CONFIG_DIRS", "/etc/xdg"), ':'))
        folders.push_back(folder);
    return folders;
}

bool isRegularFile(const std::string& path)
{
    struct stat st;
    // stat follows links, so a link to a regular file counts and a folder with the right name does
    // not.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A desktop entry id names a file in an applications folder; "-" in the id may stand for a
// subfolder ("kde-foo.desktop" for kde/foo.desktop).
bool desktopEntryExists(const std::string& id)
{
    // ".desktop" is 8 bytes, so the id needs at least one byte before it.
    if (id.size() <= 8 || id.compare(id.size() - 8, 8, ".desktop") != 0 || id.find('/') != std::string::npos)
        return false;
    for (const std::string& folder : dataFolders()) {
        if (isRegularFile(folder + "/applications/" + id))
            return true;
        // All dashes turn at once: "a-b-c.desktop" is looked for under that name and as
        // a/b/c.desktop.
        std::string nested = id;
        for (char& c : nested)
            if (c == '-')
                c = '/';
        if (nested != id && isRegularFile(folder + "/applications/" + nested))
            return true;
    }
    return false;
}

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The entries that `file`'s `section` lists for `mimeType`, in order.
std::vector<std::string> listedEntries(const std::string& file, const std::string& section, const std::string& mimeType)
{
    // A file that cannot be opened yields no lines, so callers pass paths without checking that
    // they exist.
    std::ifstream in(file);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        // Also takes off the carriage return that getline leaves when lines end in CR LF.
        line = trimmed(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            inSection = line == "[" + section + "]";
            continue;
        }
        if (!inSection)
            continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos || trimmed(line.substr(0, equals)) != mimeType)
            continue;
        // The first line for the type decides; a later one in the same file is not read. The type
        // must match exactly, letter case included.
        return splitList(trimmed(line.substr(equals + 1)), ';');
    }
    return {};
}

std::string firstExisting(const std::vector<std::string>& ids)
{
    // Association files can name applications that are no longer installed, so entries are passed
    // over until one exists.
    for (const std::string& id : ids)
        if (desktopEntryExists(trimmed(id)))
            return trimmed(id);
    return {};
}

std::string fromAssociationLists(const std::string& mimeType)
{
    std::vector<std::string> lists;
    for (const std::string& folder : configFolders())
        lists.push_back(folder + "/mimeapps.list");
    for (const std::string& folder : dataFolders())
        lists.push_back(folder + "/applications/mimeapps.list");
    // The section is the outer loop: a default in the last file beats an added association in the
    // first. Within a section the user's files come before the system's, and config folders before
    // data folders.
    for (const char* section : {"Default Applications", "Added Associations"})
        for (const std::string& list : lists)
            if (std::string id = firstExisting(listedEntries(list, section, mimeType)); !id.empty())
                return id;
    // Reached only when no mimeapps.list names an installed application for the type.
    for (const std::string& folder : dataFolders())
        if (std::string id = firstExisting(listedEntries(folder + "/applications/mimeinfo.cache", "MIME Cache", mimeType));
            !id.empty())
            return id;
    return {};
}

// Puts xdg-mime's answer (empty: no application) in `answer`; false when xdg-mime is not installed
// or gave no answer, so that the lists are read instead.
bool fromXdgMime(const std::string& mimeType, std::string& answer)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty())
        return false;
    QProcess process;
    // Keeps messages on standard error out of the answer, which is read from standard output.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, {QStringLiteral("query"), QStringLiteral("default"), QString::fromStdString(mimeType)});
    // Also false when the program could not be started; the lists are then read.
    if (!process.waitForFinished(kXdgMimeTimeoutMs)) {
        process.kill();
        // Gives the killed process up to half a second to end before `process` is destroyed.
        process.waitForFinished(500);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    const std::string id = trimmed(process.readAllStandardOutput().toStdString());
    // An id is a single line, so several lines count as "no application". That is still an answer,
    // and the lists are not read after it.
    answer = id.find('\n') == std::string::npos ? id : std::string();
    return true;
}

} // namespace

std::string desktopApplicationFor(const std::string& mimeType)
{
    // These characters have a meaning in the association files ('=' ends a key, ';' parts the
    // entries, brackets mark a section), so a type holding one could not be matched there.
    if (mimeType.empty() || mimeType.find_first_of("\n=[];") != std::string::npos)
        return {};
    // The test's answer is final, an empty one included, and desktopHasVideoPlayer sees it too.
    if (testLookup())
        return testLookup()(mimeType);
    std::string answer;
    if (fromXdgMime(mimeType, answer))
        return answer;
    return fromAssociationLists(mimeType);
}

bool desktopHasVideoPlayer()
{
    // Stops at the first type with an application. Until then each type may run xdg-mime once, and
    // the calling thread waits for it.
    for (const char* type : {"video/mp4", "video/x-m4v", "video/quicktime"})
        if (!desktopApplicationFor(type).empty())
            return true;
    return false;
}

bool isMoviePlayerStandIn(const std::string& path)
{
    // Without a '/' rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    const std::string name = path.substr(path.rfind('/') + 1);
    // The byte length must agree as well, whatever textEquals takes as equal.
    if (name.size() != std::char_traits<char>::length(kMoviePlayerName) || !textEquals(name, kMoviePlayerName))
        return false;
    const FolderItemRef applications = SpecialFolder::Applications();
    // The name alone is not enough: the item must lie directly in the Applications folder. Where
    // there is no such folder the answer is false.
    return !applications.isNil() && files::parentPath(path) == applications->POSIXPath();
}

void setDesktopApplicationLookupForTesting(std::function<std::string(const std::string&)> lookup)
{
    // Passing an empty function brings the real lookup back.
    testLookup() = std::move(lookup);
}

} // namespace platform
