/*
 * Holds tracks and playlists in memory and mirrors them to a property-list XML file. The first
 * call of shared() builds the one library and loads the file; edits go through changed(), which
 * marks the library dirty and writes it at once or, within a second of the last write, by timer.
 * Tracks sit in one sequence, and the id and path maps hold positions in it, while the name index
 * holds ids, so every change to the sequence must keep all three in step. A file that cannot be
 * read whole sets m_damaged, which blocks saving until readAgainIfChanged() reads it successfully.
 */
#include "platform/musiclibrary/MusicLibrary.h"
#include "platform/musiclibrary/TagReadStream.h"

#include "platform/core/Date.h"
#include "platform/files/SpecialFolder.h"
#include "platform/files/FolderItem.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Ticks.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <QTimeZone>
#include <QUrl>
#include <QTimer>
#include <QXmlStreamReader>

#include <taglib/fileref.h>
#include <taglib/mp4file.h>
#include <taglib/mp4properties.h>
#include <taglib/tag.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace musiclibrary {

namespace {

std::unique_ptr<MusicLibrary>& sharedSlot()
{
    static std::unique_ptr<MusicLibrary> library;
    return library;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

std::string foldCase(const std::string& s) { return q(s).toCaseFolded().toStdString(); }

// Only the space character counts as a blank here; tabs and line breaks stay.
std::string trimBlanks(const std::string& s)
{
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Kind texts as the application writes them, by the file's type.
std::string kindOf(const std::string& path, TagLib::File* file)
{
    const std::string ext = QFileInfo(q(path)).suffix().toLower().toStdString();
    if (ext == "mp3")
        return "MPEG audio file";
    if (ext == "wav")
        return "WAV audio file";
    if (ext == "aif" || ext == "aiff")
        return "AIFF audio file";
    if (ext == "m4a" || ext == "mp4" || ext == "m4b" || ext == "aac") {
        // The cast yields null for a null file as well as for another file type, so an unreadable
        // file with one of these suffixes is called AAC.
        if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
            if (mp4->audioProperties() && mp4->audioProperties()->codec() == TagLib::MP4::Properties::ALAC)
                return "Apple Lossless audio file";
        }
        return "AAC audio file";
    }
    // The suffix was lowered above, so "Song.FLAC" gives "flac file", and a name without a suffix
    // gives "File".
    return ext.empty() ? std::string("File") : ext + " file";
}

// XML text: the five special characters as character references, and no control character
// that XML 1.0 cannot carry.
std::string xmlText(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    // The bytes are taken as unsigned so that those of multi-byte UTF-8 characters, 0x80 and up,
    // do not compare as less than 0x20 and turn into spaces.
    for (unsigned char c : s) {
        switch (c) {
        case '&': out += "&#38;"; break;
        case '<': out += "&#60;"; break;
        case '>': out += "&#62;"; break;
        case '"': out += "&#34;"; break;
        case '\'': out += "&#39;"; break;
        default:
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                out += ' ';
            else
                out += static_cast<char>(c);
        }
    }
    return out;
}

// A file URL for a path: every byte outside the unreserved set and "/" percent-encoded, so no
// XML entity ever stands in a URL.
std::string fileUrl(const std::string& path, bool folder)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://localhost";
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            // The encoding works on bytes, not characters: a space becomes "%20", and "é", two
            // bytes in UTF-8, becomes "%C3%A9".
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (folder && (out.empty() || out.back() != '/'))
        out += '/';
    return out;
}

std::string pathFromUrl(const std::string& url)
{
    std::string rest;
    if (url.rfind("file://localhost/", 0) == 0)
        rest = url.substr(16);
    else if (url.rfind("file:///", 0) == 0)
        rest = url.substr(7);
    else
        return std::string();
    return QUrl::fromPercentEncoding(QByteArray::fromStdString(rest)).toStdString();
}

// Dates in the file are UTC, as the application writes them; in memory they are local seconds
// since 1904, as the program's dates are.
std::string isoDate(double localSeconds1904)
{
    const platform::Date d = platform::Date::fromTotalSeconds(localSeconds1904);
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(d.unixTime(), QTimeZone::utc());
    // The property-list form, which every reader of this file wants: "Z", never "+00:00".
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")).toStdString();
}

// Both "Z" and a numeric offset are read, so files written before are read too.
std::optional<double> dateFromIso(const QString& text)
{
    const QDateTime utc = QDateTime::fromString(text, Qt::ISODate);
    if (!utc.isValid())
        return std::nullopt;
    return platform::Date::fromUnixTime(static_cast<std::time_t>(utc.toSecsSinceEpoch())).TotalSeconds();
}

std::string home()
{
    const char* h = std::getenv("HOME");
    return h ? std::string(h) : std::string("/tmp");
}

} // namespace

