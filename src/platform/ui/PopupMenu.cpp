/*
 * Wraps a non-editable Qt combo box as a menu of rows and decides which selection changes the
 * program hears about. User picks and ListIndex assignments both arrive through
 * currentIndexChanged, which raises Change. Methods that edit rows set m_silent around their work,
 * so the handler only records the new index in m_reported.
 */
#include "platform/ui/PopupMenu.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/ControlSupport.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace platform {

PopupMenu::PopupMenu()
    : m_combo(new QComboBox)
{
    m_combo->setEditable(false);
    m_combo->setFocusPolicy(Qt::TabFocus);
    setWidget(m_combo);
    bindTextStyle(m_combo);

    ListIndex.bind([this] { return m_combo->currentIndex(); },
                   [this](const int& row) {
                       // Checked here because Qt would not raise an error for a bad row; -1 is let
                       // through to clear the selection.
                       if (row < -1 || row >= m_combo->count())
                           throw OutOfBoundsException();
                       m_combo->setCurrentIndex(row);
                   });
    QObject::connect(m_combo, &QComboBox::currentIndexChanged, m_combo, [this](int row) {
        if (m_silent) {
            // Row edits can shift the selected index without a new choice: inserting at 0 with row
            // 2 selected makes it 3. Recording 3 keeps m_reported in step, so a later pick is
            // compared with the right row.
            m_reported = row;
            return;
        }
        if (row == m_reported)
            return;
        m_reported = row;
        ui::raise(Change, Name(), "Change");
    });
}

PopupMenu::~PopupMenu() = default;

void PopupMenu::AddRow(const std::string& text)
{
    // The first row added to an empty combo box would be selected by Qt on its own; a pop-up
    // starts with nothing selected and only code or the user selects.
    m_silent = true;
    const int before = m_combo->currentIndex();
    m_combo->addItem(QString::fromStdString(text));
    if (before == -1)
        m_combo->setCurrentIndex(-1);
    m_silent = false;
}

void PopupMenu::InsertRow(int row, const std::string& text)
{
    // A row equal to the count is allowed and appends.
    if (row < 0 || row > m_combo->count())
        throw OutOfBoundsException();
    m_silent = true;
    const int before = m_combo->currentIndex();
    m_combo->insertItem(row, QString::fromStdString(text));
    if (before == -1)
        m_combo->setCurrentIndex(-1);
    m_silent = false;
}

void PopupMenu::RemoveRow(int row)
{
    if (row < 0 || row >= m_combo->count())
        throw OutOfBoundsException();
    m_silent = true;
    // Read before the removal, since afterwards the index may already point to another row.
    const int before = m_combo->currentIndex();
    m_combo->removeItem(row);
    // Qt would move the selection to a neighbour of a removed selected row.
    if (before == row)
        m_combo->setCurrentIndex(-1);
    m_silent = false;
}

void PopupMenu::DeleteAllRows()
{
    m_silent = true;
    m_combo->clear();
    m_silent = false;
    m_reported = -1;
}

int PopupMenu::ListCount() const
{
    return m_combo->count();
}

std::string PopupMenu::List(int row) const
{
    if (row < 0 || row >= m_combo->count())
        throw OutOfBoundsException();
    return m_combo->itemText(row).toStdString();
}

std::string PopupMenu::Text() const
{
    const int row = m_combo->currentIndex();
    return row < 0 ? std::string() : m_combo->itemText(row).toStdString();
}

} // namespace platform
