#pragma once

// The text rules of the copy engine, free of any window or file: the clean-up of the four name
// cells of a gathered song, and the file name a naming rule gives. NewCopyThread's methods of
// the same purpose are thin wrappers that add the yields of the copy thread.

#include <string>
#include <string_view>

namespace copy {

// A leading "." becomes "_", then a trailing "." becomes "_"; each end loses at most one.
std::string removePeriod(std::string_view name);

// The basic clean-up of one name cell: the period rule, then white space trimmed at both ends,
// then every ":" replaced by "_". The period rule runs first, so a period behind leading blanks
// (or before trailing ones) survives.
std::string basicClean(std::string_view name);

// The clean-up for drives formatted for Windows: each of \ / * ? " < > | $ & ( ) [ { ; ~ ` '
// and each control character (U+0000 to U+001F, U+007F to U+009F: tab, line breaks) becomes "_".
// Other multi-byte characters are never touched.
std::string windowsClean(std::string_view name);

// The extension kept by the naming rules: the last five characters of `location` when they begin
// with ".", else the last four when they do, else nothing. Its case is kept.
std::string fileExtension(std::string_view location);

// The last ":"-separated field of a device location: the device file's own name.
std::string deviceFileName(std::string_view location);

struct SongNames {
    std::string artist;
    std::string song;
    std::string track;
    std::string idNumber;
};

// The file name naming rule `rule` (1 to 6) gives for a song at `location`; empty text for any
// other rule (0 keeps the device file's own name and is not built here).
std::string fileNameForRule(int rule, std::string_view location, const SongNames& names);

// The song's path on the device below its root ("/"-separated): the location's fields after the
// first, empty one. Empty when a field is empty, "." or "..", or holds "/" or NUL: no such path
// is valid.
std::string pathOnDevice(std::string_view location);

} // namespace copy
