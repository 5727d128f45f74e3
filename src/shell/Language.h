#pragma once

// The program's localisable texts, each looked up by its key ("Language." and the constant's
// name) with a built-in default, at the moment it is asked for (nothing is cached).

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

// The lookup behind the accessors: the translation stored under `key` in the translation for
// the user's language that was installed with the program (platform/runtime/Translations.h),
// else `defaultText`. None ship yet, so every text is its default until one is installed.
std::string GetLocalizedString(const std::string& key, const std::string& defaultText);

} // namespace Language
