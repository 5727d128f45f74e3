#pragma once

// The notice that a phone was found but this computer is not paired with it, with the steps
// that let iTunes pair with it first. Shown modally by MobileDevice::connect.

#include "platform/ui/Canvas.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/WindowInstance.h"

namespace platform {
class Graphics;
}

class iPhonePairingWindow : public platform::WindowInstance<iPhonePairingWindow> {
public:
    iPhonePairingWindow();
    ~iPhonePairingWindow() override;

    platform::Canvas Canvas1;
    platform::StaticText StaticText1;
    platform::PushButton PushButton1;

    void Canvas1_Paint(platform::Graphics& g);
    void PushButton1_Action();
    void Event_Open() override;
};
