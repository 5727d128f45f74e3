/*
 * Supplies the wording, the geometry and the OK reaction of the add notice, while layoutNotice in
 * the base template builds the controls. Construction runs Layout, then CreateControls, which
 * hands one table of bounds to the base, then AddMenuHandlers. OK records the checkbox before it
 * starts the add command.
 */
#include "itunes/AddtoiTunesWindow.h"

#include "itunes/iTunesLibrary.h"
#include "shell/MainWindow.h"

namespace itunes {

const char* const kNoticeExplanation =
    "For this to work the 'Copy Files to iTunes Music folder when adding to library' and 'Keep iTunes Music "
    "Folder Organized' options MUST be checked in the Advanced tab of the iTunes preferences.";
const char* const kNoticeSteps = "1) Open iTunes.\r"
                                 "2) Select Preferences from under the iTunes Menu.\r"
                                 "3) Select the Advanced Tab in the preferences window.\r"
                                 "4) Check  'Copy Files to iTunes Music folder when adding to library'.\r"
                                 "5) Check 'Keep iTunes Music Folder Organized'.\r"
                                 "6) Press OK below.";

} // namespace itunes

AddtoiTunesWindow::AddtoiTunesWindow()
{
    Layout();
    CreateControls();
    AddMenuHandlers();
}

AddtoiTunesWindow::~AddtoiTunesWindow() = default;

void AddtoiTunesWindow::Layout()
{
}

void AddtoiTunesWindow::CreateControls()
{
    _CreateControls0();
}

void AddtoiTunesWindow::_CreateControls0()
{
    // Values go by position in NoticeGeometry: window size, then left, top, width and height per
    // control. The progress text and bar, at tops 347 and 349, lie below the 273-high window.
    layoutNotice({597, 273,
                  {29, 50, 128, 128},
                  {508, 233, 69, 20},
                  {421, 233, 69, 20},
                  {169, 347, 240, 20},
                  {29, 349, 128, 18},
                  {277, 12, 183, 50},
                  {174, 66, 402, 69},
                  {199, 146, 383, 73},
                  {38, 232, 317, 20}});
}

void AddtoiTunesWindow::OKButton_Action()
{
    // Only a ticked box writes the flag; an unticked one leaves it as it was.
    if (DontShowCheckbox.Value)
        SongModule::DontShowAddDialog = true;
    // The notice stays: the add run closes it when it starts.
    MainWindow::instance().AddToiTunesLibrary();
}
