/*
 * Builds the resizable log window and the one text field that fills it. Text arrives from
 * MobileDevice::writeLog, which reaches the window through instance() and appends to BufferField.
 */
#include "mobiledevice/BufferWindow.h"

BufferWindow::BufferWindow()
{
    Title = "AFC Buffer";
    setKind(platform::WindowKind::Document);
    Width = 300;
    Height = 300;
    MinWidth = 64;
    MinHeight = 64;
    Resizable = true;
    CloseButton = true;
    MinimizeButton = true;
    MaximizeButton = false;
    Visible = true;

    BufferField.Left = 20;
    BufferField.Top = 14;
    BufferField.Width = 260;
    BufferField.Height = 266;
    // Locked on all four sides, so the field stretches with the window and keeps its margins:
    // right 300 - 20 - 260 = 20, bottom 300 - 14 - 266 = 20.
    BufferField.LockLeft = true;
    BufferField.LockTop = true;
    BufferField.LockRight = true;
    BufferField.LockBottom = true;
    BufferField.Multiline = true;
    BufferField.Border = true;
    BufferField.ScrollbarVertical = true;
    BufferField.ScrollbarHorizontal = false;
    BufferField.Styled = false;
    BufferField.ReadOnly = false;
    BufferField.TextFont = "System";
    BufferField.TextSize = 0;
    BufferField.TextColor = platform::Color(0, 0, 0);
    addControl("BufferField", BufferField);
}

BufferWindow::~BufferWindow() = default;
