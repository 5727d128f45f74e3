/*
 * Builds a fixed-size text notice entirely from constants: the constructor sets the window's
 * properties, then fills and registers two static text controls, and nothing here reads the device
 * or handles input.
 */
#include "device/ShuffleAttachedWindow.h"

ShuffleAttachedWindow::ShuffleAttachedWindow()
{
    Layout();
    CreateControls();
    AddMenuHandlers();
}

ShuffleAttachedWindow::~ShuffleAttachedWindow() = default;

void ShuffleAttachedWindow::Layout()
{
    Title = "iPod Shuffle Attached";
    setKind(platform::WindowKind::Floating);
    setPlacement(platform::WindowPlacement::MainScreenCentre);
    Width = 453;
    Height = 227;
    MinWidth = 64;
    MinHeight = 64;
    MaxWidth = 32000;
    MaxHeight = 32000;
    Resizable = false;
    CloseButton = true;
    MinimizeButton = true;
    MaximizeButton = false;
    Visible = true;
}

void ShuffleAttachedWindow::CreateControls() { _CreateControls0(); }

void ShuffleAttachedWindow::_CreateControls0()
{
    // Left 20 plus width 413 ends at 433, and top 46 plus height 161 ends at 207, which leaves a
    // margin of 20 on the right and below in the 453 by 227 window, so a change of size here needs
    // a matching one in Layout().
    StaticText1.Left = 20;
    StaticText1.Top = 46;
    StaticText1.Width = 413;
    StaticText1.Height = 161;
    StaticText1.Multiline = true;
    StaticText1.TextFont = "System";
    StaticText1.TextSize = 11;
    // A single "\r" ends a line and a double one leaves a blank line; longer wording must still
    // fit the height of 161, as the user cannot enlarge the window.
    StaticText1.Text = std::string(
        "You have attached an iPod Shuffle. If this shuffle is linked to the iTunes on this user account Melodrift "
        "will not be able to prevent an automatic update if iTunes opens.\r\r"
        "To retrieve the songs from this iPod Shuffle follow these simple instructions:\r\r"
        "1) Press the Backup Button in the toolbar.\r"
        "2) Select a folder to copy your music to.\r"
        "3) When the copy is done eject your shuffle and quit Melodrift\r"
        "4) Open iTunes.\r"
        "5) Select the \"Add to Library\" option from under the file menu in iTunes.\r"
        "6) Select the folder you copied your music to.");
    addControl("StaticText1", StaticText1);

    // The heading ends at 14 + 20 = 34, which is 12 above the instructions.
    StaticText2.Left = 20;
    StaticText2.Top = 14;
    StaticText2.Width = 181;
    StaticText2.Height = 20;
    StaticText2.TextFont = "System";
    StaticText2.TextSize = 14;
    StaticText2.Bold = true;
    StaticText2.Text = std::string("iPod Shuffle Attached");
    addControl("StaticText2", StaticText2);
}

void ShuffleAttachedWindow::AddMenuHandlers() {}
