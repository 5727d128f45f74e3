#pragma once

// The device layer over MobileDevice for iPhones and iPod touches: its module state and the
// operations the rest of the program calls.

namespace MobileDevice {

// A phone is connected and its session started; set and cleared by the device layer only.
extern bool connected;
// The phone's four database files have been fetched into the temporary folder.
extern bool databaseReady;
// Start-up and the device layer write their steps into the diagnostic log window. True before
// start-up, which sets it from the marker file "displayiphonebuffer".
extern bool displayiPhoneBuffer;

// Subscribes to the framework's device notifications; True on success.
bool Register_Callback();

} // namespace MobileDevice
