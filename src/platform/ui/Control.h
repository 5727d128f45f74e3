#pragma once

#include "platform/core/Property.h"

#include <string>

class QWidget;

namespace platform {

class Window;

// Base of every control placed on a window. A control is a member of its window class; the
// window's _CreateControls0 adds it under its name (Window::addControl), which puts its widget
// into the window and sets its Qt object name and accessible description to that name.
// Bounds are in the window's content coordinates, as designed; the Lock* anchors say which
// window edges the control keeps its distance to when the window is resized.
class Control {
public:
    Control();
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Property<int> Left;
    Property<int> Top;
    Property<int> Width;
    Property<int> Height;
    Property<bool> Visible{true};
    Property<bool> Enabled{true};
    Property<std::string> HelpTag;
    Property<bool> LockLeft{true};
    Property<bool> LockTop{true};
    Property<bool> LockRight{false};
    Property<bool> LockBottom{false};

    const std::string& Name() const { return m_name; }
    Window* window() const { return m_window; }
    void Refresh(bool eraseBackground = true);
    void SetFocus();

    // Platform internals: the widget that shows the control (null for controls that show
    // nothing, such as timers), and the hook by which the window adopts it.
    QWidget* widget() const { return m_widget; }
    virtual void attach(Window* window, const std::string& name);

protected:
    // Subclasses create their widget in their constructor and hand it over here; the base binds
    // the properties above to it.
    void setWidget(QWidget* widget);

private:
    std::string m_name;
    Window* m_window = nullptr;
    QWidget* m_widget = nullptr;
};

} // namespace platform
