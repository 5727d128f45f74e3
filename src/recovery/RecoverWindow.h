#pragma once

// The sheet that explains song recovery and starts it: the song list rebuilt from the music
// folders of an iPod whose database is damaged. It refuses a phone.

#include "platform/ui/Canvas.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/WindowInstance.h"

class RecoverWindow : public platform::WindowInstance<RecoverWindow> {
public:
    RecoverWindow();
    ~RecoverWindow() override;

    platform::StaticText StaticText1;
    platform::StaticText StaticText2;
    platform::StaticText StaticText3;
    platform::Canvas Canvas1;
    platform::PushButton CancelButton;
    platform::PushButton OKButton;

    void Event_Open() override;
    void OKButton_Action();
    void CancelButton_Action();
    void Canvas1_Paint(platform::Graphics& g);
};
