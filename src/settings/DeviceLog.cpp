/*
 * Adds each message by rewriting the log field's whole text, with no line break of its own.
 */
#include "settings/DeviceLog.h"

#include "mobiledevice/BufferWindow.h"
#include "mobiledevice/MobileDevice.h"

namespace settings {

void writeDeviceLog(const std::string& message)
{
    if (!MobileDevice::displayiPhoneBuffer)
        return;
    platform::EditField& field = BufferWindow::instance().BufferField;
    field.Text = field.Text.get() + message;
}

} // namespace settings
