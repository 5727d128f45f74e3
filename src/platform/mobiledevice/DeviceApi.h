#pragma once

// The calling convention of the device library (library/), which the program loads by path and
// whose functions it looks up by name at each call. This header holds only the shapes of those
// functions and of the one record the library hands out; both sides include it.
//
// Every handle (device, service, connection, dictionary, constant string) is an opaque,
// pointer-sized value owned by the library; file references are 64-bit numbers. Every result
// is a 32-bit code, 0 meaning success, except AMDeviceIsPaired, whose 0 means "not paired".
// The library checks every handle it is given and answers a handle it does not know with an
// error code instead of touching memory.

#include <cstdint>

extern "C" {

// What a device notification carries: the device it is about and what happened to it.
struct MDNotificationRecord {
    void* device;
    uint32_t message;
};

enum : uint32_t {
    kMDMessageConnected = 1,
    kMDMessageDisconnected = 2,
};

// Handed to AMDeviceNotificationSubscribe; called with the address of a record that is valid
// only for the duration of the call. The real backend calls it on a thread of its own.
using MDNotificationCallback = void (*)(const MDNotificationRecord* record);

// File open modes.
enum : uint64_t {
    kAFCModeRead = 1,
    kAFCModeWrite = 3,
};

// Error codes of this library (beyond what a backend passes on from below).
enum : int32_t {
    kMDErrorUnknownHandle = -1, // a handle the library never gave out or has ended
    kMDErrorNoDevice = -2,      // the device is gone
    kMDErrorRefusedPath = -3,   // a device path with an empty, "." or ".." component
    kMDErrorNotFound = -4,      // no such device file
    kMDErrorIO = -5,            // a read or write failed
    kMDErrorNotConnected = -6,  // the step needs an earlier one first (connect, session)
    kMDErrorBadArgument = -7,
};

using AMDeviceNotificationSubscribeFn = int32_t (*)(MDNotificationCallback callback, uint32_t unused1, uint32_t unused2,
                                                    uint32_t unused3, void** subscription);
using AMDeviceNotificationUnsubscribeFn = int32_t (*)(void* subscription);
using AMDeviceFn =
    int32_t (*)(void* device); // Connect, IsPaired, ValidatePairing, StartSession, StopSession, Disconnect
using AMDeviceStartServiceFn = int32_t (*)(void* device, const void* serviceName, void** service, void* unused);
using AFCConnectionOpenFn = int32_t (*)(void* service, uint32_t ioTimeout, void** connection);
using AFCConnectionCloseFn = int32_t (*)(void* connection);
using AFCDeviceInfoOpenFn = int32_t (*)(void* connection, void** dictionary);
using AFCFileInfoOpenFn = int32_t (*)(void* connection, const char* path, void** dictionary);
using AFCKeyValueReadFn = int32_t (*)(void* dictionary, const char** key, const char** value);
using AFCKeyValueCloseFn = int32_t (*)(void* dictionary);
using AFCFileRefOpenFn = int32_t (*)(void* connection, const char* path, uint64_t mode, uint64_t* fileRef);
using AFCFileRefReadFn = int32_t (*)(void* connection, uint64_t fileRef, void* buffer, uint32_t* length);
using AFCFileRefWriteFn = int32_t (*)(void* connection, uint64_t fileRef, const void* data, uint32_t length);
using AFCFileRefCloseFn = int32_t (*)(void* connection, uint64_t fileRef);
using AFCPathFn = int32_t (*)(void* connection, const char* path); // AFCRemovePath
using AFCRenamePathFn = int32_t (*)(void* connection, const char* from, const char* to);
using MakeConstantStringFn = const void* (*)(const char* text);

} // extern "C"
