/*
 * Builds a preferences notice whose controls and texts are the same for each deriving class. The
 * class passes its NoticeGeometry to layoutNotice, which sets up the window, places and fills the
 * controls, binds their handlers and adds them in tab order. Drawing the icon and Cancel are
 * handled here, while OK is passed on to the deriving class.
 */
#pragma once

// The two notices about the library application's preferences (adding songs, cloning
// playlists): the same controls and texts at slightly different places. Each notice class
// derives from NoticeSheet<Itself> and gives its geometry and its OK.

#include "itunes/ProgramIcon.h"
#include "shell/Pictures.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/WindowInstance.h"

namespace itunes {

struct Bounds {
    int left, top, width, height;
};

// Filled by position in an unnamed list. The nine bounds share one type, so reordering them still
// compiles but puts controls in the wrong places.
struct NoticeGeometry {
    int width, height;
    Bounds canvas, ok, cancel, progressText, progressBar, heading, explanation, steps, checkbox;
};

// The explanation and the six steps, joined by carriage returns.
extern const char* const kNoticeExplanation;
// A const pointer at namespace scope is private to its source file unless declared extern first,
// so the file that defines these two texts must include this header.
extern const char* const kNoticeSteps;

} // namespace itunes

// X is the deriving class itself. It must have an OKButton_Action that can be called from here, or
// layoutNotice does not compile.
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
    void CancelButton_Action() { this->Close(); }
    void AddMenuHandlers() {}

protected:
    void layoutNotice(const itunes::NoticeGeometry& g)
    {
        using itunes::placeControl;
        // Only the two buttons pass true for lockRightBottom; the other controls use the default.
        auto place = [](platform::Control& c, const itunes::Bounds& b, bool lockRightBottom = false) {
            placeControl(c, b.left, b.top, b.width, b.height, lockRightBottom);
        };
        // The base class depends on X, so its members are found only through "this->".
        this->Title = "Untitled";
        this->setKind(platform::WindowKind::Sheet);
        this->Width = g.width;
        this->Height = g.height;
        this->MinWidth = 64;
        this->MinHeight = 64;
        this->MaxWidth = 32000;
        this->MaxHeight = 32000;
        this->Resizable = true;
        this->Visible = true;

        place(Canvas1, g.canvas);
        Canvas1.AcceptFocus = false;
        this->addControl("Canvas1", Canvas1);
        Canvas1.Paint = [this](platform::Graphics& gc) { Canvas1_Paint(gc); };

        place(OKButton, g.ok, true);
        OKButton.Caption = "OK";
        OKButton.Default = true;
        OKButton.TextSize = 12;
        this->addControl("OKButton", OKButton);
        // The cast picks the deriving class's method at compile time, so no virtual function is
        // needed. The handlers hold this object's address, so the notice must stay where it is
        // while they can run.
        OKButton.Action = [this] { static_cast<X*>(this)->OKButton_Action(); };

        place(CancelButton, g.cancel, true);
        CancelButton.Caption = "Cancel";
        CancelButton.Cancel = false;
        CancelButton.TextSize = 12;
        this->addControl("CancelButton", CancelButton);
        CancelButton.Action = [this] { CancelButton_Action(); };

        place(ProgressText, g.progressText);
        ProgressText.Text = "Copying Songs...";
        // Both progress controls start hidden, and nothing in this class shows them.
        ProgressText.Visible = false;
        ProgressText.TextAlign = platform::StaticText::AlignLeft;
        ProgressText.TextSize = 12;
        place(ProgressBar1, g.progressBar);
        ProgressBar1.Visible = false;
        ProgressBar1.Maximum = 100;
        ProgressBar1.Value = 0;

        place(StaticText1, g.heading);
        StaticText1.Text = "IMPORTANT";
        StaticText1.TextAlign = platform::StaticText::AlignCenter;
        StaticText1.TextSize = 24;
        StaticText1.Bold = true;
        StaticText1.Underline = true;

        place(StaticText2, g.explanation);
        StaticText2.Text = itunes::kNoticeExplanation;
        StaticText2.TextAlign = platform::StaticText::AlignCenter;
        StaticText2.Multiline = true;
        StaticText2.TextSize = 14;

        place(StaticText3, g.steps);
        StaticText3.Text = itunes::kNoticeSteps;
        StaticText3.TextAlign = platform::StaticText::AlignLeft;
        // Needed because the steps are separate lines within one string.
        StaticText3.Multiline = true;
        StaticText3.TextSize = 10;

        place(DontShowCheckbox, g.checkbox);
        DontShowCheckbox.Caption = "Don't show this dialog next time";
        DontShowCheckbox.Value = false;
        // Ticking the box has no effect of its own; its value matters only when it is read later.
        DontShowCheckbox.Action = [] {};

        // Creation order is the design's tab order; the two hidden controls lie below the edge.
        if (g.progressText.top < g.progressBar.top) {
            // The higher of the two comes first. In the add notice the text's top is 347 and the
            // bar's 349, so the text is added before the bar; equal tops would put the bar first.
            this->addControl("ProgressText", ProgressText);
            this->addControl("ProgressBar1", ProgressBar1);
        } else {
            this->addControl("ProgressBar1", ProgressBar1);
            this->addControl("ProgressText", ProgressText);
        }
        this->addControl("StaticText1", StaticText1);
        this->addControl("StaticText2", StaticText2);
        this->addControl("StaticText3", StaticText3);
        this->addControl("DontShowCheckbox", DontShowCheckbox);
    }
};
