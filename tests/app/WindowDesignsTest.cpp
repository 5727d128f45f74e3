// Every window's design as built: the window's own settings and, for each control in creation
// order, its name, kind, bounds, anchors and properties, both as the platform holds them and as
// the widget shows them. They are compared with window_designs.txt, the record of the designs,
// so that a change in how windows are declared cannot move, rename or restyle a control unseen.
//
// A deliberate change of a design rewrites the record: run this test with
// MELODRIFT_WRITE_WINDOW_DESIGNS set to the record's path, and review the difference.

#include "browser/PlaylistWindow.h"
#include "clone/CloneWindow.h"
#include "device/ShuffleAttachedWindow.h"
#include "help/AboutBox.h"
#include "help/NewVersionWindow.h"
#include "help/TroubleshootingWindow.h"
#include "itunes/AddtoiTunesWindow.h"
#include "itunes/AppleScriptErrorWindow.h"
#include "mobiledevice/BufferWindow.h"
#include "mobiledevice/iPhonePairingWindow.h"
#include "recovery/RecoverWindow.h"
#include "settings/SettingsWindow.h"
#include "settings/iPodiTunesSettingsWindow.h"
#include "shell/MainWindow.h"
#include "shell/ProgressWindow.h"

#include "platform/net/HTTPSocket.h"
#include "platform/plugins/ESToolbarButton.h"
#include "platform/runtime/Timer.h"
#include "platform/testing/WidgetDesign.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DisclosureTriangle.h"
#include "platform/ui/EditField.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/MoviePlayer.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/WindowInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using platform::Control;

// Collects the text of one window or one set of timers. Each dump function below writes through
// it, so the layout that the final comparison relies on is decided here: properties are indented
// by four spaces, while header lines come with their own indentation.
class Dump {
public:
    template<class T>
    void add(const std::string& key, const T& value)
    {
        // The stream keeps its default flags, so a bool appears as 1 or 0 and not as a word.
        // Changing a flag here would alter nearly every line of the record.
        m_out << "    " << key << "=" << value << "\n";
    }
    void line(const std::string& text) { m_out << text << "\n"; }
    std::string text() const { return m_out.str(); }

private:
    std::ostringstream m_out;
};

std::string colour(const platform::Color& c)
{
    // std::to_string turns each component into a decimal number whatever integer type holds it.
    // The black status line of ProgressWindow, Color(0, 0, 0), gives "0,0,0".
    return std::to_string(c.Red) + "," + std::to_string(c.Green) + "," + std::to_string(c.Blue);
}

// Takes the shared text-style part of a control, so each kind that has one passes itself and these
// five lines come out alike in every such block.
void dumpTextStyle(Dump& d, const platform::TextStyle& t)
{
    d.add("TextFont", t.TextFont.get());
    d.add("TextSize", t.TextSize.get());
    d.add("Bold", t.Bold.get());
    d.add("Italic", t.Italic.get());
    d.add("Underline", t.Underline.get());
}

void dumpListbox(Dump& d, platform::Listbox& l)
{
    d.add("ColumnCount", l.ColumnCount.get());
    d.add("ColumnWidths", l.ColumnWidths.get());
    d.add("HasHeading", l.HasHeading.get());
    // Headings and the per-column resize setting follow the current ColumnCount, so a list with no
    // columns writes neither, and a changed count adds or removes line pairs in the record.
    for (int c = 0; c < l.ColumnCount; ++c) {
        d.add("Heading(" + std::to_string(c) + ")", l.Heading(c).get());
        d.add("Column(" + std::to_string(c) + ").UserResizable", l.Column(c).UserResizable.get());
    }
    d.add("ColumnsResizable", l.ColumnsResizable.get());
    d.add("SelectionType", l.SelectionType.get());
    d.add("SortedColumn", l.SortedColumn.get());
    d.add("ScrollBarVertical", l.ScrollBarVertical.get());
    d.add("ScrollBarHorizontal", l.ScrollBarHorizontal.get());
    d.add("ScrollBarsAutoHide", l.ScrollBarsAutoHide.get());
    d.add("TextFont", l.TextFont.get());
    d.add("TextSize", l.TextSize.get());
    d.add("Border", l.Border.get());
    d.add("EnableDrag", l.EnableDrag.get());
    // Only the number of rows goes into the record, not their text, unlike the pop-up menus, whose
    // rows are written one by one.
    d.add("ListCount", l.ListCount.get());
}

