#pragma once

// The program's localisable texts, each looked up by its key ("Language." and the constant's
// name) with a built-in default, at the moment it is asked for (nothing is cached).

#include <map>
#include <string>

namespace Language {

std::string kCopyButtonText();
std::string kCopyButtonHelp();
std::string kAddButtonText();
std::string kAddButtonHelp();
std::string kNumber();
std::string kSongTitle();
std::string kExportMsgHeading();
std::string kExportMsg();

// The lookup behind the accessors: the translation for the user's language stored under `key`,
// else `defaultText`. This build ships no translations; the table is where a translation for
// the running language is put (by a test, or by a loader of translation files).
std::string GetLocalizedString(const std::string& key, const std::string& defaultText);
std::map<std::string, std::string>& translations();

} // namespace Language
