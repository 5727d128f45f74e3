#pragma once

// The floating notice shown when the attached iPod is a shuffle: an automatic update cannot be
// prevented, and how to get the songs off it instead. The user closes it with its close box.

#include "platform/ui/StaticText.h"
#include "platform/ui/WindowInstance.h"

class ShuffleAttachedWindow : public platform::WindowInstance<ShuffleAttachedWindow> {
public:
    ShuffleAttachedWindow();
    ~ShuffleAttachedWindow() override;

    platform::StaticText StaticText1; // the instructions
    platform::StaticText StaticText2; // the heading

    void Layout();
    void CreateControls();
    void _CreateControls0();
    void AddMenuHandlers();
};
