#include "shell/ProgressWindow.h"

#include "shell/Module1.h"

ProgressWindow::ProgressWindow()
{
    Layout();
    CreateControls();
    AddMenuHandlers();
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::Layout()
{
    setDesign({.title = "Progress Status",
               .kind = platform::WindowKind::Sheet,
               .placement = platform::WindowPlacement::MainScreenCentre,
               .width = 507,
               .height = 109});
}

void ProgressWindow::CreateControls()
{
    _CreateControls0();
}

void ProgressWindow::_CreateControls0()
{
    // No control is anchored to an edge: resizing the window moves nothing.
    using platform::kAnchorNone;

    CopyStatic.Text = "Idle";
    CopyStatic.TextAlign = platform::StaticText::AlignLeft;
    CopyStatic.Multiline = false;
    CopyStatic.TextFont = "System";
    CopyStatic.TextSize = 12;
    CopyStatic.TextColor = platform::Color(0, 0, 0);
    addControl(NAMED_CONTROL(CopyStatic), {20, 19, 458, 20, kAnchorNone});

    ProgressBar1.Value = 0;
    ProgressBar1.Maximum = 100;
    addControl(NAMED_CONTROL(ProgressBar1), {20, 46, 458, 18, kAnchorNone});

    CancelButton.Caption = "Cancel";
    CancelButton.TextFont = "System";
    CancelButton.TextSize = 12;
    // Return does not press it, and no shortcut of its own does: Escape stops the job only when
    // it is typed in this sheet, as the window's Cancel (a key meant for another window must not).
    CancelButton.Default = false;
    CancelButton.Cancel = false;
    addControl(NAMED_CONTROL(CancelButton), {409, 76, 69, 20, kAnchorNone});
    CancelButton.Action = [this] { CancelButton_Action(); };

    ProgressBar2.Visible = false;
    ProgressBar2.Value = 0;
    ProgressBar2.Maximum = 100;
    addControl(NAMED_CONTROL(ProgressBar2), {160, 76, 185, 20, kAnchorNone});
}

void ProgressWindow::CancelButton_Action()
{
    // Returns at once and leaves the window open; the click itself interrupts nothing.
    Module1::CancelList = true;
}

void ProgressWindow::AddMenuHandlers()
{
}

void ProgressWindow::Event_Open()
{
}
