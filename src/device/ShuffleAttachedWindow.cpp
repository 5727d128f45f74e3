/*
 * Builds a fixed-size floating notice in its constructor: the window design first, then a bold
 * heading above a multi-line block of instructions.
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
    // The controls below have fixed positions worked out for this size, which the user cannot
    // change.
    setDesign({.title = "iPod Shuffle Attached",
               .kind = platform::WindowKind::Floating,
               .placement = platform::WindowPlacement::MainScreenCentre,
               .width = 453,
               .height = 227,
               .resizable = false,
               .maximizeButton = false});
}

void ShuffleAttachedWindow::CreateControls() { _CreateControls0(); }

void ShuffleAttachedWindow::_CreateControls0()
{
    StaticText1.Multiline = true;
    StaticText1.TextFont = "System";
    StaticText1.TextSize = 11;
    // Each "\r" ends a line, and a doubled one leaves a blank line between paragraphs.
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
    // Left, top, width and height: 20 + 413 leaves a margin of 20 in the width of 453, and 46 +
    // 161 leaves 20 in the height of 227.
    addControl(NAMED_CONTROL(StaticText1), {20, 46, 413, 161});

    StaticText2.TextFont = "System";
    StaticText2.TextSize = 14;
    StaticText2.Bold = true;
    StaticText2.Text = std::string("iPod Shuffle Attached");
    // Ends at 14 + 20 = 34, which is 12 above the instructions.
    addControl(NAMED_CONTROL(StaticText2), {20, 14, 181, 20});
}

void ShuffleAttachedWindow::AddMenuHandlers() {}
