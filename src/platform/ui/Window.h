#pragma once

#include "platform/core/Property.h"

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace platform {

class Control;
struct ControlDesign;
class Timer;
class MenuBar;

// How a window is framed and how it behaves when shown.
enum class WindowKind {
    Document, // an ordinary window (the default)
    Modal,    // a dialog: Show() shows it without waiting, ShowModal() makes it application-modal
    Sheet,    // shown within a parent: window-modal over it, against its top edge
    Drawer,   // shown within a parent: a tool window kept against the parent's right or left side
    Floating, // a tool window that stays above the program's other windows
    Plain,    // a plain window
};

// Where a window appears when it is first shown (unless code has set Left or Top by then).
enum class WindowPlacement {
    Default,          // at Left and Top as designed
    MainScreenCentre, // centred on the main screen
    ParentCentre,     // centred on the window that was active when it was shown
};

// A window's design settings. Every member starts at the framework's default, which is what a
// Window has before its design is applied, so a window class gives only what differs:
//
//     setDesign({.title = "Settings", .kind = WindowKind::Modal, .width = 515, .height = 622});
struct WindowDesign {
    std::string title{};
    WindowKind kind = WindowKind::Document;
    WindowPlacement placement = WindowPlacement::Default;
    int width = 100;
    int height = 100;
    int minWidth = 64;
    int maxWidth = 32000;
    int minHeight = 64;
    int maxHeight = 32000;
    bool resizable = true;
    bool visible = true;
    bool closeButton = true;
    bool minimizeButton = true;
    bool maximizeButton = true;
};

// Sides of ShowWithin for a drawer.
enum DrawerSide : int { DrawerRight = 2, DrawerLeft = 3 };

// Base of the program's windows. A window class derives from WindowInstance<X> (WindowInstance.h)
// so that it has one implicit instance; its constructor applies the design settings (Title,
// sizes, kind) and adds its controls with addControl, binding their events to its handlers.
//
// Geometry: Left and Top are the screen position of the window's client area (below the frame;
// for a drawer, see ShowWithin); Width and Height are the size of its content area, in which
// the controls' bounds are given. A menu bar, where a window has one, sits above the content and
// is not counted in Height. Sizes are clamped to MinWidth...MaxWidth, MinHeight...MaxHeight.
//
// Events are virtual members; the platform calls every one through invokeGuarded, so an
// exception escaping a handler reaches the default report and the program goes on.
//
// Lifetime: Close() runs Event_Close, hides the window and, for an implicit instance, ends it:
// the next X::instance() builds a fresh window at its design layout. The closed object itself is
// deleted once the event loop has returned to the level at which Close was called, so a handler
// of the window may go on to its end after calling Close; it should not touch the window again.
// A closed window ignores Show, ShowModal and ShowWithin.
class Window {
public:
    explicit Window(const std::string& className);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Each starts at WindowDesign's default.
    Property<std::string> Title;
    Property<int> Left;
    Property<int> Top;
    Property<int> Width;
    Property<int> Height;
    Property<int> MinWidth;
    Property<int> MaxWidth;
    Property<int> MinHeight;
    Property<int> MaxHeight;
    Property<bool> Resizable;
    // True while the window is shown, or is about to be: a window created visible (the design
    // default) is shown when the code that created it returns to the event loop, unless that code
    // showed it within a parent, showed it modally or hid it first.
    Property<bool> Visible;
    // The frame's buttons; applied when the window is next shown.
    Property<bool> CloseButton;
    Property<bool> MinimizeButton;
    Property<bool> MaximizeButton;

    void setKind(WindowKind kind);
    WindowKind kind() const { return m_kind; }
    void setPlacement(WindowPlacement placement) { m_placement = placement; }
    WindowPlacement placement() const { return m_placement; }
    // Applies a whole design: every setting above, the kind and the placement. A window class
    // calls it while it is built, before adding its controls.
    void setDesign(const WindowDesign& design);

    // Shows the window in front, not modal, and returns at once. A drawer within a parent stays
    // attached to it; a sheet is let go and becomes a window of its own.
    void Show();
    // Shows the window application-modal and returns when it has closed. In a cooperative thread
    // only that thread waits; on the main thread a nested event loop runs meanwhile.
    void ShowModal();
    // Shows the window within `parent` and returns at once.
    // - A drawer is attached to the parent's right side (side DrawerRight, also for any side but
    //   DrawerLeft) or left side (DrawerLeft) and follows the parent when it moves or resizes.
    //   While attached, the drawer's Left is its distance from that side and its Top the distance
    //   of its top from the parent's content top (0, 0: flush against the side, level with the
    //   content); Width and Height are its own size. Setting them moves it along.
    // - Any other kind is shown as a sheet: window-modal over the parent, centred across it and
    //   level with the top of its content.
    void ShowWithin(Window& parent, int side = 0);
    // ShowWithin as a sheet, returning when the window has closed (waits as ShowModal does).
    void ShowModalWithin(Window& parent);
    void Hide();
    void Close();
    // Repaints the window at once (erasing the background first when asked).
    void Refresh(bool eraseBackground = true);

    // The window's own events.
    virtual void Event_Open() {}
    virtual void Event_Close() {}
    // Raised repeatedly while the user drags the window's size.
    virtual void Event_Resizing() {}
    // Raised when the size has changed: once the user stops dragging, and after each change that
    // code makes to Width or Height.
    virtual void Event_Resized() {}
    // A key that no control took. The key is the typed character, or the framework's code for a
    // special key: Chr(28) left, Chr(29) right, Chr(30) up, Chr(31) down, Chr(13) Return,
    // Chr(3) Enter, Chr(9) Tab, Chr(8) Backspace, Chr(127) forward delete, Chr(27) Escape,
    // Chr(1) Home, Chr(4) End, Chr(11) Page Up, Chr(12) Page Down. True marks it handled.
    //
    // Escape that neither a control nor this event took is the desktop's Cancel: it presses the
    // window's visible, enabled push button captioned "Cancel". A dialog (a modal window or a
    // sheet) without one is dismissed instead: its "No" button is pressed, else its "OK" button,
    // and a dialog with no push button at all closes. A push button marked Cancel answers Escape
    // itself, before any of this (PushButton.h).
    virtual bool Event_KeyDown(const std::string& key) { (void)key; return false; }
    // A press of the mouse button in the window's content that no control took, at (x, y) in
    // content coordinates. True marks it handled.
    virtual bool Event_MouseDown(int x, int y) { (void)x; (void)y; return false; }

    // Adopts `control` (a member of the window class) under `name`: puts its widget into the
    // window's content and names it. The control's current bounds are its design bounds; its
    // Lock* anchors are applied on every later change of the window's size.
    void addControl(const std::string& name, Control& control);
    // Gives `control` its design bounds and anchors, then adopts it as above. With NAMED_CONTROL
    // (Control.h) the member's name is spelled once: addControl(NAMED_CONTROL(OKButton), {...}).
    void addControl(const std::string& name, Control& control, const ControlDesign& design);
    // Names a timer of the window, for its failure reports ("ListTimer.Action"). A timer shows
    // nothing and is not among controls().
    void addControl(const std::string& name, Timer& timer);
    // The window's controls in the order they were added.
    const std::vector<Control*>& controls() const { return m_controls; }
    Control* control(const std::string& name) const;

    // Gives the window its menu bar (not owned): MenuBar::installOn receives the window's
    // top-level QWidget (a plain QWidget, not a QMainWindow); the window keeps the QMenuBar that
    // installOn puts among its children across the top, the content below it.
    void setMenuBar(MenuBar* menuBar);
    MenuBar* menuBar() const { return m_menuBar; }

    const std::string& className() const { return m_className; }
    bool isClosed() const;

    // Platform internals.
    QWidget* widget() const;        // the top-level widget
    QWidget* contentWidget() const; // the parent of the controls' widgets
    struct Impl;
    Impl* impl() const { return m_impl.get(); }
    // Runs the Open event (WindowInstance calls it once the object is built) and schedules the
    // initial show of a visible window.
    void open();

protected:
    // Called by Close() after the window has been hidden; WindowInstance ends the instance here.
    virtual void releaseInstance() {}
    // Hands a closed window to the deferred deletion (see Lifetime above).
    static void retire(std::unique_ptr<Window> window);

private:
    friend struct Impl;
    std::string m_className;
    WindowKind m_kind;
    WindowPlacement m_placement;
    MenuBar* m_menuBar = nullptr;
    std::vector<Control*> m_controls;
    std::unique_ptr<Impl> m_impl;
};

// Closes every window that is still open (their Close events run) and deletes the closed
// implicit instances. Tests call it to start from no windows. Implicit instances still open when
// the GUI application is destroyed are deleted then, without their Close events.
void closeAllWindows();

// The window that has the focus, or null.
Window* frontmostWindow();

} // namespace platform
