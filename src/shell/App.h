#pragma once

// The one application object. It holds no state of its own beyond the framework's; its three
// menu actions are the commands that work whatever window is active.

#include "platform/core/Date.h"
#include "platform/core/Ref.h"
#include "platform/files/FolderItemRef.h"
#include "platform/runtime/Application.h"

namespace platform {
class MenuBar;
}

class App : public platform::Application {
public:
    App(int& argc, char** argv);
    ~App() override;

    // The framework's application object as an App; null when none is one.
    static App* instance();

    // The application's menu bar (the single Menu instance); not owned.
    void setMenuBar(platform::MenuBar* menuBar) { m_menuBar = menuBar; }
    platform::MenuBar* MenuBar() const { return m_menuBar; }

    // The moment this build was made ($BuildDate), a new Date on each call.
    static platform::Ref<platform::Date> BuildDate();
    // The program's executable file; nil when it cannot be found.
    static platform::FolderItemRef ExecutableFile();

    // The commands that work whatever window is active. They use no state of the object, so
    // they are bound before any window exists.
    static bool _FilePreferences_Action();
    static bool _EditSelectAllnotiniTunes_Action();
    static bool _AdvancediPodSettings_Action();

private:
    platform::MenuBar* m_menuBar = nullptr;
};