MusicLibrary& MusicLibrary::shared()
{
    auto& slot = sharedSlot();
    if (!slot) {
        slot.reset(new MusicLibrary());
        slot->load();
        // Saved and let go while the toolkit is still there, not among the statics at exit
        // (in a test program, not after its private home folder has been removed).
        platform::atApplicationEnd([] { MusicLibrary::forget(); });
    }
    return *slot;
}

// Destroying the library runs its destructor, which writes pending changes. References and track
// pointers obtained earlier are dead afterwards, and the next shared() reads the file again.
void MusicLibrary::forget()
{
    sharedSlot().reset();
}

MusicLibrary::MusicLibrary()
{
    std::string music;
    if (auto folder = platform::SpecialFolder::Music(); !folder.isNil())
        music = folder->POSIXPath();
    else
        music = home() + "/Music";
    const std::string itunes = music + "/iTunes";
    m_filePath = itunes + "/iTunes Music Library.xml";
    m_musicFolder = itunes + "/iTunes Music";
    QDir().mkpath(q(m_musicFolder));
}

// The map gives a position in m_tracks, not a pointer. Do not hold the result across
// removeTrack(), which shifts the tracks behind the removed one.
const Track* MusicLibrary::track(int64_t id) const
{
    auto it = m_trackById.find(id);
    return it == m_trackById.end() ? nullptr : &m_tracks[it->second];
}

Track* MusicLibrary::mutableTrack(int64_t id)
{
    auto it = m_trackById.find(id);
    return it == m_trackById.end() ? nullptr : &m_tracks[it->second];
}

// Case is ignored but blanks count, unlike in the track index: "Mix" finds "mix" but not "Mix ".
// With several playlists of one name, the first is returned.
Playlist* MusicLibrary::userPlaylist(const std::string& name)
{
    const std::string key = foldCase(name);
    for (Playlist& p : m_playlists)
        if (foldCase(p.name) == key)
            return &p;
    return nullptr;
}

// An existing playlist of the same name is no obstacle; a second one is added. Playlist ids come
// from the same counter as track ids, so a new id is shared with neither.
Playlist& MusicLibrary::makeUserPlaylist(const std::string& name)
{
    m_playlists.push_back(Playlist{m_nextId++, name, {}});
    changed();
    return m_playlists.back();
}

bool MusicLibrary::deleteUserPlaylist(const std::string& name)
{
    const std::string key = foldCase(name);
    for (auto it = m_playlists.begin(); it != m_playlists.end(); ++it) {
        if (foldCase(it->name) == key) {
            m_playlists.erase(it);
            changed();
            return true;
        }
    }
    return false;
}

// The id is neither looked up nor compared with those already listed, so a track can stand in a
// playlist more than once. An id without a track is saved too, but readPlaylists() drops it at the
// next load.
void MusicLibrary::addToPlaylist(Playlist& playlist, int64_t trackId)
{
    playlist.trackIds.push_back(trackId);
    changed();
}

