#include "shell/Language.h"

#include "platform/runtime/Translations.h"

namespace Language {

std::string GetLocalizedString(const std::string& key, const std::string& defaultText)
{
    return platform::localizedString(key, defaultText);
}

std::string kCopyButtonText()
{
    return GetLocalizedString("Language.kCopyButtonText", "Copy");
}

std::string kCopyButtonHelp()
{
    return GetLocalizedString("Language.kCopyButtonHelp", "Copy Songs from iPod to Mac");
}

std::string kAddButtonText()
{
    return GetLocalizedString("Language.kAddButtonText", "Add to iTunes");
}

std::string kAddButtonHelp()
{
    return GetLocalizedString("Language.kAddButtonHelp", "Add the selected songs to the iTunes Library");
}

std::string kNumber()
{
    return GetLocalizedString("Language.kNumber", "Number");
}

std::string kSongTitle()
{
    return GetLocalizedString("Language.kSongTitle", "Song Title");
}

std::string kExportMsgHeading()
{
    return GetLocalizedString("Language.kExportMsgHeading", "Tab Seperated List Export");
}

std::string kExportMsg()
{
    return GetLocalizedString("Language.kExportMsg",
                              "This function will export a tab seperated list of all the songs currently listed in "
                              "the song window. Only songs and columns that are currently displayed will be "
                              "exported. Microsoft excel or other spreadsheet programs can be used to read this "
                              "file.");
}

} // namespace Language
