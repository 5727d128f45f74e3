#pragma once

// The music library that the program drives through AppleScript. This platform has no such
// application, so the library lives here: one per process, shared by every script runner, kept
// in memory and written as "iTunes Music Library.xml" (a property list) in the folder "iTunes" of
// the user's Music folder, where the program looks for it. Its music folder is the folder
// "iTunes Music" beside that file.
//
// Only the AppleScript runner (plugins/AppleScriptMBS) and the tests reach it. Nothing here shows
// anything or yields.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QTimer;
class QXmlStreamReader;

namespace musiclibrary {

struct CompiledScript;

struct Track {
    int64_t id = 0;
    std::string name;
    std::string artist;
    std::string album;
    std::string kind;
    int64_t totalTimeMs = 0;
    int32_t trackNumber = 0;
    int32_t bitRate = 0;
    int64_t sizeBytes = 0;
    std::string path; // the POSIX path of the file
    int32_t rating = 0;
    int32_t playCount = 0;
    std::optional<double> playDate; // seconds since 1904, local time
    double dateAdded = 0;
};

struct Playlist {
    int64_t id = 0;
    std::string name;
    std::vector<int64_t> trackIds;
};

// Ids of the one source and the library playlist, as references to tracks name them.
inline constexpr int64_t kSourceId = 41;
inline constexpr int64_t kLibraryPlaylistId = 42;
// The largest track or playlist id a library file may hold; a larger one is damage.
inline constexpr int64_t kMaxId = 0x7fffffff;

class MusicLibrary {
public:
    // The process's library, loaded from its file on first use, with its file and music folder
    // created when missing. A file that is there but does not read whole is kept as it is and
    // leaves the library empty and refusing changes (see readWhole()).
    static MusicLibrary& shared();

    // False when the library's file is there but did not read whole (it cannot be opened, is no
    // property list, breaks off, or holds an id out of range). Such a file is never written
    // over: the library stays empty and takes no change until it reads whole.
    bool readWhole() const { return !m_damaged; }
    // A library whose file did not read whole reads it again once it has changed (the user
    // repaired or replaced it); true when it now reads whole.
    bool readAgainIfChanged();

    // The library's file and its music folder (POSIX paths).
    std::string libraryFilePath() const { return m_filePath; }
    std::string musicFolderPath() const { return m_musicFolder; }

    const std::vector<Track>& tracks() const { return m_tracks; }
    const std::vector<Playlist>& playlists() const { return m_playlists; }
    const Track* track(int64_t id) const;

    // User playlists by name, letter case ignored; the first of that name, or null.
    Playlist* userPlaylist(const std::string& name);
    Playlist& makeUserPlaylist(const std::string& name);
    // False when no user playlist has that name.
    bool deleteUserPlaylist(const std::string& name);
    // Appends the track to the playlist (a second time too, as the application does).
    void addToPlaylist(Playlist& playlist, int64_t trackId);

    // Adds the file at `path` as a track: name, artist, album, track number, duration, bit rate
    // and kind from its own tags and audio properties. A file the library already holds gives
    // its existing track, so that adding twice never makes two tracks. Null when `path` is not
    // a regular file.
    Track* addFile(const std::string& path);
    Track* mutableTrack(int64_t id);
    // Keeps the name index in step after a track's name was changed.
    void renamed(int64_t id, const std::string& oldName);

    // Tracks whose name, or whose name with blanks cut from both ends, equals `title` (letter
    // case ignored), in library order: what a title search over the songs can match.
    std::vector<const Track*> tracksNamed(const std::string& title) const;

    // Deletes tracks (a test's way of making the library lack songs); true when it held it.
    bool removeTrack(int64_t id);

    // The file is written at most once a second while changes come in (changed() and
    // flushSoon(), which the runner calls when it is released after changing the library: a
    // write that has to wait is made by a timer once the second is over), at once by flush(),
    // which the program calls before it reads the file, and when the library goes at exit.
    // Writing is atomic: a reader sees the old file or the new one, never a part.
    void changed();
    void flushSoon();
    void flush();
    bool isDirty() const { return m_dirty; }
    // How often the file has been written since the library was loaded.
    int saveCount() const { return m_saveCount; }

    // Test seam (see MusicLibrarySeam.h).
    bool frozen = false;
    unsigned frozenKinds = 0; // bit k: scripts of CompiledScript::Kind k find the library frozen
    // The kinds of frozenLaterKinds freeze once this many scripts of them have been answered.
    unsigned frozenLaterKinds = 0;
    int answersBeforeFrozen = 0;
    int frontRequests = 0;
    // Called as each script is about to be answered: a test sees what the program shows then.
    std::function<void(const CompiledScript&)> beforeScript;
    static void forget();

    ~MusicLibrary();

private:
    MusicLibrary();
    void load();
    // The file's "Tracks" dictionary and "Playlists" array; false at an id that no track or
    // playlist can have, which makes the file damaged. A track id met again keeps the first.
    bool readTracks(QXmlStreamReader& xml);
    bool readPlaylists(QXmlStreamReader& xml);
    bool save();
    static std::string indexKey(const std::string& name);
    void index(const Track& track);
    void unindex(int64_t id, const std::string& name);

    std::string m_filePath;
    std::string m_musicFolder;
    std::vector<Track> m_tracks;
    std::unordered_map<int64_t, size_t> m_trackById;
    std::unordered_map<std::string, size_t> m_trackByPath;
    // Folded, blank-trimmed name to track ids in library order.
    std::unordered_map<std::string, std::vector<int64_t>> m_byName;
    std::vector<Playlist> m_playlists;
    int64_t m_nextId = 1000;
    bool m_dirty = false;
    bool m_damaged = false;
    // The damaged file as it was read: its size and time of change.
    int64_t m_damagedSize = -1;
    int64_t m_damagedChanged = 0;
    double m_lastSaveAt = 0;
    int m_saveCount = 0;
    std::unique_ptr<QTimer> m_saveTimer;
};

} // namespace musiclibrary
