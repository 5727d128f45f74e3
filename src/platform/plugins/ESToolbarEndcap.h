#pragma once

#include "platform/plugins/ESToolbarItem.h"

namespace platform {

// The toolbar's end cap: it stands after the last button and fills the rest of the toolbar.
class ESToolbarEndcap : public ESToolbarItem {
public:
    ESToolbarEndcap();
    ~ESToolbarEndcap() override;
};

} // namespace platform
