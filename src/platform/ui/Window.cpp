#include "platform/ui/Window.h"

#include "platform/runtime/Application.h"
#include "platform/runtime/Report.h"
#include "platform/runtime/StartupReport.h"
#include "platform/runtime/Timer.h"
#include "platform/runtime/Wait.h"
#include "platform/ui/Control.h"
#include "platform/ui/EditField.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/UiDetail.h"
#include "platform/ui/WindowInstance.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PushButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QMenuBar>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWidget>

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// Every window object that exists (closed ones until they are deleted). Never destroyed, so it
// is usable from any static destructor.
std::vector<Window*>& liveWindows()
{
    static auto* windows = new std::vector<Window*>();
    return *windows;
}

// How long after the user's last size change the drag counts as finished.
constexpr int kResizeSettleMs = 200;

// How long after a window is shown its frame is still brought onto the screen when it moves or
// changes size: a window manager gives the frame its size only once the window is mapped.
constexpr int kFrameSettleMs = 1000;

// The start-up report (platform/runtime/StartupReport.h) is printed once no window has been shown
// for this long.
constexpr int kStartupReportQuietMs = 2000;

// The first line of a field's text, shortened for a report line.
std::string firstLine(const std::string& text)
{
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    if (line.size() > 72)
        line = line.substr(0, 72) + "...";
    return line;
}

void printStartupReport()
{
    for (Window* window : liveWindows()) {
        QWidget* top = window->widget();
        if (window->isClosed() || !top || !top->isVisible())
            continue;
        const QRect frame = top->frameGeometry();
        std::printf("window %s \"%s\" frame %d,%d %dx%d\n", window->className().c_str(), window->Title.get().c_str(),
                    frame.x(), frame.y(), frame.width(), frame.height());
        for (Control* control : window->controls()) {
            if (auto* field = dynamic_cast<EditField*>(control)) {
                const std::string text = field->Text.get();
                std::printf("  field %s: %zu bytes, \"%s\"\n", control->Name().c_str(), text.size(), firstLine(text).c_str());
            }
        }
    }
    for (const std::string& line : startupReportExtraLines())
        std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Restarted at each show, so the report waits for the windows that the start opens one by one.
void scheduleStartupReport()
{
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [] {
            printStartupReport();
            Quit(0);
        });
    }
    timer->start(kStartupReportQuietMs);
}

// Owns a closed window until Qt's deferred deletion runs, which happens only once the event loop
// is back at the level where Close was called (not inside a message box that a handler of the
// closed window is still waiting for).
class WindowReaper : public QObject {
public:
    explicit WindowReaper(std::unique_ptr<Window> window) : m_window(std::move(window)) {}

private:
    std::unique_ptr<Window> m_window;
};

// Held by shared_ptr so that it outlives the window: a modal wait and the queued first show can
// still read it after the window has been deleted.
struct SharedState {
    bool closed = false;
    bool hidden = false;
};

} // namespace

namespace detail {

// Gives the part after the last "::", so app::MainWindow becomes MainWindow. When demangling
// fails, the raw type name goes through the same steps.
std::string plainClassName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : type.name();
    std::free(demangled);
    const size_t colon = name.rfind("::");
    if (colon != std::string::npos)
        name = name.substr(colon + 2);
    return name;
}

