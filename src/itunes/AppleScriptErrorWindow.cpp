/*
 * Builds a fixed sheet with an icon, a heading, an explanation of the timeout and one OK button.
 * The constructor sets the window's properties first, then creates the controls and binds their
 * handlers. Painting goes to the shared program icon routine, and OK does nothing but close the
 * sheet, so trying the transfer again is left to the user.
 */
#include "itunes/AppleScriptErrorWindow.h"

#include "itunes/ProgramIcon.h"
#include "shell/Pictures.h"

using itunes::placeControl;

AppleScriptErrorWindow::AppleScriptErrorWindow()
{
    Layout();
    CreateControls();
    AddMenuHandlers();
}

AppleScriptErrorWindow::~AppleScriptErrorWindow() = default;

void AppleScriptErrorWindow::Layout()
{
    Title = "Untitled";
    setKind(platform::WindowKind::Sheet);
    Width = 597;
    Height = 211;
    MinWidth = 64;
    MinHeight = 64;
    MaxWidth = 32000;
    MaxHeight = 32000;
    Resizable = true;
    CloseButton = true;
    MinimizeButton = true;
    MaximizeButton = true;
    Visible = true;
}

void AppleScriptErrorWindow::CreateControls()
{
    _CreateControls0();
}

void AppleScriptErrorWindow::_CreateControls0()
{
    placeControl(Canvas1, 29, 42, 128, 128);
    Canvas1.LockLeft = false;
    Canvas1.LockTop = false;
    Canvas1.AcceptFocus = false;
    Canvas1.EraseBackground = true;
    addControl("Canvas1", Canvas1);
    // The handler keeps a pointer to this window, so it is valid only as long as the window exists
    // at this address.
    Canvas1.Paint = [this](platform::Graphics& g) { Canvas1_Paint(g); };

    // The right edge is 508 + 69 = 577 and the bottom 171 + 20 = 191, which leaves 20 on both
    // sides of the 597 by 211 window.
    placeControl(OKButton, 508, 171, 69, 20, /*lockRightBottom=*/true);
    OKButton.Caption = "OK";
    OKButton.Default = true;
    OKButton.Cancel = false;
    OKButton.TextSize = 12;
    addControl("OKButton", OKButton);
    OKButton.Action = [this] { OKButton_Action(); };

    placeControl(StaticText1, 174, 12, 402, 50);
    StaticText1.Text = "iTunes Integration Error";
    StaticText1.TextAlign = platform::StaticText::AlignCenter;
    StaticText1.Multiline = false;
    StaticText1.TextColor = platform::Color(0, 0, 0);
    StaticText1.TextSize = 24;
    StaticText1.Bold = true;
    StaticText1.Underline = true;
    addControl("StaticText1", StaticText1);

    // The box ends at 66 + 92 = 158, above the button's top at 171; a longer text needs both moved
    // and the window made higher.
    placeControl(StaticText2, 174, 66, 402, 92);
    StaticText2.Text = "Melodrift has timed out while communicating with iTunes. The reason for this timeout is usually "
                       "because iTunes is displaying a dialog, message or preference window. To correct this issue, "
                       "answer all messages displayed in iTunes and attempt your transfer again.";
    StaticText2.TextAlign = platform::StaticText::AlignCenter;
    StaticText2.Multiline = true;
    StaticText2.TextColor = platform::Color(0, 0, 0);
    StaticText2.TextSize = 14;
    addControl("StaticText2", StaticText2);
}

void AppleScriptErrorWindow::Canvas1_Paint(platform::Graphics& g)
{
    paintProgramIcon(g);
}

void AppleScriptErrorWindow::OKButton_Action()
{
    Close();
}

void AppleScriptErrorWindow::AddMenuHandlers()
{
}