// Names that differ only in case or outer spaces share a key: "  Hey Jude " and "hey jude" both
// become "hey jude". tracksNamed() narrows the match afterwards.
std::string MusicLibrary::indexKey(const std::string& name)
{
    return foldCase(trimBlanks(name));
}

// The id goes to the end of its list. For a newly added file this keeps the list ascending, since
// its id is higher than those given out before.
void MusicLibrary::index(const Track& track)
{
    m_byName[indexKey(track.name)].push_back(track.id);
}

void MusicLibrary::unindex(int64_t id, const std::string& name)
{
    auto it = m_byName.find(indexKey(name));
    if (it == m_byName.end())
        return;
    std::erase(it->second, id);
    if (it->second.empty())
        m_byName.erase(it);
}

// Call this after the track already carries its new name, passing the old one, because the old
// name is needed to find the entry to remove. A change from "Song" to "song " leaves the key the
// same and needs no work. Only the index is updated; changed() is not called.
void MusicLibrary::renamed(int64_t id, const std::string& oldName)
{
    const Track* t = track(id);
    if (!t || indexKey(oldName) == indexKey(t->name))
        return;
    unindex(id, oldName);
    // Library order is id order, so the id goes where it belongs among the others.
    auto& ids = m_byName[indexKey(t->name)];
    // For ids 1001 and 1005, id 1003 is put between them. Appending it would make tracksNamed()
    // return the tracks out of order.
    ids.insert(std::upper_bound(ids.begin(), ids.end(), id), id);
}

std::vector<const Track*> MusicLibrary::tracksNamed(const std::string& title) const
{
    std::vector<const Track*> found;
    auto it = m_byName.find(indexKey(title));
    if (it == m_byName.end())
        return found;
    const std::string wanted = foldCase(title);
    for (int64_t id : it->second) {
        const Track* t = track(id);
        // The stored name may have extra outer spaces, but the wanted title may not: "Song" finds
        // " Song ", while "Song " finds only names that end in that same space, because a trimmed
        // name cannot match it.
        if (t && (foldCase(t->name) == wanted || foldCase(trimBlanks(t->name)) == wanted))
            found.push_back(t);
    }
    return found;
}

Track* MusicLibrary::addFile(const std::string& path)
{
    // Only a regular file is opened (opening a device node can do things), without waiting (a
    // FIFO swapped in meanwhile must not stall the library), and what was opened is checked
    // again, so the file read is the file checked.
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // Closes the descriptor on every way out. It is declared before the tag stream, and locals are
    // destroyed in reverse order, so the stream and the file reader are gone before the descriptor
    // closes.
    struct CloseFd {
        int fd;
        ~CloseFd() { ::close(fd); }
    } closeFd{fd};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    // Adding a known path again returns the existing track as it is: its tags are not read anew
    // and nothing is marked as changed. Paths are compared as text, so two spellings of one file
    // make two tracks.
    if (auto it = m_trackByPath.find(path); it != m_trackByPath.end())
        return &m_tracks[it->second];

    Track t;
    t.id = m_nextId++;
    t.path = path;
    t.sizeBytes = st.st_size;
    t.dateAdded = platform::Date().TotalSeconds();
    TagReadStream stream(fd, static_cast<long>(st.st_size), path);
    TagLib::FileRef file(&stream, /*readAudioProperties=*/true, TagLib::AudioProperties::Accurate);
    // A file whose tags cannot be read is still added. Its text fields stay empty, and the name is
    // filled in from the file name further down.
    if (!file.isNull() && file.tag()) {
        t.name = file.tag()->title().to8Bit(true);
        t.artist = file.tag()->artist().to8Bit(true);
        t.album = file.tag()->album().to8Bit(true);
        t.trackNumber = static_cast<int32_t>(file.tag()->track());
    }
    if (!file.isNull() && file.audioProperties()) {
        t.totalTimeMs = file.audioProperties()->lengthInMilliseconds();
        t.bitRate = file.audioProperties()->bitrate();
    }
    t.kind = kindOf(path, file.isNull() ? nullptr : file.file());
    // Only the last suffix is removed: "Live.2004.mp3" becomes "Live.2004".
    if (t.name.empty())
        t.name = QFileInfo(q(path)).completeBaseName().toStdString();

    // The size before the append is the position the new track will get, so both maps must be
    // filled before push_back.
    m_trackById[t.id] = m_tracks.size();
    m_trackByPath[t.path] = m_tracks.size();
    m_tracks.push_back(std::move(t));
    index(m_tracks.back());
    changed();
    return &m_tracks.back();
}

