#include "mobiledevice/BufferWindow.h"

BufferWindow::BufferWindow()
{
    setDesign({.title = "AFC Buffer", .width = 300, .height = 300, .maximizeButton = false});

    BufferField.Multiline = true;
    BufferField.Border = true;
    BufferField.ScrollbarVertical = true;
    BufferField.ScrollbarHorizontal = false;
    BufferField.Styled = false;
    BufferField.ReadOnly = false;
    BufferField.TextFont = "System";
    BufferField.TextSize = 0;
    BufferField.TextColor = platform::Color(0, 0, 0);
    addControl(NAMED_CONTROL(BufferField), {20, 14, 260, 266, platform::kAnchorAll});
}

BufferWindow::~BufferWindow() = default;
