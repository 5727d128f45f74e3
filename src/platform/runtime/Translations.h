#pragma once

// The program's translations: Qt's translation files (".qm"), one per language, named
// "melodrift_<language>.qm" ("melodrift_de.qm", "melodrift_pt_BR.qm"), installed with the program
// in share/melodrift/translations beside its bin/ folder. The language is the user's, found as
// the C library finds it: LANGUAGE's list (unless the locale is C or POSIX), then LC_ALL,
// LC_MESSAGES and LANG. A text is looked up by its key (the translation file's source text,
// in the context "Language").

#include <string>

namespace platform {

// The folder the installed program's translations are in, found relative to the program.
std::string installedTranslationsFolder();

// Loads the translation for the user's language from `folder`, in place of the one loaded
// before; with none for the language (or no such folder), no translation is loaded and every
// text is its default. True when one was loaded.
bool loadTranslations(const std::string& folder);

// The loaded translation of `key`, or `defaultText` when there is none.
std::string localizedString(const std::string& key, const std::string& defaultText);

} // namespace platform