bool MusicLibrary::removeTrack(int64_t id)
{
    auto it = m_trackById.find(id);
    if (it == m_trackById.end())
        return false;
    // Each track behind the removed one moves down a place: taking out position 2 of five turns
    // positions 3 and 4 into 2 and 3. The maps would then point at the wrong tracks, so they are
    // cleared and rebuilt below.
    m_tracks.erase(m_tracks.begin() + static_cast<std::ptrdiff_t>(it->second));
    // All occurrences go, as a playlist may list the same track several times.
    for (Playlist& p : m_playlists)
        std::erase(p.trackIds, id);
    m_trackById.clear();
    m_trackByPath.clear();
    m_byName.clear();
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        m_trackById[m_tracks[i].id] = i;
        m_trackByPath[m_tracks[i].path] = i;
        index(m_tracks[i]);
    }
    changed();
    return true;
}

void MusicLibrary::changed()
{
    m_dirty = true;
    flushSoon();
}

void MusicLibrary::flushSoon()
{
    if (!m_dirty)
        return;
    // Times are in microseconds, so 1e6 is one second. Before the first successful save there is
    // no earlier write to keep away from, and each change is written at once.
    const double sinceSave = platform::Microseconds() - m_lastSaveAt;
    if (m_saveCount == 0 || sinceSave >= 1e6) {
        flush();
        return;
    }
    // Within a second of the last write: the next one waits for the second to pass. The timer
    // belongs to the library, so it goes with it.
    if (!m_saveTimer) {
        m_saveTimer = std::make_unique<QTimer>();
        m_saveTimer->setSingleShot(true);
        QObject::connect(m_saveTimer.get(), &QTimer::timeout, [this] { flush(); });
    }
    // A running timer is left alone; restarting it at each change would let a steady stream of
    // edits put off the save without end. If 400,000 microseconds have passed, the wait is 600 + 1
    // = 601 ms, the extra one making up for the fraction lost in the cast.
    if (!m_saveTimer->isActive())
        m_saveTimer->start(static_cast<int>((1e6 - sinceSave) / 1000) + 1);
}

MusicLibrary::~MusicLibrary()
{
    flush();
}

// A pending timer is stopped because this write covers what it was waiting for. The dirty mark is
// cleared only when save() succeeds, so after a failure the next change or the destructor tries
// again.
void MusicLibrary::flush()
{
    if (m_saveTimer)
        m_saveTimer->stop();
    if (m_dirty && save())
        m_dirty = false;
}

