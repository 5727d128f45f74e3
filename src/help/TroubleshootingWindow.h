#pragma once

// The "Troubleshooting" window, which shows the read-me document. Start-up shows it modally at
// the first start; the Help menu shows it as a sheet of the main window.

#include "platform/ui/WindowInstance.h"

class TroubleshootingWindow : public platform::WindowInstance<TroubleshootingWindow> {
public:
    TroubleshootingWindow();
    ~TroubleshootingWindow() override;
};
