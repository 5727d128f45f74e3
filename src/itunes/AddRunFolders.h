#pragma once

// The folders an add run copies into and the names it gives there. The music folder is opened
// once; "_Melodrift Music" in it and the day's "Added_YYYY-MM-DD" in that are opened through it,
// created when missing, and looked at again (one look-up each) for every song, so a folder that
// was deleted or replaced during the run is made again, and a run past midnight moves on to the
// next day's folder.
//
// The names: copies are started ahead of the songs' adds, so a name is the song's as soon as it
// is given, not only once its file is there. Two songs with one device file name never get the
// same file; the second gets "1_" before it, as a taken name always does.

#include "platform/files/SafeCopy.h"

#include <set>
#include <string>

namespace itunes {

class AddRunFolders {
public:
    // `musicFolderPath`: the library's music folder, which exists when the run begins.
    explicit AddRunFolders(const std::string& musicFolderPath);

    // The day's folder, made when missing (its root too); null when it cannot be made.
    platform::OpenFolderRef datedFolder();

    // A name in `folder` (the current day's folder) for a file whose name on the device is
    // `deviceName`: made one safe path component, then numbered "n_" while the name is taken on
    // disk or given to another song of the run. Empty when none is free.
    std::string giveName(const platform::OpenFolderRef& folder, const std::string& deviceName);
    // Something else took the name after it was given (the copy found it taken).
    void markTaken(const platform::OpenFolderRef& folder, const std::string& name);
    // A name given for a copy that was dropped is free again.
    void takeBack(const platform::OpenFolderRef& folder, const std::string& name);

private:
    bool stillLeadsTo(const platform::OpenFolderRef& parent, const std::string& name,
                      const platform::OpenFolderRef& folder) const;

    platform::OpenFolderRef m_music;
    platform::OpenFolderRef m_root;
    platform::OpenFolderRef m_dated;
    std::string m_datedName;
    platform::NameComparison m_comparison;
    std::set<std::string> m_given;  // name keys given in m_dated by this run
    std::set<std::string> m_onDisk; // name keys of what m_dated held when it was opened
};

} // namespace itunes