bool MusicLibrary::save()
{
    // A file that did not read whole holds more than the library does: it is never replaced.
    if (m_damaged)
        return false;
    std::string out;
    // The reservation is only an estimate that spares reallocations; the text may grow past it.
    out.reserve(512 + m_tracks.size() * 900);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
           "\t<key>Major Version</key><integer>1</integer>\n"
           "\t<key>Minor Version</key><integer>1</integer>\n"
           "\t<key>Application Version</key><string>7.7.1</string>\n"
           "\t<key>Music Folder</key><string>";
    out += fileUrl(m_musicFolder, /*folder=*/true);
    out += "</string>\n\t<key>Library Persistent ID</key><string>4D656C6F64726966</string>\n"
           "\t<key>Tracks</key>\n\t<dict>\n";
    // The key helper writes no line break, because the value follows on the same line.
    auto key = [&](const char* k) { out += "\t\t\t<key>"; out += k; out += "</key>"; };
    auto integer = [&](const char* k, int64_t v) {
        key(k);
        out += "<integer>" + std::to_string(v) + "</integer>\n";
    };
    auto string = [&](const char* k, const std::string& v) {
        key(k);
        out += "<string>" + xmlText(v) + "</string>\n";
    };
    for (const Track& t : m_tracks) {
        out += "\t\t<key>" + std::to_string(t.id) + "</key>\n\t\t<dict>\n";
        integer("Track ID", t.id);
        string("Name", t.name);
        // Empty texts and zero values are left out where fillTrack() restores the same value from
        // a missing key, so leaving them out loses nothing.
        if (!t.artist.empty())
            string("Artist", t.artist);
        if (!t.album.empty())
            string("Album", t.album);
        string("Kind", t.kind);
        integer("Size", t.sizeBytes);
        integer("Total Time", t.totalTimeMs);
        if (t.trackNumber != 0)
            integer("Track Number", t.trackNumber);
        integer("Bit Rate", t.bitRate);
        key("Date Added");
        out += "<date>" + isoDate(t.dateAdded) + "</date>\n";
        if (t.playCount != 0)
            integer("Play Count", t.playCount);
        // A track without a play date gets no key at all, and reading turns the missing key back
        // into an empty optional.
        if (t.playDate) {
            key("Play Date UTC");
            out += "<date>" + isoDate(*t.playDate) + "</date>\n";
        }
        if (t.rating != 0)
            integer("Rating", t.rating);
        string("Location", fileUrl(t.path, /*folder=*/false));
        out += "\t\t</dict>\n";
    }
    out += "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n";
    for (const Playlist& p : m_playlists) {
        out += "\t\t<dict>\n";
        string("Name", p.name);
        integer("Playlist ID", p.id);
        out += "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
        for (int64_t id : p.trackIds)
            out += "\t\t\t\t<dict><key>Track ID</key><integer>" + std::to_string(id) + "</integer></dict>\n";
        out += "\t\t\t</array>\n\t\t</dict>\n";
    }
    out += "\t</array>\n</dict>\n</plist>\n";

    QDir().mkpath(QFileInfo(q(m_filePath)).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed or short
    // write leaves the previous library file intact.
    QSaveFile file(q(m_filePath));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(out.data(), static_cast<qint64>(out.size())) != static_cast<qint64>(out.size())) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    // The time and the count move only after a successful commit, so a failed save does not delay
    // the next attempt in flushSoon().
    m_lastSaveAt = platform::Microseconds();
    ++m_saveCount;
    return true;
}

// Returns whether the library can be used. While a damaged file keeps the size and modification
// time recorded by load(), it is not parsed again; once either differs, it is.
bool MusicLibrary::readAgainIfChanged()
{
    if (!m_damaged)
        return true;
    const QFileInfo info(q(m_filePath));
    if (info.size() == m_damagedSize && info.lastModified().toMSecsSinceEpoch() == m_damagedChanged)
        return false;
    m_damaged = false;
    // The failed read may have raised the counter through ids it met before stopping, so it goes
    // back to its starting value before the file is read again.
    m_nextId = 1000;
    load();
    return !m_damaged;
}

