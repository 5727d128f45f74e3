#pragma once

// The "Troubleshooting" window, which shows the read-me document with its styles under a fixed
// warning to keep the iPod in manual update mode. Start-up shows it over the main window at the
// first start and waits for it; the Help menu shows it as a sheet of the main window. Each
// opening finds the document and reads it again.

#include "help/rtf/RtfEditField.h"
#include "platform/files/FolderItemRef.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/WindowInstance.h"

class TroubleshootingWindow : public platform::WindowInstance<TroubleshootingWindow> {
public:
    TroubleshootingWindow();
    ~TroubleshootingWindow() override;

    // The document found when the window opened: "ReadMe.rtf" beside the program, else in the
    // program's resources folder (share/melodrift beside the program's folder); nil when neither
    // could be formed.
    platform::FolderItemRef readMeF;

    platform::GroupBox GroupBox1;
    platform::StaticText StaticText1;
    platform::StaticText StaticText2;
    RtfEditField outfield;
    platform::StaticText StaticText3;
    platform::PushButton OpenReadmeButton;
    platform::PushButton OkButton;

    void OkButton_Action();
    void OpenReadmeButton_Action();
    void Event_Open() override;
    void parseRTF(const platform::FolderItemRef& file);
};