// The properties that the window classes set, by the control's kind.
void dumpKind(Dump& d, Control& c)
{
    // The chain stops at the first class that matches. A class derived from another one in the
    // chain must therefore be tested before its base, or it would be described as the base. A kind
    // that matches nothing here adds no lines of its own, but dumpWindow still records its bounds,
    // locks and widget.
    if (auto* t = dynamic_cast<platform::StaticText*>(&c)) {
        d.add("Text", t->Text.get());
        d.add("TextAlign", t->TextAlign.get());
        d.add("Multiline", t->Multiline.get());
        d.add("TextColor", colour(t->TextColor.get()));
        d.add("Transparent", t->Transparent.get());
        dumpTextStyle(d, *t);
    } else if (auto* b = dynamic_cast<platform::PushButton*>(&c)) {
        d.add("Caption", b->Caption.get());
        d.add("Default", b->Default.get());
        d.add("Cancel", b->Cancel.get());
        dumpTextStyle(d, *b);
    } else if (auto* x = dynamic_cast<platform::CheckBox*>(&c)) {
        d.add("Caption", x->Caption.get());
        d.add("Value", x->Value.get());
        d.add("State", x->State.get());
        // A handler cannot be printed or compared, so the record holds just whether one is set.
        d.add("Action", static_cast<bool>(x->Action));
        dumpTextStyle(d, *x);
    } else if (auto* g = dynamic_cast<platform::GroupBox*>(&c)) {
        d.add("Caption", g->Caption.get());
    } else if (auto* p = dynamic_cast<platform::PopupMenu*>(&c)) {
        // The rows are part of the design when the constructor fills them. An empty menu writes no
        // List line and goes straight on to ListIndex.
        for (int r = 0; r < p->ListCount(); ++r)
            d.add("List(" + std::to_string(r) + ")", p->List(r));
        d.add("ListIndex", p->ListIndex.get());
        dumpTextStyle(d, *p);
    } else if (auto* e = dynamic_cast<platform::EditField*>(&c)) {
        d.add("Text", e->Text.get());
        d.add("Multiline", e->Multiline.get());
        d.add("Styled", e->Styled.get());
        d.add("ReadOnly", e->ReadOnly.get());
        d.add("Password", e->Password.get());
        d.add("Border", e->Border.get());
        d.add("ScrollbarVertical", e->ScrollbarVertical.get());
        d.add("ScrollbarHorizontal", e->ScrollbarHorizontal.get());
        d.add("AcceptTabs", e->AcceptTabs.get());
        d.add("LimitText", e->LimitText.get());
        d.add("Alignment", e->Alignment.get());
        d.add("TextColor", colour(e->TextColor.get()));
        dumpTextStyle(d, *e);
    } else if (auto* l = dynamic_cast<platform::Listbox*>(&c)) {
        dumpListbox(d, *l);
    } else if (auto* bar = dynamic_cast<platform::ProgressBar*>(&c)) {
        d.add("Value", bar->Value.get());
        d.add("Maximum", bar->Maximum.get());
    } else if (auto* tri = dynamic_cast<platform::DisclosureTriangle*>(&c)) {
        d.add("Value", tri->Value.get());
        d.add("Facing", tri->Facing.get());
    } else if (auto* m = dynamic_cast<platform::MoviePlayer*>(&c)) {
        d.add("PlayerType", m->PlayerType.get());
        d.add("Controller", m->Controller.get());
        d.add("HasStep", m->HasStep.get());
        d.add("Speaker", m->Speaker.get());
        d.add("Border", m->Border.get());
        d.add("AutoResize", m->AutoResize.get());
        d.add("AutoPlay", m->AutoPlay.get());
        d.add("Looping", m->Looping.get());
        d.add("Palindrome", m->Palindrome.get());
    } else if (auto* tb = dynamic_cast<platform::ESToolbarButton*>(&c)) {
        d.add("caption", tb->caption.get());
    } else if (auto* s = dynamic_cast<platform::HTTPSocket*>(&c)) {
        d.add("Address", s->Address.get());
        d.add("Port", s->Port.get());
        d.add("Yield", s->Yield.get());
    }
    // Stands outside the chain, so it is asked of every control: one that matched above and is
    // also a Canvas gets both groups of lines.
    if (auto* canvas = dynamic_cast<platform::Canvas*>(&c)) {
        d.add("AcceptFocus", canvas->AcceptFocus.get());
        d.add("EraseBackground", canvas->EraseBackground.get());
    }
}

