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
    Title = "Progress Status";
    setKind(platform::WindowKind::Sheet);
    setPlacement(platform::WindowPlacement::MainScreenCentre);
    Width = 507;
    Height = 109;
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

void ProgressWindow::CreateControls()
{
    _CreateControls0();
}

void ProgressWindow::_CreateControls0()
{
    // No control is anchored to an edge: resizing the window moves nothing.
    auto place = [](platform::Control& c, int left, int top, int width, int height) {
        c.Left = left;
        c.Top = top;
        c.Width = width;
        c.Height = height;
        c.LockLeft = false;
        c.LockTop = false;
        c.LockRight = false;
        c.LockBottom = false;
    };

    place(CopyStatic, 20, 19, 458, 20);
    CopyStatic.Text = "Idle";
    CopyStatic.TextAlign = platform::StaticText::AlignLeft;
    CopyStatic.Multiline = false;
    CopyStatic.TextFont = "System";
    CopyStatic.TextSize = 12;
    CopyStatic.TextColor = platform::Color(0, 0, 0);
    addControl("CopyStatic", CopyStatic);

    place(ProgressBar1, 20, 46, 458, 18);
    ProgressBar1.Value = 0;
    ProgressBar1.Maximum = 100;
    addControl("ProgressBar1", ProgressBar1);

    place(CancelButton, 409, 76, 69, 20);
    CancelButton.Caption = "Cancel";
    CancelButton.TextFont = "System";
    CancelButton.TextSize = 12;
    // Return does not press it, and no shortcut of its own does: Escape stops the job only when
    // it is typed in this sheet, as the window's Cancel (a key meant for another window must not).
    CancelButton.Default = false;
    CancelButton.Cancel = false;
    addControl("CancelButton", CancelButton);
    CancelButton.Action = [this] { CancelButton_Action(); };

    place(ProgressBar2, 160, 76, 185, 20);
    ProgressBar2.Visible = false;
    ProgressBar2.Value = 0;
    ProgressBar2.Maximum = 100;
    addControl("ProgressBar2", ProgressBar2);
}

void ProgressWindow::CancelButton_Action()
{
    Module1::CancelList = true;
}

void ProgressWindow::AddMenuHandlers()
{
}

void ProgressWindow::Event_Open()
{
}
