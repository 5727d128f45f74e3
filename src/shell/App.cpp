/*
 * Wraps the framework's application object and answers when the program was built and where its
 * executable lies.
 */
#include "shell/App.h"

#include "platform/files/SpecialFolder.h"

App::App(int& argc, char** argv) : platform::Application(argc, argv)
{
}

App::~App() = default;

App* App::instance()
{
    return dynamic_cast<App*>(platform::Application::instance());
}

platform::Ref<platform::Date> App::BuildDate()
{
    // The constant is taken as seconds since the Unix epoch.
    const auto builtAt = static_cast<std::time_t>(MELODRIFT_BUILD_EPOCH);
    return platform::makeRef<platform::Date>(platform::Date::fromUnixTime(builtAt));
}

platform::FolderItemRef App::ExecutableFile()
{
    return platform::SpecialFolder::ExecutableFile();
}