// The widget as the toolkit shows it.
void dumpWidget(Dump& d, const Control& c)
{
    const auto properties = platform::testing::widgetDesign(c);
    // An explicit "none" makes a control without widget properties visible in the record, so
    // gaining or losing them shows up as a difference.
    if (properties.empty())
        d.add("widget", "none");
    // The "widget." prefix keeps what the toolkit shows apart from the platform's own value of the
    // same name, as both stand in the same control block.
    for (const auto& [name, value] : properties)
        d.add("widget." + name, value);
}

// Names are written instead of enumerator numbers, so reordering the enumeration leaves the record
// unchanged. The switch has no default, which lets a compiler warn about an enumerator without a
// case; "?" is the result for a value outside the list.
std::string kindName(platform::WindowKind kind)
{
    switch (kind) {
    case platform::WindowKind::Document: return "Document";
    case platform::WindowKind::Modal: return "Modal";
    case platform::WindowKind::Sheet: return "Sheet";
    case platform::WindowKind::Drawer: return "Drawer";
    case platform::WindowKind::Floating: return "Floating";
    case platform::WindowKind::Plain: return "Plain";
    }
    return "?";
}

std::string placementName(platform::WindowPlacement placement)
{
    switch (placement) {
    case platform::WindowPlacement::Default: return "Default";
    case platform::WindowPlacement::MainScreenCentre: return "MainScreenCentre";
    case platform::WindowPlacement::ParentCentre: return "ParentCentre";
    }
    return "?";
}

std::string dumpWindow(platform::Window& w)
{
    Dump d;
    // The test recognises headers by their first characters: "window " at the start of the line,
    // and two spaces before "control" or "timer". A change to one of these prefixes has to be made
    // there too.
    d.line("window " + w.className());
    d.add("Title", w.Title.get());
    d.add("kind", kindName(w.kind()));
    d.add("placement", placementName(w.placement()));
    d.add("Width", w.Width.get());
    d.add("Height", w.Height.get());
    d.add("MinWidth", w.MinWidth.get());
    d.add("MaxWidth", w.MaxWidth.get());
    d.add("MinHeight", w.MinHeight.get());
    d.add("MaxHeight", w.MaxHeight.get());
    d.add("Resizable", w.Resizable.get());
    d.add("Visible", w.Visible.get());
    d.add("CloseButton", w.CloseButton.get());
    d.add("MinimizeButton", w.MinimizeButton.get());
    d.add("MaximizeButton", w.MaximizeButton.get());
    // Records whether the window has a menu bar, since the pointer itself would differ from run to
    // run.
    d.add("menuBar", w.menuBar() != nullptr);
    // The stacking and focus order of the controls' widgets is the order they were adopted in.
    std::string order;
    for (const std::string& name : platform::testing::contentOrder(w))
        order += name + " ";
    d.add("content.children", order);
    for (Control* c : w.controls()) {
        // typeid on the dereferenced pointer gives the control's actual class and not Control, so
        // replacing a control by one of another class changes its header even when name and bounds
        // stay the same.
        d.line("  control " + c->Name() + " : " + platform::detail::plainClassName(typeid(*c)));
        // Left and top, then width and height: the status line of ProgressWindow, placed at {20,
        // 19, 458, 20}, reads "20,19 458x20".
        d.add("bounds",
              std::to_string(c->Left.get()) + "," + std::to_string(c->Top.get()) + " " +
                  std::to_string(c->Width.get()) + "x" + std::to_string(c->Height.get()));
        // Four fixed positions for left, top, right and bottom, with a dash for an edge that is
        // not locked: locked to left and top only reads "LT--". The first piece is made a
        // std::string because two character literals cannot be joined with +.
        d.add("locks",
              std::string(c->LockLeft.get() ? "L" : "-") + (c->LockTop.get() ? "T" : "-") +
                  (c->LockRight.get() ? "R" : "-") + (c->LockBottom.get() ? "B" : "-"));
        d.add("Visible", c->Visible.get());
        d.add("Enabled", c->Enabled.get());
        d.add("HelpTag", c->HelpTag.get());
        dumpKind(d, *c);
        dumpWidget(d, *c);
    }
    return d.text();
}

// Timers have no widget and are not among a window's controls; the windows that have them name
// them here.
void dumpTimer(Dump& d, const platform::Timer& timer)
{
    d.line("  timer " + timer.name());
    d.add("Period", timer.Period.get());
    d.add("Mode", timer.Mode.get());
    d.add("Action", static_cast<bool>(timer.Action));
}

