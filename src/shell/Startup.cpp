#include "shell/Startup.h"

#include "shell/App.h"
#include "shell/MainWindow.h"
#include "shell/Menu.h"
#include "shell/Module1.h"
#include "shell/Pictures.h"

#include "platform/mobiledevice/Framework.h"

#include <memory>

namespace shell {
platform::Ref<FileType> pAny;
} // namespace shell

namespace shell {

void _InitFileTypes()
{
    auto any = platform::makeRef<shell::FileType>();
    any->Name = "any";
    any->Extensions = "";
    any->MacType = "????";
    any->MacCreator = "????";
    shell::pAny = any;
}

App* _NewAppInstance(int& argc, char** argv)
{
    App* app = new App(argc, argv);
    app->setMenuBar(&Menu::instance());
    return app;
}

void _MakeDefaultView()
{
    MainWindow::instance();
}

int _Main(int& argc, char** argv)
{
    // The plug-in classes are part of the platform layer and need no binding at run time.
    _InitFileTypes();
    // The device framework's paths stand for the device library of this build.
    platform::mobiledevice::installLibraryPaths();
    std::unique_ptr<App> app(_NewAppInstance(argc, argv));
    _ApplicationAddMenuHandlers();
    _MakeDefaultView();
    const int exitCode = app->Run();
    // The windows go before the application object that their widgets belong to.
    shell::releaseAllPictures();
    app.reset();
    shell::pAny = nullptr;
    return exitCode;
}

int programEntry(int& argc, char** argv)
{
    const int exitCode = _Main(argc, argv);
    Module1::releaseModuleState();
    return exitCode;
}

std::string versionFileAddress(const std::string& host)
{
    if (host.empty())
        return "";
    return "http://" + host + "/melodrift/melodrift_version4.txt";
}

std::string versionHost()
{
    return MELODRIFT_VERSION_HOST;
}

} // namespace shell
