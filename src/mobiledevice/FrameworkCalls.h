#pragma once

// Inside the device layer: how it calls a function of the device framework, and the file
// service's connection that the last Open_AFC left.

#include "mobiledevice/MobileDevice.h"

#include "platform/mobiledevice/DeviceApi.h"
#include "platform/mobiledevice/Framework.h"

namespace MobileDevice::detail {

inline const std::string kCR = "\r";

// The framework function `name`, looked up now in the MobileDevice library.
template<class Function>
Function framework(const char* name)
{
    return platform::mobiledevice::function<Function>(name, platform::mobiledevice::kMobileDeviceFramework);
}

inline void* connection()
{
    return afc_conn_Handle.Size() >= static_cast<int>(sizeof(void*)) ? afc_conn_Handle.PointerValue(0) : nullptr;
}

} // namespace MobileDevice::detail
