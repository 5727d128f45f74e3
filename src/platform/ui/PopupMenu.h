#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/TextStyle.h"

#include <functional>
#include <string>

class QComboBox;

namespace platform {

// A pop-up menu of text rows, numbered from 0.
//
// ListIndex is the selected row, -1 for none. Change runs whenever the selection changes: when
// the user picks another row, and at once, before the assignment returns, when code assigns
// ListIndex a different row. Removing rows never runs Change (removing the selected row leaves
// no row selected).
//
// Rows outside 0 ... ListCount - 1 raise OutOfBoundsException in List, RemoveRow and
// InsertRow (which also takes ListCount, to append), and in a ListIndex assignment (which also
// takes -1).
class PopupMenu : public Control, public TextStyle {
public:
    PopupMenu();
    ~PopupMenu() override;

    void AddRow(const std::string& text);
    void InsertRow(int row, const std::string& text);
    void RemoveRow(int row);
    void DeleteAllRows();

    int ListCount() const;
    std::string List(int row) const;
    Property<int> ListIndex;
    // The text of the selected row; empty when none is selected.
    std::string Text() const;

    std::function<void()> Change;

private:
    QComboBox* m_combo;
    int m_reported = -1; // the selection the last Change told about
    bool m_silent = false;
};

} // namespace platform
