#include "recovery/RecoverWindow.h"

#include "mobiledevice/MobileDevice.h"
#include "platform/ui/MsgBox.h"
#include "recovery/RecoverThread.h"
#include "shell/Pictures.h"

#include <memory>

RecoverWindow::RecoverWindow()
{
    setDesign(
        {.title = "Untitled", .kind = platform::WindowKind::Sheet, .width = 594, .height = 378, .resizable = false});

    Canvas1.Paint = [this](platform::Graphics& g) { Canvas1_Paint(g); };
    addControl(NAMED_CONTROL(Canvas1), {20, 20, 96, 96});

    StaticText1.Text = "Recover Songs";
    StaticText1.TextFont = "Arial";
    StaticText1.TextSize = 18;
    StaticText1.Bold = true;
    addControl(NAMED_CONTROL(StaticText1), {136, 20, 438, 28});

    StaticText2.Multiline = true;
    StaticText2.TextFont = "Arial";
    StaticText2.TextSize = 11;
    StaticText2.Bold = true;
    StaticText2.Text =
        "Pressing the OK button below will attempt to recover the song listing of an iPod with a damaged song "
        "database. This function is only intended to be used when the database on your iPod has become corrupted "
        "and you can not view your songs and playlists using the program normally.\r\r"
        "Melodrift must have found your iPod for this feature to work (it will be displayed above the artist list "
        "by its name.) If Melodrift does not find an iPod please check the Troubleshooting instructions located "
        "under the Help menu.";
    addControl(NAMED_CONTROL(StaticText2), {136, 56, 438, 120});

    StaticText3.Multiline = true;
    StaticText3.TextFont = "Arial";
    StaticText3.TextSize = 11;
    StaticText3.Text =
        "Follow these steps to rebuild a damaged iPod song database: \r\r"
        "1. Verify that you have a hard drive with enough room to copy all of the songs from the iPod.\r"
        "2. Press OK below.\r"
        "3. After the the process is done press Add to iTunes button to copy all of the listed songs into iTunes.\r"
        "4. Quit Melodrift, disconnect your iPod and verify the songs in iTunes play without the iPod connected.\r"
        "5. Use the Apple iPod Updater to reformat the iPod.  \r"
        "6. Use iTunes to restore the backed up music to the iPod.";
    addControl(NAMED_CONTROL(StaticText3), {20, 184, 554, 146});

    CancelButton.Caption = "Cancel";
    CancelButton.TextSize = 12;
    CancelButton.Default = true;
    CancelButton.Cancel = false;
    addControl(NAMED_CONTROL(CancelButton), {404, 340, 80, 24});
    CancelButton.Action = [this] { CancelButton_Action(); };

    OKButton.Caption = "OK";
    OKButton.TextSize = 12;
    OKButton.Default = false;
    OKButton.Cancel = false;
    addControl(NAMED_CONTROL(OKButton), {494, 340, 80, 24});
    OKButton.Action = [this] { OKButton_Action(); };
}

RecoverWindow::~RecoverWindow() = default;

void RecoverWindow::Event_Open()
{
    if (MobileDevice::connected) {
        platform::MsgBox("Feature not compatible with the iPhone or iPod touch.");
        Close();
    }
}

void RecoverWindow::OKButton_Action()
{
    // The shared pointer is a temporary: the window keeps no handle on the run and so can close at
    // once.
    std::make_shared<RecoverThread>()->Run();
    Close();
}

void RecoverWindow::CancelButton_Action()
{
    Close();
}

void RecoverWindow::Canvas1_Paint(platform::Graphics& g)
{
    // The 128-pixel icon, scaled to fill the canvas.
    paintProgramIcon(g, 96);
}
