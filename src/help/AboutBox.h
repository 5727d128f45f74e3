#pragma once

// The About box: the program's icon, name, long version and build date. It has no buttons and
// no close box; a click anywhere in it closes it.

#include "platform/ui/Canvas.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/WindowInstance.h"

namespace platform {
class Graphics;
}

class AboutBox : public platform::WindowInstance<AboutBox> {
public:
    AboutBox();
    ~AboutBox() override;

    platform::Canvas Canvas2;
    platform::StaticText StaticText1;
    platform::StaticText VersionNumber;
    platform::StaticText BuildDateStatic;

    void Canvas2_Paint(platform::Graphics& g);
    bool Event_MouseDown(int x, int y) override;
    void Event_Open() override;
};
