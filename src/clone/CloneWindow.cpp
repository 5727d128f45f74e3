/*
 * Sets up the notice when it is constructed; its OK button records the checkbox, checks for the
 * music folder and hands the work to a clone thread.
 */
#include "clone/CloneWindow.h"

#include "clone/CloneMultiThread.h"
#include "itunes/iTunesLibrary.h"

#include "platform/ui/MsgBox.h"

#include <memory>

CloneWindow::CloneWindow()
{
    Layout();
    CreateControls();
    AddMenuHandlers();
}

CloneWindow::~CloneWindow() = default;

void CloneWindow::Layout()
{
}

void CloneWindow::CreateControls()
{
    _CreateControls0();
}

void CloneWindow::_CreateControls0()
{
    layoutNotice({599, 278,
                  {29, 50, 128, 128},
                  {510, 238, 69, 20},
                  {423, 238, 69, 20},
                  {169, 308, 242, 20},
                  {29, 307, 128, 20},
                  {275, 14, 183, 50},
                  {172, 68, 402, 69},
                  {197, 148, 383, 73},
                  {29, 237, 317, 20}});
}

void CloneWindow::OKButton_Action()
{
    // Stored before the folder check, so a ticked box counts even when no run starts; an unticked
    // one leaves the flag unchanged.
    if (DontShowCheckbox.Value)
        SongModule::DontShowCloneDialog = true;
    // As the drawer's Clone buttons do: without a music folder there is nothing to clone into.
    if (!SongModule::findiTunesMusicFolder()) {
        platform::MsgBox("iTunes Music folder not found");
        return;
    }
    // The run closes this window itself after reading the drawer's selection; if another library
    // job is busy, it returns earlier and the notice stays open.
    std::make_shared<CloneMultiThread>()->Run();
}