namespace {
std::vector<void (*)()>& instanceResets()
{
    static auto* resets = new std::vector<void (*)()>();
    return *resets;
}

// Runs early in the GUI application's destructor, while widgets can still be deleted.
void deleteWindowsAtExit()
{
    for (void (*reset)() : instanceResets())
        reset();
    // Windows that went through retire() are waiting for a deferred delete. Sending those events
    // here deletes them while the application object still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

void registerInstanceReset(void (*reset)())
{
    // The exit routine is added at most once, with the first reset; added for each one, it would
    // run the whole list several times.
    if (instanceResets().empty() && QCoreApplication::instance())
        qAddPostRoutine(&deleteWindowsAtExit);
    instanceResets().push_back(reset);
}

QEvent::Type refreshRequestEventType()
{
    // Qt hands out a new number on each registration, so the static keeps one value for sender and
    // receiver to compare.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace detail

// The top-level widget of a window. The content widget (the controls' parent) fills it below the
// menu bar, if there is one.
class WindowWidget : public QWidget {
public:
    explicit WindowWidget(Window* owner) : m_owner(owner) {}
    // Called just before the window deletes this widget. Events that still arrive during the
    // deletion then find no owner and fall through to Qt.
    void forget() { m_owner = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Window* m_owner;
};

// Keeps a drawer or sheet in place while its parent moves or changes size.
class AttachmentFollower : public QObject {
public:
    explicit AttachmentFollower(Window* child) : m_child(child) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Window* m_child;
};

struct Window::Impl {
    Window* owner = nullptr;
    // These pointers turn null when Qt deletes the widget, which is why the code below tests them
    // before use.
    QPointer<WindowWidget> top;
    QPointer<QWidget> content;
    QPointer<QMenuBar> menuBarWidget;
    std::shared_ptr<SharedState> state = std::make_shared<SharedState>();

    bool live = false;               // open() has run: settings act on the widget at once
    bool pendingInitialShow = false; // shown when the creating code returns to the event loop
    bool visibilityDecided = false;  // code has shown or hidden the window itself
    bool positionSet = false;        // code gave Left or Top
    bool placed = false;             // the first-show placement has been done
    bool codeResizing = false;
    QElapsedTimer frameWatch;        // runs from a show while the frame may still change, until
                                     // code places or sizes the window itself
    int contentWidth = 100;
    int contentHeight = 100;
    QTimer* resizeSettle = nullptr;

    // Attachment to a parent (drawer or sheet).
    Window* parent = nullptr;
    bool asDrawer = false;
    int side = DrawerRight;
    // Created by attachTo and deleted by detachFromParent; it exists only while there is a parent.
    AttachmentFollower* follower = nullptr;
    // The windows attached to this one, not owned. attachTo and detachFromParent keep the list in
    // step with each child's parent pointer.
    std::vector<Window*> children;

    // A native menu bar takes no room in the widget and counts as 0. Otherwise this is the
    // difference between widget and content height: content 300 high under a bar of 24 needs a
    // widget of 324.
    int menuBarHeight() const
    {
        if (!menuBarWidget || menuBarWidget->isNativeMenuBar())
            return 0;
        return menuBarWidget->sizeHint().height();
    }

    void layoutChildren(int width, int height)
    {
        const int mb = menuBarHeight();
        if (menuBarWidget)
            menuBarWidget->setGeometry(0, 0, width, mb);
        if (content)
            content->setGeometry(0, mb, width, height);
    }

    // A maximum below the minimum gives way to it: limits of 200 and 150 hold the width at 200.
    int clampWidth(int width) const
    {
        return std::clamp(width, std::max(0, owner->MinWidth.stored()), std::max(owner->MinWidth.stored(), owner->MaxWidth.stored()));
    }
    int clampHeight(int height) const
    {
        return std::clamp(height, std::max(0, owner->MinHeight.stored()), std::max(owner->MinHeight.stored(), owner->MaxHeight.stored()));
    }

    // The limits describe the content, so the menu bar's height is added for the widget. A window
    // that is not resizable is fixed at its present content size instead.
    void applyConstraints()
    {
        if (!top)
            return;
        const int mb = menuBarHeight();
        if (owner->Resizable.stored()) {
            top->setMinimumSize(std::max(0, owner->MinWidth.stored()), std::max(0, owner->MinHeight.stored()) + mb);
            top->setMaximumSize(std::min(QWIDGETSIZE_MAX, std::max(owner->MinWidth.stored(), owner->MaxWidth.stored())),
                                std::min(QWIDGETSIZE_MAX, std::max(owner->MinHeight.stored(), owner->MaxHeight.stored()) + mb));
        } else {
            top->setFixedSize(contentWidth, contentHeight + mb);
        }
    }

    // Moves and sizes the controls by their anchors for a change of the content size.
    void applyAnchors(int oldWidth, int oldHeight, int newWidth, int newHeight)
    {
        const int dw = newWidth - oldWidth;
        const int dh = newHeight - oldHeight;
        if (dw == 0 && dh == 0)
            return;
        for (Control* control : owner->m_controls) {
            if (dw != 0) {
                if (control->LockRight.get()) {
                    if (control->LockLeft.get())
                        control->Width = control->Width.get() + dw;
                    else
                        control->Left = control->Left.get() + dw;
                }
            }
            if (dh != 0) {
                if (control->LockBottom.get()) {
                    if (control->LockTop.get())
                        control->Height = control->Height.get() + dh;
                    else
                        control->Top = control->Top.get() + dh;
                }
            }
        }
    }

    // Code runs Resized at once. User runs Resizing and leaves Resized to the settle timer. Silent
    // moves the controls but runs no event.
    enum class Cause { Code, User, Silent };

    void contentSizeChanged(int width, int height, Cause cause)
    {
        // Qt delivers a hidden widget's resize event only when it is shown, when codeResizing is
        // false again. The sizes match by then, so the controls do not move twice and no extra
        // event runs.
        if (width == contentWidth && height == contentHeight)
            return;
        const int oldWidth = contentWidth;
        const int oldHeight = contentHeight;
        // Stored before the controls move and the events run, so a handler that reads Width or
        // Height gets the new size, and one that sets the same size again ends at the test above.
        contentWidth = width;
        contentHeight = height;
        applyAnchors(oldWidth, oldHeight, width, height);
        if (cause == Cause::Silent)
            return;
        const std::string where = owner->className();
        if (cause == Cause::User) {
            // Each further change restarts the timer, so a whole drag gives many Resizing events
            // and one Resized when the size has settled.
            invokeGuarded([this] { owner->Event_Resizing(); }, (where + ".Resizing").c_str());
            if (resizeSettle)
                resizeSettle->start(kResizeSettleMs);
        } else {
            invokeGuarded([this] { owner->Event_Resized(); }, (where + ".Resized").c_str());
        }
    }

    // A size change made by code (or by the window's own constraints).
    void resizeContent(int width, int height, Cause cause)
    {
        if (!live || !top) {
            // Designing: the limits apply when the window opens.
            contentWidth = width;
            contentHeight = height;
            return;
        }
        width = clampWidth(width);
        height = clampHeight(height);
        const int mb = menuBarHeight();
        frameWatch.invalidate();
        codeResizing = true;
        if (!owner->Resizable.stored())
            top->setFixedSize(width, height + mb);
        else
            top->resize(width, height + mb);
        layoutChildren(width, height);
        codeResizing = false;
        contentSizeChanged(width, height, cause);
        if (parent)
            reposition();
    }

    void applyFlags()
    {
        if (!top)
            return;
        Qt::WindowFlags flags;
        WindowKind kind = owner->m_kind;
        // Only the local copy changes. m_kind is kept, so the window gets its own flags back when
        // it is next shown without a parent.
        if (parent && !asDrawer)
            kind = WindowKind::Sheet;
        switch (kind) {
        case WindowKind::Document:
        case WindowKind::Plain: flags = Qt::Window; break;
        case WindowKind::Modal:
        case WindowKind::Sheet: flags = Qt::Dialog; break;
        case WindowKind::Drawer: flags = Qt::Tool; break;
        case WindowKind::Floating: flags = Qt::Tool; break;
        }
        const bool drawer = kind == WindowKind::Drawer;
        const bool closeButton = owner->CloseButton.stored() && !drawer;
        const bool minimize = owner->MinimizeButton.stored() && !drawer;
        const bool maximize = owner->MaximizeButton.stored() && !drawer;
        // With all three buttons wanted, Qt's usual title bar will do. Once one is left out,
        // CustomizeWindowHint turns the defaults off, and the title and each remaining button have
        // to be asked for. A drawer asks for none of them.
        if (!closeButton || !minimize || !maximize) {
            flags |= Qt::CustomizeWindowHint;
            if (!drawer)
                flags |= Qt::WindowTitleHint;
            if (closeButton)
                flags |= Qt::WindowCloseButtonHint;
            if (minimize)
                flags |= Qt::WindowMinimizeButtonHint;
            if (maximize)
                flags |= Qt::WindowMaximizeButtonHint;
        }
        if (top->windowFlags() != flags) {
            // Hides the widget (the caller shows it again) and may move it by its frame; the
            // client area stays where it was.
            const QRect geometry = top->geometry();
            top->setWindowFlags(flags);
            top->setGeometry(geometry);
        }
    }

    void place()
    {
        if (placed || !top)
            return;
        // Set before the early returns below, so placement is tried once and later shows leave the
        // window where the user has moved it. A position given by code wins over m_placement.
        placed = true;
        if (positionSet)
            return;
        QRect area;
        switch (owner->m_placement) {
        case WindowPlacement::Default: return;
        case WindowPlacement::MainScreenCentre:
            if (QScreen* screen = QGuiApplication::primaryScreen())
                area = screen->availableGeometry();
            break;
        case WindowPlacement::ParentCentre:
            // The parent meant here is whichever window is active, not the one this window is
            // attached to. With no other window active, the main screen serves instead.
            if (QWidget* active = QApplication::activeWindow(); active && active != top)
                area = active->geometry();
            else if (QScreen* screen = QGuiApplication::primaryScreen())
                area = screen->availableGeometry();
            break;
        }
        if (area.isEmpty())
            return;
        const QSize size = top->size();
        // Centred across, but with a third of the free height above: a 400 x 300 window in a 1000
        // x 900 area at 0, 0 goes to 300, 200.
        top->setGeometry(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 3,
                         size.width(), size.height());
    }

    // Places an attached drawer or sheet against its parent.
    void reposition()
    {
        if (!parent || !top || !parent->m_impl->top)
            return;
        QWidget* parentTop = parent->m_impl->top;
        const QRect parentFrame = parentTop->frameGeometry();
        const QRect parentClient = parentTop->geometry();
        const int parentContentTop = parentClient.y() + parent->m_impl->menuBarHeight();
        const QRect client = top->geometry();
        const QRect frame = top->frameGeometry();
        const int frameLeft = client.x() - frame.x();
        const int frameRight = frame.right() - client.right();
        const int width = client.width();
        const int height = client.height();
        int x = 0;
        int y = 0;
        if (asDrawer) {
            // Against the chosen side, else the other one, never off the parent's screen.
            const int along = owner->Left.stored();
            const int frameTop = client.y() - frame.y();
            const int frameWidth = frameLeft + width + frameRight;
            const QRect area = detail::availableAreaFor(parentFrame);
            const int frameX = detail::drawerFrameLeft(parentFrame, frameWidth, side == DrawerLeft, along, area);
            const QRect wanted(frameX, parentContentTop + owner->Top.stored() - frameTop, frameWidth, frame.height());
            const QPoint inside = detail::frameInside(wanted, area);
            x = frameX + frameLeft;
            y = inside.y() + frameTop;
        } else {
            x = parentClient.x() + (parentClient.width() - width) / 2;
            y = parentContentTop;
        }
        if (client.topLeft() != QPoint(x, y))
            top->setGeometry(x, y, width, height);
    }

    // Moves a window of its own (not a drawer or sheet) so that its frame is on the screen that
    // shows most of it.
    void keepFrameOnScreen()
    {
        if (!top || parent || !top->isVisible())
            return;
        const QRect frame = top->frameGeometry();
        const QPoint inside = detail::frameInside(frame, detail::availableAreaFor(frame));
        if (inside != frame.topLeft())
            top->setGeometry(top->geometry().translated(inside - frame.topLeft()));
    }

    // After a show, until the frame has settled.
    void keepSettlingFrameOnScreen()
    {
        if (frameWatch.isValid() && frameWatch.elapsed() < kFrameSettleMs)
            keepFrameOnScreen();
    }

    void detachFromParent()
    {
        if (!parent)
            return;
        // This edits the parent's list, so code that closes or detaches all children must loop
        // over a copy of it.
        auto& siblings = parent->m_impl->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), owner), siblings.end());
        if (follower) {
            if (parent->m_impl->top)
                parent->m_impl->top->removeEventFilter(follower);
            delete follower;
            follower = nullptr;
        }
        parent = nullptr;
        // The Qt parent has to go as well, or Qt would delete this widget together with the
        // parent's. setParent hides the widget, so it is shown again if it was visible, except
        // when the window is closing.
        if (top && top->parentWidget()) {
            const bool wasVisible = top->isVisible();
            top->setParent(nullptr, top->windowFlags());
            if (wasVisible && !state->closed)
                top->show();
        }
    }

    void attachTo(Window& newParent, bool drawer, int newSide)
    {
        // Attaching again to the same parent keeps the follower and the list entry and only
        // updates the drawer setting and side, so a child is never listed twice.
        if (parent != &newParent)
            detachFromParent();
        asDrawer = drawer;
        side = newSide == DrawerLeft ? DrawerLeft : DrawerRight;
        if (parent != &newParent) {
            parent = &newParent;
            newParent.m_impl->children.push_back(owner);
            follower = new AttachmentFollower(owner);
            if (newParent.m_impl->top)
                newParent.m_impl->top->installEventFilter(follower);
        }
        // Qt::Window keeps the widget a window of its own; without it, setParent would embed it in
        // the parent's widget.
        if (top && newParent.m_impl->top && top->parentWidget() != newParent.m_impl->top) {
            top->hide();
            top->setParent(newParent.m_impl->top, top->windowFlags() | Qt::Window);
        }
    }

    void showNow(Qt::WindowModality modality)
    {
        if (!top)
            return;
        pendingInitialShow = false;
        visibilityDecided = true;
        state->hidden = false;
        applyFlags();
        if (top->isVisible() && top->windowModality() != modality)
            top->hide(); // Qt takes a new modality only when the window is shown again
        top->setWindowModality(modality);
        place();
        if (parent)
            reposition();
        top->show();
        if (parent) {
            reposition(); // the frame is known now
        } else {
            frameWatch.start();
            keepFrameOnScreen();
            QPointer<WindowWidget> self(top);
            for (int delay : {0, kFrameSettleMs / 4, kFrameSettleMs - 50})
                QTimer::singleShot(delay, top, [this, self] {
                    if (self)
                        keepSettlingFrameOnScreen();
                });
        }
        top->raise();
        top->activateWindow();
        if (startupReportRequested())
            scheduleStartupReport();
    }

    // A window shown as a dialog: modal, or a sheet over a parent.
    bool isDialog() const
    {
        return owner->m_kind == WindowKind::Modal || owner->m_kind == WindowKind::Sheet || (parent && !asDrawer);
    }

    // Escape that no control and not the window's KeyDown took (see Window.h). True when it
    // pressed a button or closed the window. The button is chosen by its caption whatever its
    // state, so a hidden or disabled Cancel makes Escape do nothing rather than press another.
    bool answerEscape()
    {
        PushButton* cancel = nullptr;
        PushButton* no = nullptr;
        PushButton* ok = nullptr;
        bool hasButtons = false;
        for (Control* control : owner->m_controls) {
            auto* button = dynamic_cast<PushButton*>(control);
            if (!button)
                continue;
            hasButtons = true;
            const std::string caption = button->Caption.get();
            PushButton** slot = caption == "Cancel" ? &cancel : caption == "No" ? &no : caption == "OK" ? &ok : nullptr;
            if (slot && !*slot)
                *slot = button;
        }
        PushButton* target = cancel;
        if (!target && isDialog())
            target = no ? no : ok;
        if (target) {
            if (!target->Visible.get() || !target->Enabled.get())
                return false;
            target->Push();
            return true;
        }
        if (!hasButtons && isDialog()) {
            owner->Close();
            return true;
        }
        return false;
    }

    // Hide() ends the wait as well as Close(). showNow has just cleared `hidden`, so an earlier
    // Hide() does not end it at once. The condition captures the shared state and not the window,
    // which may be deleted meanwhile.
    void waitForClose()
    {
        std::shared_ptr<SharedState> watched = state;
        waitUntil([watched] { return watched->closed || watched->hidden; });
    }
};

void WindowWidget::closeEvent(QCloseEvent* event)
{
    // The window decides: Close() runs the Close event and ends the instance.
    event->ignore();
    if (m_owner)
        m_owner->Close();
}

void WindowWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_owner)
        return;
    Window::Impl* d = m_owner->impl();
    const int width = event->size().width();
    const int height = std::max(0, event->size().height() - d->menuBarHeight());
    d->layoutChildren(width, height);
    if (!d->codeResizing && d->live)
        d->contentSizeChanged(width, height, Window::Impl::Cause::User);
    if (d->parent)
        d->reposition(); // a drawer on the left moves with its own width
    else
        d->keepSettlingFrameOnScreen();
}

