#pragma once

#include "platform/core/Property.h"

#include <string>

class QWidget;

namespace platform {

class Window;

// Which window edges a control keeps its distance to when the window is resized (the Lock*
// properties below). The framework's default keeps to the top and left edges, so a design gives
// only what differs: {.left = false, .right = true}.
struct Anchors {
    bool left = true;
    bool top = true;
    bool right = false;
    bool bottom = false;
};
inline constexpr Anchors kAnchorNone{false, false, false, false};
inline constexpr Anchors kAnchorAll{true, true, true, true};
inline constexpr Anchors kAnchorBottomRight{false, false, true, true};

// A control's place in its window's design: its bounds in the content, and its anchors.
struct ControlDesign {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    Anchors anchors{};
};

// Spells a control member's name once where the window adds it:
// addControl(NAMED_CONTROL(OKButton), {508, 171, 69, 20}) adds member OKButton as "OKButton".
#define NAMED_CONTROL(member) #member, member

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
    Property<bool> LockLeft{Anchors{}.left};
    Property<bool> LockTop{Anchors{}.top};
    Property<bool> LockRight{Anchors{}.right};
    Property<bool> LockBottom{Anchors{}.bottom};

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
