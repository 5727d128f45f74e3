#pragma once

// The notice to switch on the library application's two preferences before songs are added.
// Nothing shows it on its own; its OK runs the Add to iTunes command, and the add run closes it.

#include "itunes/NoticeSheet.h"

class AddtoiTunesWindow : public NoticeSheet<AddtoiTunesWindow> {
public:
    AddtoiTunesWindow();
    ~AddtoiTunesWindow() override;

    void Layout();
    void CreateControls();
    void _CreateControls0();
    void OKButton_Action();
};
