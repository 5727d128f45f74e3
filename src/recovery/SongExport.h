#pragma once

// The tab-separated export of the song list that the main window shows.

#include <string>

namespace SongModule {

// Writes the first visible song list (all songs, filtered, search results, playlist songs) to a
// file the user chooses: a header of the shown columns' headings, then one line per row in the
// order shown, each shown column's text quoted and followed by a tab (the last column by the end
// of line). A column is shown when it is user-resizable. The file is written beside its final
// name and moved there only when complete, so a failed export never leaves a half-written file
// where the user asked for one, and never harms a file it was to replace.
void ExportCurrentList();

// `text` between double quotes, with each double quote inside it doubled.
std::string csvQuotes(const std::string& text);

} // namespace SongModule
