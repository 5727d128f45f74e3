/*
 * Turns a control's live widget into text pairs, and a window's content into a list of names, so
 * designs compare as plain strings. widgetDesign writes three fixed entries, then walks the
 * widget's meta-object properties, with variantText formatting those that are not enums. Without a
 * widget, both functions return an empty list.
 */
#include "platform/testing/WidgetDesign.h"

#include "platform/ui/Control.h"
#include "platform/ui/Window.h"

#include <QMetaProperty>
#include <QRect>
#include <QWidget>

#include <set>

namespace platform::testing {

namespace {

std::string variantText(const QVariant& value)
{
    // These types do not convert to QString, so each gets its own form: a rectangle at 10,20 that
    // is 100 wide and 30 high reads "10,20 100x30".
    switch (value.typeId()) {
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return QString("%1x%2").arg(s.width()).arg(s.height()).toStdString();
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return QString("%1,%2").arg(p.x()).arg(p.y()).toStdString();
    }
    default: break;
    }
    if (value.canConvert<QString>())
        return value.toString().toStdString();
    if (value.canConvert<int>())
        return std::to_string(value.toInt());
    return {};
}

} // namespace

std::vector<std::pair<std::string, std::string>> widgetDesign(const Control& control)
{
    std::vector<std::pair<std::string, std::string>> out;
    QWidget* w = control.widget();
    if (!w)
        return out;
    out.emplace_back("class", w->metaObject()->className());
    // isVisibleTo ignores whether the parent itself is shown, so a control in a window not yet on
    // screen can still give 1.
    out.emplace_back("visibleToWindow", w->parentWidget() && w->isVisibleTo(w->parentWidget()) ? "1" : "0");
    out.emplace_back("accessibleDescription", w->accessibleDescription().toStdString());
    static const std::set<std::string> kWindowOnly = {"windowTitle",    "windowOpacity", "windowModified",
                                                      "windowModality", "windowIcon",    "windowIconText",
                                                      "windowFilePath", "locale"};
    const QMetaObject* meta = w->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (!p.isReadable() || !p.isWritable() || !p.isStored() || kWindowOnly.count(p.name()))
            continue;
        const QVariant value = p.read(w);
        // For a flag type, valueToKeys joins the names of the set flags with "|".
        const std::string text =
            p.isEnumType() ? std::string(p.enumerator().valueToKeys(value.toInt()).constData()) : variantText(value);
        // An empty string is a real value and stays; for other types, empty text means there was
        // nothing to show.
        if (text.empty() && value.typeId() != QMetaType::QString)
            continue;
        out.emplace_back(p.name(), text);
    }
    return out;
}

std::vector<std::string> contentOrder(const Window& window)
{
    std::vector<std::string> names;
    // Direct children only; one without an object name adds an empty string.
    if (QWidget* content = window.contentWidget())
        for (QObject* child : content->children())
            names.push_back(child->objectName().toStdString());
    return names;
}

} // namespace platform::testing
