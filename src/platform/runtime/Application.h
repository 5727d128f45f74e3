#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

void Quit(int exitCode);

// The one application object. Constructing it creates the GUI application (and with it the
// event loop), so it must exist before any window, timer or thread is made, and it must outlive
// them all. The program's own application class derives from it.
//
// Destroying it ends every cooperative thread that is still alive (their stacks are unwound, so
// their destructors run) before the GUI application goes away.
class Application {
public:
    Application(int& argc, char** argv);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The live application object, or null before one is made and after it is destroyed.
    static Application* instance();

    // The version texts of this build (build settings, compiled in).
    std::string ShortVersion() const;
    std::string LongVersion() const;
    // Test seam: these texts in place of the build's (nullopt: the build's again).
    static void setVersionTextsForTesting(std::optional<std::string> shortVersion,
                                          std::optional<std::string> longVersion);

    // Runs the event loop until Quit and returns the exit code given to Quit. When Quit was
    // called before Run (for example from a window's Open event during start-up), Run returns
    // at once with that code. The quit request is used up when Run returns, so a later Run (tests
    // do this) runs the loop again.
    int Run();

    // True from the first Quit until the application object is destroyed.
    bool isQuitting() const;

    // Platform internals.
    struct Impl;
    Impl& impl() const { return *m_impl; }

private:
    friend void Quit(int exitCode);

    std::unique_ptr<Impl> m_impl;
};

// However the program ends, it ends through the quit handler below: Quit; SIGTERM, which the
// event loop turns into a Quit; the desktop session's end; and an event loop ended from outside.
// exit() called while the application object lives (a library that ends the process when the
// display goes away) runs the exit handler instead (see setExitHandler).
//
// Asks the event loop to end with `exitCode`. It returns to its caller: the loop ends once the
// caller returns to it. Nested loops (modal waits on the main thread) end as well, and no new
// modal wait starts while quitting.
void Quit(int exitCode = 0);

// Runs `action` when the application object goes, before the toolkit does (after the event loop
// and the cooperative threads have ended), last registered first: for platform services that
// must finish their work (a library file still to be saved) while the toolkit is there.
void atApplicationEnd(std::function<void()> action);

// The program's own way out, which Quit takes first: the main window installs its closing here,
// so that every Quit, wherever it is asked for, runs the window's Close event (which saves what
// the program keeps) before the loop ends. The handler may call Quit itself; that inner call
// only ends the loop. Whatever the handler throws is reported, and the program still ends. An
// empty function removes the handler.
void setQuitHandler(std::function<void()> handler);

// What the program saves when the process ends under it through exit() (the display's connection
// broke and the toolkit ended the process): the handler runs from the exit handlers, once, while
// the application object lives, with no modal wait starting. The toolkit's own objects may be
// gone by then, so it must not touch a window's display: it saves what the program keeps and
// nothing more. The windows are left as they are; no static object deletes one. An empty
// function removes the handler.
void setExitHandler(std::function<void()> handler);

} // namespace platform
