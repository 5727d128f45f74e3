/*
 * Builds a fixed-size error sheet in code: the constructor sets the window's design, then
 * configures, places and wires up the controls. After that the sheet only reacts to events: a
 * paint request draws the program icon on the canvas, and OK closes the window.
 */
#include "itunes/AppleScriptErrorWindow.h"

#include "shell/Pictures.h"

AppleScriptErrorWindow::AppleScriptErrorWindow()
{
    Layout();
    CreateControls();
    AddMenuHandlers();
}

AppleScriptErrorWindow::~AppleScriptErrorWindow() = default;

void AppleScriptErrorWindow::Layout()
{
    setDesign({.title = "Untitled", .kind = platform::WindowKind::Sheet, .width = 597, .height = 211});
}

void AppleScriptErrorWindow::CreateControls()
{
    _CreateControls0();
}

void AppleScriptErrorWindow::_CreateControls0()
{
    Canvas1.AcceptFocus = false;
    Canvas1.EraseBackground = true;
    addControl(NAMED_CONTROL(Canvas1), {29, 42, 128, 128, platform::kAnchorNone});
    // The handler captures this, and the canvas is a member of the same window, so the pointer is
    // used only through an object the window owns.
    Canvas1.Paint = [this](platform::Graphics& g) { Canvas1_Paint(g); };

    OKButton.Caption = "OK";
    OKButton.Default = true;
    OKButton.Cancel = false;
    OKButton.TextSize = 12;
    // The button ends at 508 + 69 = 577 across and 171 + 20 = 191 down, 20 short of the sheet's
    // 597 by 211 on both sides; a change to the design's size needs these numbers changed too.
    addControl(NAMED_CONTROL(OKButton), {508, 171, 69, 20, platform::kAnchorBottomRight});
    OKButton.Action = [this] { OKButton_Action(); };

    StaticText1.Text = "iTunes Integration Error";
    StaticText1.TextAlign = platform::StaticText::AlignCenter;
    StaticText1.Multiline = false;
    StaticText1.TextColor = platform::Color(0, 0, 0);
    StaticText1.TextSize = 24;
    StaticText1.Bold = true;
    StaticText1.Underline = true;
    addControl(NAMED_CONTROL(StaticText1), {174, 12, 402, 50});

    StaticText2.Text = "Melodrift has timed out while communicating with iTunes. The reason for this timeout is usually "
                       "because iTunes is displaying a dialog, message or preference window. To correct this issue, "
                       "answer all messages displayed in iTunes and attempt your transfer again.";
    StaticText2.TextAlign = platform::StaticText::AlignCenter;
    StaticText2.Multiline = true;
    StaticText2.TextColor = platform::Color(0, 0, 0);
    StaticText2.TextSize = 14;
    // The message starts at 66, just below the heading's end at 62, and ends at 159, above the
    // button's top at 171; longer wording has to fit in those 93 units.
    addControl(NAMED_CONTROL(StaticText2), {174, 66, 402, 92});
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
