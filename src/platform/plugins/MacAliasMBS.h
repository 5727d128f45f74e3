#pragma once

#include "platform/files/FolderItemRef.h"

#include <string>

namespace platform {

// Keeps a lasting reference to a file or folder as a byte string (the alias record) that can
// be stored and later resolved back to the item. On this platform the record is this program's
// own opaque form: it holds the item's path (relative to a folder when one is given) and the
// file's identity (device and inode), so a file replaced at the same place is noticed. A record
// is never the text "nil" in any letter case.
class MacAliasMBS {
public:
    static constexpr int kNoError = 0;
    static constexpr int kParamError = -50;      // no target, or a target that does not exist
    static constexpr int kFileNotFound = -43;    // the record leads to nothing

    // Makes the record of `target` (which must exist). With a `relativeFolder` holding the
    // target, the record keeps the path from that folder, so that the pair can move together.
    // 0 on success; otherwise the record is left empty.
    int Create(const FolderItemRef& relativeFolder, const FolderItemRef& target);
    const std::string& GetRecord() const { return m_record; }
    void SetRecord(const std::string& record);

    // The existing item that the record leads to, or nil (a record that is damaged, not ours,
    // or whose item is gone). `mode` is accepted for the classic interface; no mode shows any
    // user interface here. After a Resolve that found the item but not the same file (it was
    // replaced), needsUpdate() is true until Update makes a new record.
    FolderItemRef Resolve(const FolderItemRef& relativeFolder, int mode = 1);
    bool needsUpdate() const { return m_needsUpdate; }
    int Update(const FolderItemRef& relativeFolder, const FolderItemRef& target);

    int Lasterror() const { return m_lastError; }

private:
    std::string m_record;
    bool m_needsUpdate = false;
    int m_lastError = 0;
};

} // namespace platform
