#pragma once

// The one progress display of every long job: a status line, an overall bar, a per-file bar and
// a Cancel button. The window decides nothing: jobs fetch it through ProgressWindow::instance()
// for every operation, write into it, show it and close it. Close destroys it, so the next
// instance() is a fresh window at the design values (Cancel visible, per-file bar hidden,
// 109 high), whatever the last job left behind.
//
// Cancel only sets Module1::CancelList; each cancellable job tests the flag between its units
// of work and stops on its own. A job that tests the flag clears it when it starts, so that a
// flag left by an earlier job (one that shows the button but never tests it, or that stopped on
// an error) cannot stop it before it has begun.

#include "platform/ui/ProgressBar.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/WindowInstance.h"

class ProgressWindow : public platform::WindowInstance<ProgressWindow> {
public:
    ProgressWindow();
    ~ProgressWindow() override;

    platform::StaticText CopyStatic;
    platform::ProgressBar ProgressBar1;
    platform::PushButton CancelButton;
    platform::ProgressBar ProgressBar2;

    void Layout();
    void CreateControls();
    void _CreateControls0();
    void CancelButton_Action();
    void AddMenuHandlers();
    void Event_Open() override;
};
