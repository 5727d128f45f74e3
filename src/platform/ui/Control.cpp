#include "platform/ui/Control.h"

#include "platform/ui/MsgBox.h"
#include "platform/ui/UiDetail.h"
#include "platform/ui/Window.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

void placeWidget(QWidget* widget, int left, int top, int width, int height)
{
    // The control keeps its bounds as set, also negative sizes that anchors can produce while a
    // window is made small; the widget gets what can be shown.
    widget->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

} // namespace

Control::Control()
{
    // Once there is user interface, a failure nobody handled is reported in a message box.
    installMessageBoxReporter();
}

Control::~Control()
{
    if (!m_widget)
        return;
    QObject::disconnect(m_widget, &QObject::destroyed, nullptr, nullptr);
    // After the GUI application has gone (objects destroyed at process exit) Qt objects must not
    // be touched any more; the process is ending anyway.
    if (QCoreApplication::instance())
        delete m_widget;
    m_widget = nullptr;
}

void Control::setWidget(QWidget* widget)
{
    m_widget = widget;
    if (!widget)
        return;
    // The window may be destroyed before a control that is not one of its members.
    QObject::connect(widget, &QObject::destroyed, [this] { m_widget = nullptr; });
    widget->hide(); // never a top-level window of its own before the window adopts it

    auto geometry = [this](const int&) {
        if (m_widget && m_window)
            placeWidget(m_widget, Left.stored(), Top.stored(), Width.stored(), Height.stored());
    };
    Left.bind(nullptr, geometry);
    Top.bind(nullptr, geometry);
    Width.bind(nullptr, geometry);
    Height.bind(nullptr, geometry);
    Visible.bind(nullptr, [this](const bool& visible) {
        if (m_widget && m_window)
            m_widget->setVisible(visible);
    });
    Enabled.bind(nullptr, [this](const bool& enabled) {
        if (m_widget)
            m_widget->setEnabled(enabled);
    });
    HelpTag.bind(nullptr, [this](const std::string& tag) {
        if (m_widget)
            m_widget->setToolTip(detail::toQString(tag));
    });
    widget->setEnabled(Enabled.stored());
    widget->setToolTip(detail::toQString(HelpTag.stored()));
}

void Control::attach(Window* window, const std::string& name)
{
    m_window = window;
    m_name = name;
    if (!m_widget || !window)
        return;
    m_widget->setParent(window->contentWidget());
    m_widget->setObjectName(detail::toQString(name));
    m_widget->setAccessibleDescription(detail::toQString(name));
    placeWidget(m_widget, Left.stored(), Top.stored(), Width.stored(), Height.stored());
    m_widget->setEnabled(Enabled.stored());
    m_widget->setVisible(Visible.stored());
}

void Control::Refresh(bool eraseBackground)
{
    (void)eraseBackground; // Qt always paints the background of a widget it repaints
    if (!m_widget)
        return;
    QEvent request(detail::refreshRequestEventType());
    QCoreApplication::sendEvent(m_widget, &request);
    m_widget->repaint();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(m_widget))
        area->viewport()->repaint();
}

void Control::SetFocus()
{
    if (m_widget)
        m_widget->setFocus(Qt::OtherFocusReason);
}

} // namespace platform