namespace {

using Dict = std::map<QString, QString>;

// The track ids of a playlist's items array: one dictionary per item.
void readTrackIds(QXmlStreamReader& xml, std::vector<int64_t>& items)
{
    while (xml.readNextStartElement()) {
        if (xml.name() != u"dict") {
            xml.skipCurrentElement();
            continue;
        }
        // The key is fresh for each item, so one left over from the previous dictionary cannot be
        // paired with a value in this one.
        QString k;
        while (xml.readNextStartElement()) {
            // Text that is not a number becomes id 0. readTracks() accepts no such id, so
            // readPlaylists() filters it out.
            if (xml.name() == u"key")
                k = xml.readElementText();
            else if (k == u"Track ID")
                items.push_back(xml.readElementText().toLongLong());
            else
                xml.skipCurrentElement();
        }
    }
}

// One dictionary's keys and their values as text; with `items`, the track ids of an array in it.
// Any other dictionary or array inside is passed over.
void readDict(QXmlStreamReader& xml, Dict& into, std::vector<int64_t>* items)
{
    QString currentKey;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"key") {
            currentKey = xml.readElementText();
        } else if (xml.name() == u"array" && items) {
            readTrackIds(xml, *items);
        } else if (xml.name() == u"true" || xml.name() == u"false") {
            // A boolean's value is its element name, not its text, so the name is stored before
            // the empty element is passed over.
            into[currentKey] = xml.name().toString();
            xml.skipCurrentElement();
        } else if (xml.name() == u"dict" || xml.name() == u"array") {
            // Skipping the whole element keeps the keys of a nested dictionary from overwriting
            // those of the outer one.
            xml.skipCurrentElement();
        } else {
            // Used for strings, integers and dates alike. A child element where text is expected
            // puts the reader into an error state, which ends the loops and makes load() treat the
            // file as damaged.
            into[currentKey] = xml.readElementText();
        }
    }
}

// Everything of a track's dictionary but its id.
void fillTrack(Track& t, Dict& d)
{
    // Looking up a missing key inserts an empty text, which converts to an empty string or to 0,
    // so absent fields need no case of their own.
    t.name = d[QStringLiteral("Name")].toStdString();
    t.artist = d[QStringLiteral("Artist")].toStdString();
    t.album = d[QStringLiteral("Album")].toStdString();
    t.kind = d[QStringLiteral("Kind")].toStdString();
    t.sizeBytes = d[QStringLiteral("Size")].toLongLong();
    t.totalTimeMs = d[QStringLiteral("Total Time")].toLongLong();
    t.trackNumber = d[QStringLiteral("Track Number")].toInt();
    t.bitRate = d[QStringLiteral("Bit Rate")].toInt();
    t.rating = d[QStringLiteral("Rating")].toInt();
    t.playCount = d[QStringLiteral("Play Count")].toInt();
    t.playDate = dateFromIso(d[QStringLiteral("Play Date UTC")]);
    // A missing or unreadable date becomes 0, the start of 1904.
    t.dateAdded = dateFromIso(d[QStringLiteral("Date Added")]).value_or(0);
    t.path = pathFromUrl(d[QStringLiteral("Location")].toStdString());
}

} // namespace

