#pragma once

// Platform internals shared by the controls (this header includes Qt; program code never sees it).

#include "platform/runtime/Report.h"
#include "platform/ui/Color.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>
#include <string>

class QKeyEvent;
class QWidget;

namespace platform::ui {

QColor toQColor(const Color& color);
Color fromQColor(const QColor& color);

// The font a control shows for the framework's settings: "System", "SmallSystem" or an empty
// family is the interface font; a size of 0 or below keeps the interface font's size.
QFont fontFor(const std::string& family, double size, bool bold, bool italic, bool underline);

// Line ends: the program separates lines with a carriage return (character 13); Qt widgets use
// "\n" (and U+2029 between paragraphs). Text going in accepts CR, LF and CR LF; text coming out
// separates lines with CR.
QString toQtText(const std::string& text);
std::string fromQtText(const QString& text);

// The key text a KeyDown event receives: the typed character, or for the keys that type none
// the framework's control characters (Return 13, Enter 3, Tab 9, Backspace 8, Delete 127,
// Escape 27, the arrows 28 left, 29 right, 30 up, 31 down, Home 1, End 4, Page Up 11,
// Page Down 12). Empty for modifier keys alone.
std::string keyText(const QKeyEvent* event);

// Runs an event handler of `control` through the runtime's guard, so an escaping exception goes
// to the default report instead of through Qt.
inline void raise(const std::function<void()>& handler, const std::string& control, const char* event)
{
    if (!handler)
        return;
    const std::string where = (control.empty() ? std::string("Control") : control) + "." + event;
    invokeGuarded(handler, where.c_str());
}

// The same for an event that answers True or False; False when no handler is bound or it failed.
inline bool raiseBool(const std::function<bool()>& handler, const std::string& control, const char* event)
{
    bool result = false;
    if (!handler)
        return false;
    raise([&] { result = handler(); }, control, event);
    return result;
}

} // namespace platform::ui
