#pragma once

// The device layer over MobileDevice for iPhones and iPod touches: its module state and the
// operations the rest of the program calls. Every framework function is looked up by name in its
// library when it is called; a missing one raises platform::FunctionNotFoundException, which
// this layer does not catch.
//
// The operations do not test `connected`: callers call them only while it is True. They report
// what went wrong in the diagnostic log; getFile and putfile also tell their caller whether the
// file arrived whole.

#include "mobiledevice/MDCallbackTimer.h"

#include "platform/core/MemoryBlock.h"
#include "platform/files/FolderItemRef.h"

#include <cstdint>
#include <string>

namespace MobileDevice {

// A phone is connected, paired, its pairing valid and its session started; written only by
// Callback_Trigger.
extern bool connected;
// The phone's database has been fetched into the temporary folder.
extern bool databaseReady;
// The device layer writes its steps into the diagnostic log window. True before start-up, which
// sets it from the marker file "displayiphonebuffer".
extern bool displayiPhoneBuffer;
// Bytes of one chunk of a device file read.
extern int32_t bufferSize;

// The notification being handled: the record's address, a view of it, a view of the device it
// names (whose address is the device argument of every device call) and its message (1
// connected, 2 disconnected).
extern uintptr_t amdnciPtr;
extern platform::MemoryBlock am_device_notification_callback_info;
extern platform::MemoryBlock am_device;
extern int32_t am_callback_state;
// The hand-over timer of the latest registration (null before the first). It is never destroyed
// at exit: the timers' runtime may already be gone by then.
extern MDCallbackTimer* callbackTimer;
// A pointer-sized cell: the file service's handle, then its connection.
extern platform::MemoryBlock afc_conn_Handle;

// The last file-information query, and the device information.
extern double currFileSize;
extern double currFileBlocks;
extern std::string currFileType;
extern std::string ModelName;
extern uint64_t FSTotalBytes;
extern uint64_t FSFreeBytes;
extern uint32_t FSBlockSize;

// Makes a new hand-over timer and subscribes to device notifications (once: a later call keeps
// the subscription in force); True when the framework accepted it.
bool Register_Callback();
// What the framework calls with a notification record: records it and arms the timer. It may
// be called on any thread.
void mobiledevice_notification_callback(const void* record);
// Acts on the notifications recorded since the last trigger, oldest first.
void Callback_Trigger();
// Connects to the recorded device, checks and validates its pairing and starts its session.
bool connect();
// A constant framework string holding `text`.
const void* CFSTR(const std::string& text);
// A view of the memory at `address` (no copy, no size of its own).
platform::MemoryBlock GetMemoryBlockFromAddress(uintptr_t address);

// Starts the file service, opens its connection and reads the device information.
bool Open_AFC();
bool GetDeviceInfo();
bool GetFileInfo(const std::string& devicePath);
// Copies the device file into `dest`. The copy is written beside `dest` and replaces it only
// when the whole file arrived with the size the device reported; a failed, short or cancelled
// copy leaves `dest` as it was. With showProgress it drives the progress window's file bar.
// Stops when Module1::CancelList is set. True when `dest` now holds the device's file.
bool getFile(const std::string& devicePath, const platform::FolderItemRef& dest, bool showProgress = false);
// Writes the whole local file to the device path; the device's file is replaced only by a
// complete copy. True when every byte was written.
bool putfile(const platform::FolderItemRef& source, const std::string& devicePath);
// Fetches the four database files into the temporary folder; databaseReady becomes True when
// "iTunesDB" arrived whole (the other three are optional).
void getDatabase();

// The device path of a song's Location (":"-separated, with an empty first field): every ":"
// becomes "/". Empty when a field is empty, "." or "..", or holds "/", so that no Location can
// name a place the song does not lie in.
std::string devicePathFromLocation(const std::string& location);

// Appends `message` to the diagnostic log when displayiPhoneBuffer is on.
void writeLog(const std::string& message);

} // namespace MobileDevice
