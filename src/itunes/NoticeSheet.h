/*
 * Builds one notice sheet's window and controls, as a class template whose derived class supplies
 * what differs. The derived class passes its NoticeGeometry to layoutNotice, which sets the window
 * design, fills in the controls and registers them at the given bounds. Events come back through
 * lambdas that capture this: cancelling closes the sheet here, while OK is forwarded to the
 * derived class. The progress text and bar start hidden, and nothing in the template shows them.
 */
#pragma once

// The two notices about the library application's preferences (adding songs, cloning
// playlists): the same controls and texts at slightly different places. Each notice class
// derives from NoticeSheet<Itself> and gives its geometry and its OK.

#include "shell/Pictures.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/WindowInstance.h"

namespace itunes {

// A control's bounds; the buttons keep to the bottom-right corner, the rest to the top-left one.
using Bounds = platform::ControlDesign;

// The nine bounds share one type, so in a positional initialiser two swapped entries still compile
// and merely misplace controls; keep the order when adding a field.
struct NoticeGeometry {
    int width, height;
    Bounds canvas, ok, cancel, progressText, progressBar, heading, explanation, steps, checkbox;
};

// The explanation and the six steps, joined by carriage returns.
extern const char* const kNoticeExplanation;
extern const char* const kNoticeSteps;

} // namespace itunes

// X must be the deriving class itself and must have an OKButton_Action() that this template can
// reach, because layoutNotice casts this to X to call it. A missing one shows up as a compile
// error once layoutNotice is used.
template<class X>
class NoticeSheet : public platform::WindowInstance<X> {
public:
    platform::Canvas Canvas1;
    platform::PushButton OKButton;
    platform::PushButton CancelButton;
    platform::StaticText ProgressText;
    platform::ProgressBar ProgressBar1;
    platform::StaticText StaticText1;
    platform::StaticText StaticText2;
    platform::StaticText StaticText3;
    platform::CheckBox DontShowCheckbox;

    void Canvas1_Paint(platform::Graphics& g) { paintProgramIcon(g); }
    // The this-> is required: Close belongs to a base that depends on X, where the compiler does
    // not look up a bare name.
    void CancelButton_Action() { this->Close(); }
    void AddMenuHandlers() {}

protected:
    void layoutNotice(const itunes::NoticeGeometry& g)
    {
        // Takes the bounds by value, so the anchors are changed on a copy and the caller's const
        // geometry stays as given.
        auto bottomRight = [](platform::ControlDesign place) {
            place.anchors = platform::kAnchorBottomRight;
            return place;
        };
        this->setDesign(
            {.title = "Untitled", .kind = platform::WindowKind::Sheet, .width = g.width, .height = g.height});

        Canvas1.AcceptFocus = false;
        this->addControl(NAMED_CONTROL(Canvas1), g.canvas);
        Canvas1.Paint = [this](platform::Graphics& gc) { Canvas1_Paint(gc); };

        OKButton.Caption = "OK";
        OKButton.Default = true;
        OKButton.TextSize = 12;
        this->addControl(NAMED_CONTROL(OKButton), bottomRight(g.ok));
        OKButton.Action = [this] { static_cast<X*>(this)->OKButton_Action(); };

        CancelButton.Caption = "Cancel";
        CancelButton.Cancel = false;
        CancelButton.TextSize = 12;
        this->addControl(NAMED_CONTROL(CancelButton), bottomRight(g.cancel));
        CancelButton.Action = [this] { CancelButton_Action(); };

        ProgressText.Text = "Copying Songs...";
        ProgressText.Visible = false;
        ProgressText.TextAlign = platform::StaticText::AlignLeft;
        ProgressText.TextSize = 12;
        ProgressBar1.Visible = false;
        ProgressBar1.Maximum = 100;
        ProgressBar1.Value = 0;

        StaticText1.Text = "IMPORTANT";
        StaticText1.TextAlign = platform::StaticText::AlignCenter;
        StaticText1.TextSize = 24;
        StaticText1.Bold = true;
        StaticText1.Underline = true;

        StaticText2.Text = itunes::kNoticeExplanation;
        StaticText2.TextAlign = platform::StaticText::AlignCenter;
        StaticText2.Multiline = true;
        StaticText2.TextSize = 14;

        StaticText3.Text = itunes::kNoticeSteps;
        StaticText3.TextAlign = platform::StaticText::AlignLeft;
        StaticText3.Multiline = true;
        StaticText3.TextSize = 10;

        DontShowCheckbox.Caption = "Don't show this dialog next time";
        DontShowCheckbox.Value = false;
        // Ticking the box runs no code of its own; its state simply stays in Value.
        DontShowCheckbox.Action = [] {};

        // Creation order is the design's tab order; the two hidden controls lie below the edge.
        if (g.progressText.top < g.progressBar.top) {
            this->addControl(NAMED_CONTROL(ProgressText), g.progressText);
            this->addControl(NAMED_CONTROL(ProgressBar1), g.progressBar);
        } else {
            // Equal tops land here too: with both at 400, 400 < 400 is false and the bar is added
            // before the text.
            this->addControl(NAMED_CONTROL(ProgressBar1), g.progressBar);
            this->addControl(NAMED_CONTROL(ProgressText), g.progressText);
        }
        this->addControl(NAMED_CONTROL(StaticText1), g.heading);
        this->addControl(NAMED_CONTROL(StaticText2), g.explanation);
        this->addControl(NAMED_CONTROL(StaticText3), g.steps);
        this->addControl(NAMED_CONTROL(DontShowCheckbox), g.checkbox);
    }
};
