#pragma once

// The About box: the program's long version and build date; a click anywhere closes it. The
// Help menu shows it modally.

#include "platform/ui/WindowInstance.h"

class AboutBox : public platform::WindowInstance<AboutBox> {
public:
    AboutBox();
    ~AboutBox() override;
};
