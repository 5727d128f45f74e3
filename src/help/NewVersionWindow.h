#pragma once

// "Download new version?": the question the version check asks when the version file names a
// version other than the program's own. Yes opens the download page and quits; No and the close
// box close it. However it closes, its closing starts the device poll.

#include "platform/ui/DisclosureTriangle.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/WindowInstance.h"

class NewVersionWindow : public platform::WindowInstance<NewVersionWindow> {
public:
    NewVersionWindow();
    ~NewVersionWindow() override;

    platform::StaticText StaticText1;
    platform::StaticText StaticText2;
    platform::DisclosureTriangle DisclosureTriangle1;
    platform::StaticText StaticText3;
    platform::PushButton PushButton1;
    platform::PushButton YesButton;
    platform::StaticText StaticText4;

    void PushButton1_Action();
    void YesButton_Action();
    void DisclosureTriangle1_Action();
    void Event_Close() override;
    void Event_Open() override;
};
