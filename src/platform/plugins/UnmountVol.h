#pragma once

#include <cstdint>

namespace platform {

// Classic result codes of the unmount call.
enum UnmountError : int32_t {
    kUnmountNoError = 0,
    kNoSuchVolume = -35,        // nsvErr: no mounted volume has that reference number or name
    kVolumeBusy = -47,          // fBsyErr: the system refused (files still open, not allowed)
    kNoUnmountService = -58,    // extFSErr: no way to unmount this volume on this machine
};

// Unmounts one mounted volume. `vRefNum` (FolderItem::MacVRefNum of the volume) picks it; when
// it is 0, the name in `volumeName` does: a classic name buffer, byte 0 the name's length and
// then that many bytes (at most 63). Returns 0 when the volume is gone, else a negative error
// code above.
//
// A real mount is unmounted through udisks ("udisksctl unmount -b <device>"), run without a
// shell interpreter; a folder that the test seam registered as a volume is unregistered, and
// the seam records the request.
int32_t UnmountVol(const void* volumeName, int32_t vRefNum);

} // namespace platform
