// Stand-ins for the iPhone and iPod touch device layer, until it is built: its module state,
// the subscription that start-up asks for, and the diagnostic log window.

#include "mobiledevice/BufferWindow.h"
#include "mobiledevice/MobileDevice.h"
#include "shell/MainWindow.h"

namespace MobileDevice {

bool connected = false;
bool databaseReady = false;
bool displayiPhoneBuffer = true;

// No device layer is there to subscribe yet.
bool Register_Callback()
{
    return false;
}

} // namespace MobileDevice

BufferWindow::BufferWindow()
{
    Title = "AFC Buffer";
    Width = 300;
    Height = 300;
    Visible = true;
    BufferField.Left = 20;
    BufferField.Top = 14;
    BufferField.Width = 260;
    BufferField.Height = 266;
    BufferField.LockLeft = true;
    BufferField.LockTop = true;
    BufferField.LockRight = true;
    BufferField.LockBottom = true;
    BufferField.Multiline = true;
    BufferField.ScrollbarVertical = true;
    addControl("BufferField", BufferField);
}

BufferWindow::~BufferWindow() = default;

bool MainWindow::locateMobileDeviceFramework()
{
    return false;
}
