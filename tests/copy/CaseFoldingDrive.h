#pragma once

// A drive that compares names as exFAT and HFS+ drives do: "Song", "SONG" and "song", and a
// composed and a decomposed "é", are one name. It is a FUSE file system of the tests' own that
// keeps its files in a backing folder and finds each name there by its folded form, so it needs
// no kernel module beyond FUSE. With FAT's rules it stands for a FAT drive: letter case is
// folded but a composed and a decomposed "é" stay two names, a name holding a character FAT
// refuses (" * : < > ? \ | or a control character) is refused (EINVAL), a name is at most 255
// UTF-16 units, and no link can be made.

#include <filesystem>
#include <memory>
#include <string>

namespace copytest {

class CaseFoldingDrive {
public:
    // Mounts the drive on `mountPoint` (made when missing), keeping its files in `backing`. Like
    // some drives it may refuse names longer than `maxNameBytes` (ENAMETOOLONG).
    CaseFoldingDrive(const std::filesystem::path& mountPoint, const std::filesystem::path& backing,
                     size_t maxNameBytes = 255);
    enum class Rules { Folding, Fat };
    CaseFoldingDrive(const std::filesystem::path& mountPoint, const std::filesystem::path& backing, Rules rules);
    ~CaseFoldingDrive();
    CaseFoldingDrive(const CaseFoldingDrive&) = delete;
    CaseFoldingDrive& operator=(const CaseFoldingDrive&) = delete;

    // False when this machine cannot mount it (no FUSE, no /dev/fuse, no right to mount);
    // unavailableReason() then says why.
    bool mounted() const;
    const std::string& unavailableReason() const { return m_reason; }

private:
    void start(const std::filesystem::path& mountPoint, const std::filesystem::path& backing, size_t maxNameBytes,
               Rules rules);
    struct Session;
    std::unique_ptr<Session> m_session;
    std::string m_reason;
};

} // namespace copytest
