/*
 * Stores test answers and faults in shared seam objects. Failing and slow reads share a single
 * slot, so creating either replaces what was there, and destroying either empties it.
 */
#include "platform/testing/SystemSeams.h"

#include "platform/files/Seams.h"

namespace platform::testing {

// Also lifts an earlier failGestalt(), so whichever of the two was called last decides.
void SystemSeams::setSystemVersion(int32_t bcdVersion)
{
    seams::systemSeam().gestaltFails = false;
    seams::systemSeam().systemVersion = bcdVersion;
}

void SystemSeams::failGestalt()
{
    seams::systemSeam().gestaltFails = true;
}

// The answer is kept per pair of function and library; a second call for the same pair replaces
// the first.
void SystemSeams::setFunctionAvailable(const std::string& function, const std::string& library, bool available)
{
    seams::systemSeam().functionAvailable[{function, library}] = available;
}

void SystemSeams::setApplicationFolder(const std::string& path)
{
    seams::systemSeam().applicationFolder = path;
}

void SystemSeams::setScreens(const std::vector<std::pair<int, int>>& availableSizes)
{
    seams::systemSeam().screens = availableSizes;
}

void SystemSeams::setApplicationsFolder(const std::string& path)
{
    seams::systemSeam().applicationsFolder = path;
}

void SystemSeams::reset()
{
    seams::systemSeam() = seams::SystemSeam{};
}

FailingReads::FailingReads(const std::string& fileName, int64_t failFrom, int error)
{
    seams::readFaultSeam() = seams::ReadFaultSeam{fileName, failFrom, error};
}

FailingReads::~FailingReads()
{
    seams::readFaultSeam().reset();
}

// The -1 and 0 fill the places where FailingReads puts its byte limit and error.
SlowReads::SlowReads(const std::string& fileName, int msPerRead)
{
    seams::readFaultSeam() = seams::ReadFaultSeam{fileName, -1, 0, msPerRead};
}

SlowReads::~SlowReads()
{
    seams::readFaultSeam().reset();
}

FailingFlushes::FailingFlushes(int error)
{
    seams::flushFaultSeam() = error;
}

// Zero stands for no fault, so flushes stop failing here.
FailingFlushes::~FailingFlushes()
{
    seams::flushFaultSeam() = 0;
}

} // namespace platform::testing