std::string timersOf(MainWindow& w)
{
    Dump d;
    // The list holds pointers so that the timers are read in place and not copied. Its order is
    // the order of the timer blocks in the record.
    for (const platform::Timer* timer : {&w.ListTimer, &w.FindiPodTimer, &w.ColWidthTimer})
        dumpTimer(d, *timer);
    return d.text();
}

std::string timersOf(iPodiTunesSettingsWindow& w)
{
    Dump d;
    dumpTimer(d, w.Timer1);
    dumpTimer(d, w.Timer2);
    return d.text();
}

// The fallback for windows without timers: overload resolution picks it when no overload names the
// window's own class. A window that gains timers needs its own overload, placed above designOf,
// because the template looks up these functions where it is defined.
std::string timersOf(platform::Window&) { return {}; }

// Builds a window as its instance() would, without opening it: the design alone, before any Open
// event has filled it from the settings or the device.
template<class X>
std::string designOf()
{
    // The constructor alone sets up the design, as ProgressWindow's does through Layout and
    // CreateControls. The window is destroyed on return, before the next one is built.
    auto window = std::make_unique<X>();
    // The two calls may run in either order, but each fills a Dump of its own, so the joined text
    // has the window first and its timers last.
    return dumpWindow(*window) + timersOf(*window);
}

std::string allDesigns()
{
    // The order here is the order of the record, and a window class is covered only when it is
    // listed. An entry inserted in the middle shifts all later blocks, so the record must be
    // rewritten with it.
    const std::vector<std::function<std::string()>> windows = {
        designOf<MainWindow>,
        designOf<SettingsWindow>,
        designOf<iPodiTunesSettingsWindow>,
        designOf<PlaylistWindow>,
        designOf<ProgressWindow>,
        designOf<AppleScriptErrorWindow>,
        designOf<AddtoiTunesWindow>,
        designOf<CloneWindow>,
        designOf<BufferWindow>,
        designOf<iPhonePairingWindow>,
        designOf<NewVersionWindow>,
        designOf<TroubleshootingWindow>,
        designOf<ShuffleAttachedWindow>,
        designOf<RecoverWindow>,
        designOf<AboutBox>,
    };
    std::string all;
    for (const auto& design : windows)
        all += design();
    return all;
}

// std::getline drops the line ends and adds no empty entry after a final one: "a\nb\n" and "a\nb"
// both give two lines, and an empty text gives none.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

TEST(WindowDesigns, EveryWindowBuildsItsControlsAsRecorded)
{
    const std::string actual = allDesigns();
    // The variable counts as set even when it is empty. In this mode the run ends as skipped, so
    // the new record is first compared by a later run without the variable.
    if (const char* path = std::getenv("MELODRIFT_WRITE_WINDOW_DESIGNS")) {
        std::ofstream(path, std::ios::binary) << actual;
        GTEST_SKIP() << "record rewritten at " << path;
    }
    std::ifstream in(MELODRIFT_WINDOW_DESIGNS, std::ios::binary);
    ASSERT_TRUE(in) << "no record at " << MELODRIFT_WINDOW_DESIGNS;
    std::ostringstream recorded;
    // An empty record leaves the recorded text empty, and the loop then fails on its first line
    // with "<end>" as the recorded side.
    recorded << in.rdbuf();

    // The first differing line says which window and control moved, with the control's header.
    const std::vector<std::string> want = lines(recorded.str());
    const std::vector<std::string> got = lines(actual);
    std::string where;
    // Runs to the longer of the two texts, so a missing or extra tail is found as well: with three
    // recorded lines and four built ones, the last pass compares "<end>" with the fourth line.
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const std::string recordedLine = i < want.size() ? want[i] : "<end>";
        const std::string builtLine = i < got.size() ? got[i] : "<end>";
        // rfind with position 0 can match only at the start, which makes it a prefix test. The
        // header is noted before the comparison, so a built header that differs is itself named in
        // the message.
        if (builtLine.rfind("window ", 0) == 0 || builtLine.rfind("  control ", 0) == 0 ||
            builtLine.rfind("  timer ", 0) == 0)
            where = builtLine;
        // Stops at the first difference, because one inserted line would make the lines after it
        // differ too. The number is counted from 1, as editors do.
        ASSERT_EQ(recordedLine, builtLine) << "line " << i + 1 << ", in " << where;
    }
}

} // namespace
