#pragma once

// The notice to switch on the library application's two preferences before playlists are
// cloned. Nothing shows it on its own; its OK starts a clone run, which closes it.

#include "itunes/NoticeSheet.h"

class CloneWindow : public NoticeSheet<CloneWindow> {
public:
    CloneWindow();
    ~CloneWindow() override;

    void Layout();
    void CreateControls();
    void _CreateControls0();
    void OKButton_Action();
};
