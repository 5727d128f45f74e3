#include "itunes/AddRunFolders.h"

#include "copy/SafeName.h"

#include "platform/core/Date.h"
#include "platform/core/Text.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace itunes {

namespace {

const char* const kRootName = "_Melodrift Music";

// More songs than this sharing one name in one folder is no music library.
constexpr int kMaxNumberedNames = 9999;

} // namespace

AddRunFolders::AddRunFolders(const std::string& musicFolderPath)
    : m_music(platform::openFolder(musicFolderPath).folder)
{
}

bool AddRunFolders::stillLeadsTo(const platform::OpenFolderRef& parent, const std::string& name,
                                 const platform::OpenFolderRef& folder) const
{
    struct stat st;
    return fstatat(parent->fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
           static_cast<uint64_t>(st.st_dev) == folder->device() && static_cast<uint64_t>(st.st_ino) == folder->inode();
}

platform::OpenFolderRef AddRunFolders::datedFolder()
{
    if (!m_music)
        return nullptr;
    const std::string name = "Added_" + platform::Date().SQLDate();
    if (m_dated && name == m_datedName && stillLeadsTo(m_music, kRootName, m_root) &&
        stillLeadsTo(m_root, name, m_dated))
        return m_dated;
    m_dated = nullptr;
    m_given.clear();
    m_root = platform::openSubfolder(m_music, kRootName, /*create=*/true).folder;
    if (!m_root)
        return nullptr;
    m_dated = platform::openSubfolder(m_root, name, /*create=*/true).folder;
    if (!m_dated)
        return nullptr;
    m_datedName = name;
    // Found out once per folder: a drive that takes "Song" and "song" for one file must not get
    // them as two songs' names.
    m_comparison = platform::probeNameComparison(m_dated);
    // What the folder holds is read once, not looked up name by name: a name taken since is
    // found when the copy takes it, which never replaces anything.
    m_onDisk.clear();
    for (const std::string& entry : platform::folderEntries(m_dated))
        m_onDisk.insert(platform::nameKey(entry, m_comparison));
    return m_dated;
}

std::string AddRunFolders::giveName(const platform::OpenFolderRef& folder, const std::string& deviceName)
{
    if (!folder || folder != m_dated || deviceName.empty())
        return std::string();
    for (int k = 0; k <= kMaxNumberedNames; ++k) {
        const std::string candidate = copy::safeComponent(k == 0 ? deviceName : platform::Str(k) + "_" + deviceName);
        const std::string key = platform::nameKey(candidate, m_comparison);
        // Anything under the name, a file, a folder or a link, makes it taken.
        if (m_given.count(key) > 0 || m_onDisk.count(key) > 0)
            continue;
        m_given.insert(key);
        return candidate;
    }
    return std::string();
}

void AddRunFolders::markTaken(const platform::OpenFolderRef& folder, const std::string& name)
{
    if (folder && folder == m_dated)
        m_onDisk.insert(platform::nameKey(name, m_comparison));
}

void AddRunFolders::takeBack(const platform::OpenFolderRef& folder, const std::string& name)
{
    if (folder && folder == m_dated)
        m_given.erase(platform::nameKey(name, m_comparison));
}

} // namespace itunes
