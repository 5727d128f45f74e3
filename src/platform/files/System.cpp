#include "platform/files/System.h"

#include "platform/files/Seams.h"

#include <dlfcn.h>

namespace platform::System {

namespace {

// There is no Mac OS version here. The program refuses to start below 10.3.9, so the platform
// reports a version above that.
constexpr int32_t kReportedSystemVersion = 0x1040;

std::function<std::string(const std::string&)>& libraryPathResolver()
{
    static std::function<std::string(const std::string&)> resolver;
    return resolver;
}

} // namespace

bool Gestalt(const std::string& selector, int32_t& result)
{
    const seams::SystemSeam& seam = seams::systemSeam();
    if (seam.gestaltFails || selector != "sysv")
        return false;
    result = seam.systemVersion.value_or(kReportedSystemVersion);
    return true;
}

bool IsFunctionAvailable(const std::string& function, const std::string& libraryPath)
{
    const seams::SystemSeam& seam = seams::systemSeam();
    if (auto it = seam.functionAvailable.find({function, libraryPath}); it != seam.functionAvailable.end())
        return it->second;
    const std::string path = resolveLibraryPath(libraryPath);
    // An empty path would make dlopen hand back the program itself.
    if (function.empty() || path.empty())
        return false;
    void* library = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return false;
    const bool found = dlsym(library, function.c_str()) != nullptr;
    dlclose(library);
    return found;
}

std::string resolveLibraryPath(const std::string& libraryPath)
{
    const auto& resolver = libraryPathResolver();
    return resolver ? resolver(libraryPath) : libraryPath;
}

void setLibraryPathResolver(std::function<std::string(const std::string&)> resolver)
{
    libraryPathResolver() = std::move(resolver);
}

} // namespace platform::System
