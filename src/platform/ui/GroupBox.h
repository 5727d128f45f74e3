#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/TextStyle.h"

#include <string>

class QGroupBox;

namespace platform {

// A framed group with an optional caption. Controls whose parent is the group sit inside it.
class GroupBox : public Control, public TextStyle {
public:
    GroupBox();
    ~GroupBox() override;

    Property<std::string> Caption;

private:
    QGroupBox* m_box;
};

} // namespace platform