void MusicLibrary::load()
{
    {
        // Size and time are taken before the file is opened. If it is replaced while being read,
        // the recorded values belong to the older state, and readAgainIfChanged() can notice the
        // difference.
        const QFileInfo info(q(m_filePath));
        m_damagedSize = info.exists() ? info.size() : -1;
        m_damagedChanged = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
    }
    QFile file(q(m_filePath));
    if (!file.open(QIODevice::ReadOnly)) {
        // Only a file that is not there is made new; one that cannot be read is left alone.
        if (QFileInfo::exists(q(m_filePath)) || QFileInfo(q(m_filePath)).isSymLink()) {
            // exists() follows links, so the separate link test also catches a link whose target
            // is gone; it counts as a file that is present.
            m_damaged = true;
            return;
        }
        m_dirty = true;
        flush();
        return;
    }
    // Whatever the reader stops at, the file is kept as it is and nothing is added to it.
    struct MarkDamaged {
        MusicLibrary& library;
        QXmlStreamReader& xml;
        bool whole = false;
        ~MarkDamaged()
        {
            // This runs on each return after the guard is made. Since "whole" starts as false, an
            // early return discards the tracks and playlists read so far, and no half-read library
            // is left in memory.
            if (!whole || xml.hasError()) {
                library.m_damaged = true;
                library.m_tracks.clear();
                library.m_trackById.clear();
                library.m_trackByPath.clear();
                library.m_byName.clear();
                library.m_playlists.clear();
            }
        }
    };
    // A tolerant reader of the property list: the top-level "Tracks" dictionary and the
    // "Playlists" array; anything it does not know is passed over.
    QXmlStreamReader xml(&file);
    // The guard must come after the reader it refers to, so that it is destroyed first and can
    // still ask the reader for errors.
    MarkDamaged damage{*this, xml};
    if (!xml.readNextStartElement() || xml.name() != u"plist" || !xml.readNextStartElement() || xml.name() != u"dict")
        return;
    QString topKey;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"key") {
            topKey = xml.readElementText();
        } else if (topKey == u"Tracks" && xml.name() == u"dict") {
            if (!readTracks(xml))
                return;
        } else if (topKey == u"Playlists" && xml.name() == u"array") {
            if (!readPlaylists(xml))
                return;
        } else {
            xml.skipCurrentElement();
        }
    }
    // What follows the top dictionary must read too: the file is whole only to its end.
    while (!xml.atEnd())
        xml.readNext();
    // atEnd() is also true after a parse error, so reaching this line does not prove success; the
    // guard checks hasError() as well.
    damage.whole = true;
}

bool MusicLibrary::readTracks(QXmlStreamReader& xml)
{
    while (xml.readNextStartElement()) {
        // The key elements between the track dictionaries are skipped, since the id is taken from
        // "Track ID" inside each one.
        if (xml.name() != u"dict") {
            xml.skipCurrentElement();
            continue;
        }
        Dict d;
        readDict(xml, d, nullptr);
        Track t;
        bool isNumber = false;
        t.id = d[QStringLiteral("Track ID")].toLongLong(&isNumber);
        // One id that is missing, not a number or out of range fails the whole load instead of
        // dropping that track, because the next save would otherwise remove it from the file.
        if (!isNumber || t.id <= 0 || t.id > kMaxId)
            return false;
        // When two entries share an id, the first one stays.
        if (m_trackById.count(t.id))
            continue;
        fillTrack(t, d);
        // The counter stays above every id read: from 1000, id 1500 moves it to 1501, and a later
        // 1200 leaves it there.
        m_nextId = std::max(m_nextId, t.id + 1);
        m_trackById[t.id] = m_tracks.size();
        // A track without a usable location is kept, but addFile() cannot find it by path.
        if (!t.path.empty())
            m_trackByPath[t.path] = m_tracks.size();
        m_tracks.push_back(std::move(t));
        index(m_tracks.back());
    }
    return true;
}

bool MusicLibrary::readPlaylists(QXmlStreamReader& xml)
{
    while (xml.readNextStartElement()) {
        if (xml.name() != u"dict") {
            xml.skipCurrentElement();
            continue;
        }
        Dict d;
        Playlist p;
        readDict(xml, d, &p.trackIds);
        p.name = d[QStringLiteral("Name")].toStdString();
        p.id = d[QStringLiteral("Playlist ID")].toLongLong();
        if (p.id > kMaxId)
            return false;
        // A playlist without a usable id gets the next free one: with the counter at 1501 it
        // becomes 1501, and the line below moves the counter to 1502.
        if (p.id <= 0)
            p.id = m_nextId;
        m_nextId = std::max(m_nextId, p.id + 1);
        // Only tracks already read count as known, so the file must list its tracks before its
        // playlists, as save() writes them.
        std::erase_if(p.trackIds, [this](int64_t id) { return m_trackById.count(id) == 0; });
        m_playlists.push_back(std::move(p));
    }
    return true;
}

} // namespace musiclibrary
