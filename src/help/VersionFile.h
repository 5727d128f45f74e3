#pragma once

// The version file on the maker's server: two or three lines of text, UTF-8.
//   1. the newest version's text, compared as a whole with the program's short version;
//   2. the address of the download page;
//   3. optional: the new features on one line, separated by "::".
// Lines after the third are never read.

#include <string>

namespace platform {
class TextInputStream;
}

namespace help {

struct VersionFile {
    std::string version;
    std::string address;
    std::string features;
    bool hasFeatures = false; // a third line was there (it may be empty)
};

// Reads the lines from the stream's current place; missing lines are empty. Invalid UTF-8 is
// replaced, so the texts are always displayable.
VersionFile readVersionFile(platform::TextInputStream& in);

// Whether the file can be acted on: a version text, and a download page that is an absolute
// http or https address with a host and nothing in it that is not part of an address (no
// blanks, quotes or control characters). Anything else is not offered to the user.
bool isUsable(const VersionFile& file);
bool isSafeDownloadAddress(const std::string& address);

// Whether `webVersion` names another version than `ownVersion`: any difference but letter case
// counts, a trailing blank too; no version is ranked above another.
bool isOtherVersion(const std::string& ownVersion, const std::string& webVersion);

// The features, one per line (lines separated by carriage returns).
std::string featureLines(const std::string& features);

} // namespace help
