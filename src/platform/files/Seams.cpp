/*
 * Hands out function-local statics by reference, so what one caller stores stays for later
 * callers.
 */
#include "platform/files/Seams.h"

namespace platform::seams {

ShellHook& shellHook()
{
    static ShellHook hook;
    return hook;
}

VolumeSeam& volumeSeam()
{
    static VolumeSeam seam;
    return seam;
}

SystemSeam& systemSeam()
{
    static SystemSeam seam;
    return seam;
}

CopySeam& copySeam()
{
    static CopySeam seam;
    return seam;
}

// Empty until a caller assigns through the reference.
std::optional<ReadFaultSeam>& readFaultSeam()
{
    static std::optional<ReadFaultSeam> seam;
    return seam;
}

// Stays 0 until assigned, then keeps that value until overwritten.
int& flushFaultSeam()
{
    static int error = 0;
    return error;
}

} // namespace platform::seams
