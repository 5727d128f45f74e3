#pragma once

// The sheet that says the music library did not answer in time. The frozen reaction shows it
// over the main window and waits until OK closes it.

#include "platform/ui/Canvas.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/WindowInstance.h"

class AppleScriptErrorWindow : public platform::WindowInstance<AppleScriptErrorWindow> {
public:
    AppleScriptErrorWindow();
    ~AppleScriptErrorWindow() override;

    platform::Canvas Canvas1;
    platform::PushButton OKButton;
    platform::StaticText StaticText1;
    platform::StaticText StaticText2;

    void Layout();
    void CreateControls();
    void _CreateControls0();
    void Canvas1_Paint(platform::Graphics& g);
    void OKButton_Action();
    void AddMenuHandlers();
};