void WindowWidget::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (m_owner && !m_owner->impl()->parent)
        m_owner->impl()->keepSettlingFrameOnScreen();
}

void WindowWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The frame's size is known once the window is on screen; place a drawer or sheet again.
    if (m_owner && m_owner->impl()->parent) {
        QPointer<WindowWidget> self(this);
        // Runs after control returns to the event loop. The owner is tested again because forget()
        // may have been called in between.
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_owner)
                self->m_owner->impl()->reposition();
        });
    }
}

void WindowWidget::keyPressEvent(QKeyEvent* event)
{
    if (!m_owner) {
        QWidget::keyPressEvent(event);
        return;
    }
    const std::string key = ui::keyText(event);
    bool handled = false;
    if (!key.empty()) {
        Window* owner = m_owner;
        invokeGuarded([&] { handled = owner->Event_KeyDown(key); }, (owner->className() + ".KeyDown").c_str());
    }
    if (!handled && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !m_owner->isClosed())
        handled = m_owner->impl()->answerEscape();
    if (handled)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void WindowWidget::mousePressEvent(QMouseEvent* event)
{
    if (!m_owner || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The handler gets content coordinates: under a menu bar 24 high, a press at y 30 arrives as
    // 6.
    const QPoint at = event->position().toPoint() - QPoint(0, m_owner->impl()->menuBarHeight());
    bool handled = false;
    Window* owner = m_owner;
    invokeGuarded([&] { handled = owner->Event_MouseDown(at.x(), at.y()); }, (owner->className() + ".MouseDown").c_str());
    if (handled)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

bool AttachmentFollower::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        m_child->impl()->reposition();
        break;
    default: break;
    }
    // The follower only watches; the base class answers false, so the parent still handles the
    // event itself.
    return QObject::eventFilter(watched, event);
}

namespace {
// The framework's defaults, which every window starts from.
const WindowDesign kFrameworkDesign{};
} // namespace

Window::Window(const std::string& className)
    : Title(kFrameworkDesign.title), Width(kFrameworkDesign.width), Height(kFrameworkDesign.height),
      MinWidth(kFrameworkDesign.minWidth), MaxWidth(kFrameworkDesign.maxWidth), MinHeight(kFrameworkDesign.minHeight),
      MaxHeight(kFrameworkDesign.maxHeight), Resizable(kFrameworkDesign.resizable), Visible(kFrameworkDesign.visible),
      CloseButton(kFrameworkDesign.closeButton), MinimizeButton(kFrameworkDesign.minimizeButton),
      MaximizeButton(kFrameworkDesign.maximizeButton), m_className(className), m_kind(kFrameworkDesign.kind),
      m_placement(kFrameworkDesign.placement), m_impl(std::make_unique<Impl>())
{
    Impl* d = m_impl.get();
    d->owner = this;
    d->top = new WindowWidget(this);
    d->top->setObjectName(detail::toQString(className));
    d->top->setAccessibleDescription(detail::toQString(className));
    d->content = new QWidget(d->top);
    d->contentWidth = Width.stored();
    d->contentHeight = Height.stored();
    d->top->resize(d->contentWidth, d->contentHeight);
    d->layoutChildren(d->contentWidth, d->contentHeight);
    d->resizeSettle = new QTimer(d->top);
    d->resizeSettle->setSingleShot(true);
    QObject::connect(d->resizeSettle, &QTimer::timeout, d->top, [this] {
        invokeGuarded([this] { Event_Resized(); }, (m_className + ".Resized").c_str());
    });

    Title.bind(nullptr, [d](const std::string& title) {
        if (d->top)
            d->top->setWindowTitle(detail::toQString(title));
    });
    auto positionGetter = [this, d](bool horizontal) {
        if (m_kind == WindowKind::Drawer || !d->live || !d->top)
            return horizontal ? Left.stored() : Top.stored();
        return horizontal ? d->top->geometry().x() : d->top->geometry().y();
    };
    auto positionSetter = [this, d](bool horizontal, int value) {
        d->positionSet = true;
        d->frameWatch.invalidate(); // the code's own place stands from now on
        if (!d->live || !d->top)
            return;
        if (m_kind == WindowKind::Drawer && d->parent) {
            d->reposition();
            return;
        }
        if (m_kind == WindowKind::Drawer)
            return;
        const QRect g = d->top->geometry();
        d->top->setGeometry(horizontal ? value : g.x(), horizontal ? g.y() : value, g.width(), g.height());
    };
    Left.bind([positionGetter] { return positionGetter(true); }, [positionSetter](const int& v) { positionSetter(true, v); });
    Top.bind([positionGetter] { return positionGetter(false); }, [positionSetter](const int& v) { positionSetter(false, v); });
    Width.bind([d] { return d->contentWidth; },
               [d](const int& v) { d->resizeContent(v, d->contentHeight, Impl::Cause::Code); });
    Height.bind([d] { return d->contentHeight; },
                [d](const int& v) { d->resizeContent(d->contentWidth, v, Impl::Cause::Code); });
    auto constraint = [d](const int&) {
        if (!d->live)
            return;
        d->applyConstraints();
        d->resizeContent(d->contentWidth, d->contentHeight, Impl::Cause::Code);
    };
    MinWidth.bind(nullptr, constraint);
    MaxWidth.bind(nullptr, constraint);
    MinHeight.bind(nullptr, constraint);
    MaxHeight.bind(nullptr, constraint);
    Resizable.bind(nullptr, [d](const bool&) {
        if (d->live)
            d->applyConstraints();
    });
    Visible.bind(
        [d] {
            if (d->state->closed)
                return false;
            if (!d->live)
                return d->owner->Visible.stored();
            return d->pendingInitialShow || (d->top && d->top->isVisible());
        },
        [this, d](const bool& visible) {
            if (!d->live)
                return;
            if (visible)
                Show();
            else
                Hide();
        });

    liveWindows().push_back(this);
    installMessageBoxReporter();
}

Window::~Window()
{
    Impl* d = m_impl.get();
    auto& windows = liveWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    // Needed even if Close() never ran, because waits and the queued first show test this flag and
    // must not touch the window any more.
    d->state->closed = true;
    if (!QCoreApplication::instance()) {
        // The process is ending after the GUI has gone; Qt objects must be left alone.
        return;
    }
    // Attached windows survive their parent, so their widgets must be taken off before this one is
    // deleted.
    for (Window* child : std::vector<Window*>(d->children))
        child->m_impl->detachFromParent();
    d->detachFromParent();
    if (d->top) {
        d->top->forget();
        delete d->top.data();
    }
    wakeWaiters();
}

QWidget* Window::widget() const { return m_impl->top; }
QWidget* Window::contentWidget() const { return m_impl->content; }
bool Window::isClosed() const { return m_impl->state->closed; }

void Window::setKind(WindowKind kind)
{
    m_kind = kind;
    // A hidden window picks up its flags at the next showNow. A visible one needs them now, and
    // show() again because changing them may have hidden it.
    if (m_impl->live && m_impl->top && m_impl->top->isVisible()) {
        m_impl->applyFlags();
        m_impl->top->show();
    }
}

void Window::setDesign(const WindowDesign& design)
{
    Title = design.title;
    setKind(design.kind);
    setPlacement(design.placement);
    Width = design.width;
    Height = design.height;
    MinWidth = design.minWidth;
    MaxWidth = design.maxWidth;
    MinHeight = design.minHeight;
    MaxHeight = design.maxHeight;
    Resizable = design.resizable;
    CloseButton = design.closeButton;
    MinimizeButton = design.minimizeButton;
    MaximizeButton = design.maximizeButton;
    Visible = design.visible;
}

void Window::open()
{
    Impl* d = m_impl.get();
    if (d->live)
        return;
    // Comes first because resizeContent and the bound properties act on the widget only when this
    // is set; settings made by the Open event's handler therefore take effect at once.
    d->live = true;
    if (d->top) {
        d->top->setWindowTitle(detail::toQString(Title.stored()));
        if (d->positionSet && m_kind != WindowKind::Drawer)
            d->top->setGeometry(Left.stored(), Top.stored(), d->top->width(), d->top->height());
    }
    const int width = d->contentWidth;
    const int height = d->contentHeight;
    // The stored design size becomes the old size that the anchors compare with: a design width of
    // 80 under a MinWidth of 100 shifts right-locked controls by 20.
    d->contentWidth = Width.stored();
    d->contentHeight = Height.stored();
    d->applyConstraints();
    // The controls were laid out for the designed size; the limits may change it (a design width
    // below the minimum width), and the anchors then move them along.
    d->resizeContent(width, height, Impl::Cause::Silent);
    d->applyFlags();

    invokeGuarded([this] { Event_Open(); }, (m_className + ".Open").c_str());

    // The Open handler may have shown, hidden or closed the window, and that decision stands. A
    // drawer waits for ShowWithin, since it needs a parent to sit against.
    if (d->state->closed || d->visibilityDecided || !Visible.stored() || m_kind == WindowKind::Drawer)
        return;
    d->pendingInitialShow = true;
    std::shared_ptr<SharedState> state = d->state;
    // Queued, so the creating code can finish its settings or choose another way of showing first.
    // The shared state is tested before `this` is touched, because the window may be gone when the
    // call runs.
    QMetaObject::invokeMethod(
        d->top,
        [this, state] {
            if (!state->closed && m_impl->pendingInitialShow)
                Show();
        },
        Qt::QueuedConnection);
}

void Window::Show()
{
    Impl* d = m_impl.get();
    if (!d->live)
        open();
    if (d->state->closed)
        return;
    // Showing a drawer again (to bring it forward, or after a Hide) leaves it attached: were it
    // let go here, it would stay behind where it was when its window next moved.
    if (!(d->parent && d->asDrawer))
        d->detachFromParent();
    d->showNow(Qt::NonModal);
}

void Window::ShowModal()
{
    Impl* d = m_impl.get();
    if (!d->live)
        open();
    if (d->state->closed)
        return;
    d->detachFromParent();
    d->showNow(Qt::ApplicationModal);
    // Stays last: the window may be deleted during the wait, so neither `d` nor `this` may be used
    // afterwards.
    d->waitForClose();
}

void Window::ShowWithin(Window& parent, int side)
{
    Impl* d = m_impl.get();
    if (!d->live)
        open();
    if (d->state->closed || &parent == this)
        return;
    // Any kind other than Drawer becomes a sheet that blocks its parent, but this call still
    // returns at once; ShowModalWithin is the one that waits.
    const bool drawer = m_kind == WindowKind::Drawer;
    d->attachTo(parent, drawer, side);
    d->showNow(drawer ? Qt::NonModal : Qt::WindowModal);
}

void Window::ShowModalWithin(Window& parent)
{
    Impl* d = m_impl.get();
    if (!d->live)
        open();
    if (d->state->closed || &parent == this)
        return;
    // Attached as a sheet even if the kind is Drawer. The side does not matter, as reposition()
    // reads it for drawers only.
    d->attachTo(parent, /*drawer=*/false, 0);
    d->showNow(Qt::WindowModal);
    d->waitForClose();
}

void Window::Hide()
{
    Impl* d = m_impl.get();
    d->pendingInitialShow = false;
    d->visibilityDecided = true;
    // Ends a modal wait although the window still exists; it also keeps its parent and can be
    // shown again.
    d->state->hidden = true;
    if (d->top)
        d->top->hide();
    wakeWaiters();
}

void Window::Close()
{
    Impl* d = m_impl.get();
    if (d->state->closed)
        return;
    // Set before the Close event runs, so a handler that calls Close() again returns at once. It
    // also keeps detachFromParent from showing the window again.
    d->state->closed = true;
    d->pendingInitialShow = false;
    invokeGuarded([this] { Event_Close(); }, (m_className + ".Close").c_str());
    // Drawers and sheets go with their parent.
    for (Window* child : std::vector<Window*>(d->children))
        child->Close();
    d->detachFromParent();
    if (d->top)
        d->top->hide();
    wakeWaiters();
    // Comes last so that nothing here uses the window after its instance has been let go.
    releaseInstance();
}

void Window::Refresh(bool eraseBackground)
{
    (void)eraseBackground; // Qt paints the background of whatever it repaints
    if (m_impl->top && m_impl->top->isVisible())
        m_impl->top->repaint();
}

void Window::addControl(const std::string& name, Control& control)
{
    // Listed once however often it is added; a second entry would make applyAnchors move the
    // control twice. attach still runs each time, with the name given.
    if (std::find(m_controls.begin(), m_controls.end(), &control) == m_controls.end())
        m_controls.push_back(&control);
    control.attach(this, name);
}

void Window::addControl(const std::string& name, Control& control, const ControlDesign& design)
{
    control.Left = design.left;
    control.Top = design.top;
    control.Width = design.width;
    control.Height = design.height;
    control.LockLeft = design.anchors.left;
    control.LockTop = design.anchors.top;
    control.LockRight = design.anchors.right;
    control.LockBottom = design.anchors.bottom;
    addControl(name, control);
}

void Window::addControl(const std::string& name, Timer& timer) { timer.setName(name); }

// Gives the first match in the order the controls were added, or null when no name fits.
Control* Window::control(const std::string& name) const
{
    for (Control* control : m_controls)
        if (control->Name() == name)
            return control;
    return nullptr;
}

void Window::setMenuBar(MenuBar* menuBar)
{
    Impl* d = m_impl.get();
    m_menuBar = menuBar;
    if (!menuBar || !d->top)
        return;
    d->menuBarWidget = menuBar->installOn(d->top);
    // Drawn inside the window, so that menuBarHeight counts it and the content starts below it.
    if (d->menuBarWidget)
        d->menuBarWidget->setNativeMenuBar(false);
    if (d->live) {
        d->applyConstraints();
        d->resizeContent(d->contentWidth, d->contentHeight, Impl::Cause::Silent);
    } else {
        // resizeContent would only record the size before open(), so the widget is enlarged by the
        // bar directly. The content keeps its size, and the controls need no move.
        d->top->resize(d->contentWidth, d->contentHeight + d->menuBarHeight());
        d->layoutChildren(d->contentWidth, d->contentHeight);
    }
}

void Window::retire(std::unique_ptr<Window> window)
{
    if (!window)
        return;
    if (!QCoreApplication::instance()) {
        window.release(); // nothing can delete Qt objects any more
        return;
    }
    (new WindowReaper(std::move(window)))->deleteLater();
}

void closeAllWindows()
{
    // Closing can change the list, so the loop runs over a copy and looks each pointer up in the
    // current list before using it.
    for (Window* window : std::vector<Window*>(liveWindows())) {
        auto& windows = liveWindows();
        if (std::find(windows.begin(), windows.end(), window) != windows.end() && !window->isClosed())
            window->Close();
    }
    // Carries out the deletions queued by retire() now, without waiting for the event loop.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Window* frontmostWindow()
{
    // Null when another application is in front. A Qt window that is not in the list, such as a
    // message box, ends in null as well.
    QWidget* active = QApplication::activeWindow();
    if (!active)
        return nullptr;
    for (Window* window : liveWindows())
        if (window->widget() == active && !window->isClosed())
            return window;
    return nullptr;
}

} // namespace platform
