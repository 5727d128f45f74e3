/*
 * Gives the program its way into the device library and onto the Qt main thread.
 * installLibraryPaths registers a path mapping with System, and lookUp sends every library path
 * through System before opening it, so the mapping has to be installed before a framework path is
 * first looked up. Opened libraries are kept in one table behind a mutex, keyed by the resolved
 * path, so both framework paths share one handle.
 */
#include "platform/mobiledevice/Framework.h"

#include "platform/files/System.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace platform::mobiledevice {

std::string deviceLibraryPath() { return MELODRIFT_DEVICE_LIBRARY; }

void installLibraryPaths()
{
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
        std::lock_guard<std::mutex> lock(mutex);
        auto it = opened.find(path);
        if (it != opened.end()) {
            library = it->second;
        } else if (!path.empty()) {
            // A failed open is not remembered, so the next lookup of this path tries again.
            library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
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
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Queued delivery makes the work wait for the event loop even when the caller is already on
    // the main thread.
    QMetaObject::invokeMethod(
        app, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

bool isMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace platform::mobiledevice
