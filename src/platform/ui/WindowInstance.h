#pragma once

#include "platform/ui/Window.h"

#include <cassert>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

namespace platform {

namespace detail {
// The unqualified name of a class from its type info ("MainWindow" for ::MainWindow or
// shell::MainWindow).
std::string plainClassName(const std::type_info& type);
// Remembers how to end one class's instance, so that the windows still open when the GUI
// application is destroyed are deleted while it still exists (without their Close events).
void registerInstanceReset(void (*reset)());
}

// A window class with one implicit instance, reached by the class name:
//
//     class ProgressWindow : public platform::WindowInstance<ProgressWindow> { ... };
//     ProgressWindow::instance().ShowWithin(MainWindow::instance());
//
// instance() builds the window on first use (its constructor applies the design and adds the
// controls), runs its Open event and returns it; a window designed visible then appears when the
// caller returns to the event loop (see Window::Visible). exists() tells whether an instance is
// there without creating one. Close() ends the instance, so the next instance() builds a fresh
// window at its design layout.
//
// The window's object name and accessible description are the class name.
template<class X>
class WindowInstance : public Window {
public:
    static X& instance()
    {
        if (X* existing = slot())
            return *existing;
        assert(!constructing() && "X::instance() used inside X's own constructor");
        static const bool registered = (detail::registerInstanceReset(&resetAtExit), true);
        (void)registered;
        constructing() = true;
        X* window = new X();
        constructing() = false;
        slot() = window;
        // The Open event may close the window again; the caller still gets the (closed) object,
        // which stays valid until the event loop deletes it.
        window->open();
        return *window;
    }

    static bool exists() { return slot() != nullptr; }

protected:
    WindowInstance() : Window(detail::plainClassName(typeid(X))) {}
    explicit WindowInstance(const std::string& className) : Window(className) {}

    void releaseInstance() override
    {
        if (slot() == this)
            retire(std::unique_ptr<Window>(std::exchange(slot(), nullptr)));
    }

private:
    static void resetAtExit() { delete std::exchange(slot(), nullptr); }
    // A plain pointer, so that no static destructor deletes the window: a window still open when
    // exit() runs them would otherwise go in whatever order they run, after statics it uses.
    // The application's end deletes the windows while the toolkit is still there.
    static X*& slot()
    {
        static X* instance = nullptr;
        return instance;
    }
    static bool& constructing()
    {
        static bool flag = false;
        return flag;
    }
};

} // namespace platform
