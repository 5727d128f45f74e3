/*
 * Finds the device library, opens it and hands out the addresses of its functions, and passes work
 * to the Qt main thread. installLibraryPaths() has to run before lookUp() is given one of the two
 * framework paths, because it registers the resolver that lookUp() reaches through
 * System::resolveLibraryPath(). The path is worked out anew at each lookup, while opened libraries
 * stay in a table shared by all threads.
 */
#include "platform/mobiledevice/Framework.h"

#include "platform/files/System.h"
#include "platform/runtime/StartupReport.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <climits>
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace platform::mobiledevice {

namespace {

std::string& testLibraryPath()
{
    static std::string path;
    return path;
}

} // namespace

std::string deviceLibraryBeside(const std::string& executablePath)
{
    if (executablePath.empty() || executablePath[0] != '/')
        return {};
    // The leading slash checked above guarantees that rfind finds one. For "/opt/app/bin/player"
    // the folder is "/opt/app/bin/"; the setting is appended to it, and ".." parts are then folded
    // as text, without looking at the disk.
    const std::string folder = executablePath.substr(0, executablePath.rfind('/') + 1);
    return std::filesystem::path(folder + MELODRIFT_DEVICE_LIBRARY_FROM_PROGRAM).lexically_normal().string();
}

std::string deviceLibraryPath()
{
    if (!testLibraryPath().empty())
        return testLibraryPath();
    const std::string configured = MELODRIFT_DEVICE_LIBRARY;
    if (!configured.empty())
        return configured;
    char executable[PATH_MAX];
    // readlink writes no terminating zero, so the string below is built from the returned size.
    const ssize_t size = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (size <= 0)
        return {};
    return deviceLibraryBeside(std::string(executable, static_cast<size_t>(size)));
}

void setDeviceLibraryPathForTesting(const std::string& path)
{
    testLibraryPath() = path;
}

void installLibraryPaths()
{
    static bool reported = false;
    if (!reported) {
        reported = true;
        addStartupReportLine([] {
            const std::string path = deviceLibraryPath();
            void* library = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (library)
                dlclose(library);
            return "device library " + path + (library ? " (loads)" : " (does not load)");
        });
    }
    System::setLibraryPathResolver([](const std::string& path) -> std::string {
        if (path == kMobileDeviceFramework || path == kCarbonFramework)
            return deviceLibraryPath();
        return path;
    });
}

void* lookUp(const std::string& name, const std::string& libraryPath)
{
    // A library, once opened, stays open for the run: the device library keeps the state of the
    // phones and subscriptions, which closing it would lose. Only the function is looked up anew.
    static std::mutex mutex;
    static std::map<std::string, void*> opened;
    const std::string path = System::resolveLibraryPath(libraryPath);
    void* library = nullptr;
    {
        // Finding and opening share one lock, so two threads asking for a new path do not both
        // open it.
        std::lock_guard<std::mutex> lock(mutex);
        auto it = opened.find(path);
        if (it != opened.end()) {
            library = it->second;
        } else if (!path.empty()) {
            library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            // A failed open is not recorded, so a later call tries again.
            if (library)
                opened[path] = library;
        }
    }
    void* found = library && !name.empty() ? dlsym(library, name.c_str()) : nullptr;
    if (!found)
        throw FunctionNotFoundException(name, libraryPath);
    return found;
}

void postToMainThread(std::function<void()> work)
{
    // Without an application object there is no event loop to queue on, and the work is dropped.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

bool isMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace platform::mobiledevice
