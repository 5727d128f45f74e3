/*
 * Shows a multi-column list in a Qt table view while the rows, cells and selection stay in the
 * ListRows storage that Listbox::Impl derives from. Appended rows enter the storage at once and
 * reach the view in one batch at the next flush, whereas inserts and removals among rows the view
 * already knows are announced to the model as they happen. Mouse and key events go from the view
 * into Impl, which changes the storage, asks for a repaint and raises Change last. The properties
 * of Listbox are bound to lambdas over the same Impl. View, model and delegate hold a plain
 * pointer to it, which the destructor clears before the Impl goes.
 */
#include "platform/ui/Listbox.h"

#include "platform/core/Exceptions.h"
#include "platform/runtime/Report.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ListRows.h"
#include "platform/ui/UiDetail.h"
#include "platform/ui/Window.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace platform {

class ListModel;
class ListView;
class CellDelegate;

// The list's rows and selection (ListRows) and what ties them to the view.
struct Listbox::Impl : ListRows {
    explicit Impl(Listbox* list) : owner(list) {}

    Listbox* owner;
    // Turns null by itself once Qt has deleted the widget, so the methods below test it before
    // touching the view.
    QPointer<ListView> view;
    // A child of the view, which owns it and deletes it.
    ListModel* model = nullptr;
    int knownRows = 0; // rows the view has been told about; the others follow at the next flush
    // True while a flush event waits in the queue, so a long run of AddRow calls posts a single
    // event.
    bool flushPosted = false;
    // Set when cells the view already shows changed their text or order; flush turns any number of
    // such changes into one repaint.
    bool cellsDirty = false;
    // Set while applyWidths resizes sections, so that the sectionResized handler does not store
    // computed widths as if the user had dragged them. Without it a shared column would become
    // fixed at its first layout.
    bool applyingWidths = false;
    uint64_t selectionGeneration = 0;

    // The name under which a handler's call is reported: "Files.Change" for a list named Files,
    // "Listbox.Change" for one without a name.
    std::string where(const char* event) const
    {
        return (owner->Name().empty() ? std::string("Listbox") : owner->Name()) + "." + event;
    }

    // The counter goes up before the handler runs and also when no handler is set, so
    // selectionVersion moves with every change announced here, and a handler reading it sees the
    // new number.
    void raiseChange()
    {
        ++selectionGeneration;
        if (owner->Change)
            invokeGuarded(owner->Change, where("Change").c_str());
    }

    void selectionShown();
    void scheduleFlush();
    void flush();
    bool announceRemoval(int row);
    void applyWidths();
    void applyFont();
    void applyScrollBars();
    void updateSortIndicator();
    int viewportWidth() const;
    int actualWidth(int column) const;
    void setColumnCount(int count);
    void sortRows(int column, int direction);
    // Raised before it is handed out, so the first sort is number 1 and 0 stays free to mean that
    // no sort runs.
    uint64_t sortsBegun = 0;
    uint64_t runningSort = 0; // the number of the sort that runs, 0 for none
    void pressHeader(int column);
    void userClick(int row, bool extend, bool toggle);
    void userMoveTo(int row, bool extend);
};

// Hands the view the rows it shows, read straight from the list's storage.
class ListModel : public QAbstractTableModel {
public:
    explicit ListModel(Listbox::Impl* d, QObject* parent) : QAbstractTableModel(parent), m_d(d) {}
    void forget() { m_d = nullptr; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // Reports the rows the view was told about, not those in the storage: Qt requires the
        // count to change only between a begin and an end call. A valid parent has no children,
        // since the table is flat.
        return parent.isValid() || !m_d ? 0 : m_d->knownRows;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_d ? 0 : static_cast<int>(m_d->columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Checked against the storage as well, because during a removal the storage is already
        // shorter while knownRows still has the old count.
        if (!m_d || role != Qt::DisplayRole || index.row() >= static_cast<int>(m_d->rows.size()))
            return {};
        // The text is borrowed from the storage and turned into a QString before returning, so
        // nothing handed to Qt points into a row.
        const std::string_view text = m_d->cellView(index.row(), index.column());
        return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (!m_d || orientation != Qt::Horizontal || role != Qt::DisplayRole ||
            section >= static_cast<int>(m_d->columns.size()))
            return {};
        return detail::toQString(m_d->columns[static_cast<size_t>(section)].heading);
    }

    // Both ends are inclusive, as Qt counts them. InsertRow uses this too, with the same row for
    // both ends, so the new rows need not be at the end.
    void beginAppend(int first, int last) { beginInsertRows(QModelIndex(), first, last); }
    void endAppend() { endInsertRows(); }
    void beginRemove(int first, int last) { beginRemoveRows(QModelIndex(), first, last); }
    void endRemove() { endRemoveRows(); }
    void beginAddColumns(int first, int last) { beginInsertColumns(QModelIndex(), first, last); }
    void endAddColumns() { endInsertColumns(); }
    void beginDropColumns(int first, int last) { beginRemoveColumns(QModelIndex(), first, last); }
    void endDropColumns() { endRemoveColumns(); }
    void headingChanged(int column) { emit headerDataChanged(Qt::Horizontal, column, column); }

private:
    Listbox::Impl* m_d;
};

// Paints a cell: the program's background first, then the selection and the text.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(Listbox::Impl* d, QObject* parent) : QStyledItemDelegate(parent), m_d(d) {}
    void forget() { m_d = nullptr; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!m_d || index.row() >= static_cast<int>(m_d->rows.size()))
            return;
        const int row = index.row();
        const int column = index.column();
        const QRect rect = option.rect;
        bool handled = false;
        // The handler draws with 0, 0 at the cell's top left corner and is clipped to the cell.
        // The save and restore pair keeps the shift, the clip and whatever the handler set away
        // from the drawing that follows.
        if (m_d->owner->CellBackgroundPaint) {
            painter->save();
            painter->translate(rect.topLeft());
            painter->setClipRect(0, 0, rect.width(), rect.height());
            {
                Graphics g(painter, rect.width(), rect.height());
                Listbox* owner = m_d->owner;
                invokeGuarded([&] { handled = owner->CellBackgroundPaint(g, row, column); },
                              m_d->where("CellBackgroundPaint").c_str());
            }
            painter->restore();
        }
        if (!m_d || row >= static_cast<int>(m_d->rows.size()))
            return; // the handler changed the list
        // A handler that returned true has taken over the background, so the highlight is left out
        // and the text takes its normal colour even in a selected row.
        const bool selected = m_d->rows[static_cast<size_t>(row)].selected && !handled;
        const QPalette::ColorGroup group = (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
        if (selected)
            painter->fillRect(rect, option.palette.brush(group, QPalette::Highlight));
        const std::string_view text = m_d->cellView(row, column);
        // The text has a margin of 3 pixels on both sides, so a cell 6 pixels wide has no room for
        // it, and one 100 pixels wide leaves 94.
        if (text.empty() || rect.width() <= 6)
            return;
        painter->save();
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect textRect = rect.adjusted(3, 0, -3, 0);
        const QString shown = option.fontMetrics.elidedText(QString::fromUtf8(text.data(), static_cast<int>(text.size())),
                                                            Qt::ElideRight, textRect.width());
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
        painter->restore();
    }

private:
    Listbox::Impl* m_d;
};

// The table view. Selection, clicks and keys are the list's own (the storage holds the
// selection), so Qt's selection model stays unused.
class ListView : public QTableView {
public:
    // The event type comes in as a parameter because the function that registers it is defined
    // further down.
    ListView(Listbox::Impl* d, QEvent::Type flushType) : m_d(d), m_flushType(flushType) {}
    void forget() { m_d = nullptr; }
    // Opens up Qt's protected updateGeometries, which recalculates the scroll bar ranges at once
    // instead of at the next layout.
    void updateGeometriesNow() { updateGeometries(); }

protected:
    bool event(QEvent* event) override
    {
        // Both events flush, but only the posted one clears flushPosted. After a refresh request
        // the posted event is still in the queue, and the flag has to keep saying so or a second
        // one would be posted beside it.
        if (m_d && (event->type() == m_flushType || event->type() == detail::refreshRequestEventType())) {
            if (event->type() == m_flushType)
                m_d->flushPosted = false;
            m_d->flush();
            return true;
        }
        return QTableView::event(event);
    }

    // Rows added while the list was hidden are announced before it appears, and shared widths are
    // worked out again because a visible view can be measured directly.
    void showEvent(QShowEvent* event) override
    {
        if (m_d) {
            m_d->flush();
            m_d->applyWidths();
        }
        QTableView::showEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        // The base class goes first so that the viewport has its new size when the shared columns
        // are divided up.
        QTableView::resizeEvent(event);
        if (m_d)
            m_d->applyWidths();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (!m_d)
            return;
        setFocus(Qt::MouseFocusReason);
        // Any button gives the list the focus; only the left one selects, calls CellClick or
        // starts a drag.
        if (event->button() != Qt::LeftButton)
            return;
        const QPoint pos = event->position().toPoint();
        const int row = rowAt(pos.y());
        const int column = columnAt(pos.x());
        // Forgets the previous press first, so a press on empty space, or one that CellClick
        // handles, leaves nothing for mouseMoveEvent to drag.
        m_pressRow = -1;
        // A click below the last row or right of the last column clears the selection, and raises
        // Change only if something was selected.
        if (row < 0 || column < 0) {
            if (m_d->clearSelection()) {
                m_d->selectionShown();
                m_d->raiseChange();
            }
            return;
        }
        bool handled = false;
        if (m_d->owner->CellClick) {
            // The handler gets the position within the cell: a click at viewport x 130 in a column
            // that starts at 100 arrives as 30.
            const int x = pos.x() - columnViewportPosition(column);
            const int y = pos.y() - rowViewportPosition(row);
            Listbox* owner = m_d->owner;
            invokeGuarded([&] { handled = owner->CellClick(row, column, x, y); }, m_d->where("CellClick").c_str());
        }
        // CellClick may have removed rows, so the row is checked again before it indexes the
        // storage. A handler that returned true keeps the selection as it is.
        if (!m_d || handled || row >= static_cast<int>(m_d->rows.size()))
            return;
        const Qt::KeyboardModifiers mods = event->modifiers();
        m_d->userClick(row, mods & Qt::ShiftModifier, mods & (Qt::ControlModifier | Qt::MetaModifier));
        m_pressRow = row;
        m_pressPos = pos;
        m_dragged = false;
    }

    // Qt delivers the second press of a quick pair as a double-click; treating it as a press lets
    // CellClick and the selection answer every click.
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_d || m_pressRow < 0 || !(event->buttons() & Qt::LeftButton) || m_dragged)
            return;
        const QPoint pos = event->position().toPoint();
        // With EnableDrag on, moving the mouse drags the pressed row and never reaches the code
        // below that sweeps out a range.
        if (m_d->owner->EnableDrag.get()) {
            // Shorter movements count as an unsteady click, by the distance the platform sets for
            // starting a drag.
            if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
                return;
            // Set before the drag starts, so later movements under the same press do not start
            // another one.
            m_dragged = true;
            startRowDrag(m_pressRow);
            return;
        }
        // 1 is the SelectionType that allows several rows at once; with another type, or with a
        // toggle key held, moving the mouse leaves the selection alone.
        if (m_d->owner->SelectionType.get() != 1 || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
            return;
        // Outside the rows rowAt gives -1. Above the viewport that becomes row 0, elsewhere the
        // last row the view knows, so sweeping past the end still reaches it.
        int row = rowAt(pos.y());
        if (row < 0)
            row = pos.y() < 0 ? 0 : m_d->knownRows - 1;
        // The range replaces the selection, so moving back towards the anchor shrinks it.
        // Movements within one row change nothing and raise no Change.
        if (row >= 0 && row < static_cast<int>(m_d->rows.size()) && m_d->anchor >= 0 &&
            m_d->anchor < static_cast<int>(m_d->rows.size()) && m_d->selectRange(m_d->anchor, row, false)) {
            m_d->cursor = row;
            m_d->selectionShown();
            m_d->raiseChange();
        }
    }

    void mouseReleaseEvent(QMouseEvent*) override { m_pressRow = -1; }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (!m_d) {
            event->ignore();
            return;
        }
        // The program's KeyDown sees the key before the list does; when it returns true, the
        // list's own navigation is skipped.
        const std::string key = ui::keyText(event);
        if (!key.empty() && m_d->owner->KeyDown) {
            bool handled = false;
            Listbox* owner = m_d->owner;
            invokeGuarded([&] { handled = owner->KeyDown(key); }, m_d->where("KeyDown").c_str());
            if (handled || !m_d) {
                event->accept();
                return;
            }
        }
        const int count = static_cast<int>(m_d->rows.size());
        if (count == 0) {
            event->ignore();
            return;
        }
        // One row less than fits, so a row of the old page stays in sight: a viewport of 200
        // pixels with rows of 20 moves by 9. The inner max prevents a division by zero, the outer
        // one keeps at least one row of movement.
        const int page = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) - 1);
        // The cursor can point past the end after rows were removed; the lowest selected row then
        // serves as the starting point.
        const int from = m_d->cursor >= 0 && m_d->cursor < count ? m_d->cursor : m_d->lowestSelected();
        int to = -1;
        switch (event->key()) {
        // Without a starting row, Up begins at the last row and Down at the first. Steps past
        // either end are allowed here, since the clamp below brings them back: Up from row 0 gives
        // -1 and ends at 0.
        case Qt::Key_Up: to = from < 0 ? count - 1 : from - 1; break;
        case Qt::Key_Down: to = from < 0 ? 0 : from + 1; break;
        case Qt::Key_Home: to = 0; break;
        case Qt::Key_End: to = count - 1; break;
        case Qt::Key_PageUp: to = from < 0 ? 0 : from - page; break;
        case Qt::Key_PageDown: to = from < 0 ? 0 : from + page; break;
        default:
            event->ignore(); // the window's own KeyDown may take it
            return;
        }
        event->accept();
        m_d->userMoveTo(std::clamp(to, 0, count - 1), event->modifiers() & Qt::ShiftModifier);
    }

private:
    // The item starts with the row's cells joined by tabs. DragRow may replace that text, and the
    // drag begins only if it returns true.
    void startRowDrag(int row)
    {
        if (!m_d || !m_d->owner->DragRow || row >= static_cast<int>(m_d->rows.size()))
            return;
        DragItem item;
        item.Text = m_d->owner->Cell(row, -1);
        bool allowed = false;
        Listbox* owner = m_d->owner;
        invokeGuarded([&] { allowed = owner->DragRow(item, row); }, m_d->where("DragRow").c_str());
        if (!allowed)
            return;
        // The drag object takes over the mime data, and Qt disposes of the drag itself afterwards,
        // so neither is deleted here. exec returns only when the drag has ended.
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData();
        mime->setText(detail::toQString(item.Text));
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
    }

    Listbox::Impl* m_d;
    QEvent::Type m_flushType;
    int m_pressRow = -1;
    QPoint m_pressPos;
    bool m_dragged = false;
};

namespace {

// Registered once on first use and shared by every list in the process, since Qt has a limited
// range of such numbers.
QEvent::Type flushEventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace

void Listbox::Impl::selectionShown()
{
    // A hidden view needs no request, because it paints everything when it is shown.
    if (view && view->isVisible())
        view->viewport()->update();
}

// Adding 1,000 rows in a loop posts one event, and the view hears of all 1,000 together when
// control returns to the event loop.
void Listbox::Impl::scheduleFlush()
{
    if (flushPosted || !view)
        return;
    flushPosted = true;
    // Qt owns the posted event from here on and drops it if the view is deleted first.
    QCoreApplication::postEvent(view, new QEvent(flushEventType()));
}

// Tells the view about rows added since the last flush (all at once) and repaints changed cells.
void Listbox::Impl::flush()
{
    const int count = static_cast<int>(rows.size());
    // With 10 known rows and 25 stored, rows 10 to 24 are announced. knownRows changes between the
    // begin and end calls because rowCount reports it to Qt.
    if (count > knownRows && model) {
        model->beginAppend(knownRows, count - 1);
        knownRows = count;
        model->endAppend();
    }
    if (cellsDirty) {
        cellsDirty = false;
        if (view && view->isVisible())
            view->viewport()->update();
    }
}

// Removes row `row` from the storage, telling the view when it knew the row; returns whether
// the row was selected.
bool Listbox::Impl::announceRemoval(int row)
{
    // Raises for a bad row before the model is told anything, so a removal is never begun that
    // does not end.
    checkRow(row);
    // Rows past knownRows were never announced and leave silently. With 5 known rows of 8,
    // removing row 6 keeps knownRows at 5, and removing row 2 lowers it to 4.
    const bool known = row < knownRows;
    if (known && model)
        model->beginRemove(row, row);
    const bool wasSelected = removeRow(row);
    if (known) {
        --knownRows;
        if (model)
            model->endRemove();
    }
    return wasSelected;
}

// A visible view is measured. Before that the width is estimated from the list's own Width, less
// the frame and a vertical scroll bar that is always shown, so ColumnWidths gives usable numbers
// early.
int Listbox::Impl::viewportWidth() const
{
    if (view && view->isVisible() && view->viewport()->width() > 0)
        return view->viewport()->width();
    int width = owner->Width.get();
    if (view) {
        width -= 2 * view->frameWidth();
        if (view->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
            width -= view->verticalScrollBar()->sizeHint().width();
    }
    return std::max(0, width);
}

int Listbox::Impl::actualWidth(int column) const
{
    const ListColumn& info = columns[static_cast<size_t>(column)];
    if (info.width >= 0)
        return info.width;
    int fixed = 0;
    int shared = 0;
    for (const ListColumn& c : columns) {
        if (c.width >= 0)
            fixed += c.width;
        else
            ++shared;
    }
    // Columns without a width share what the others leave: 400 pixels with fixed columns of 100
    // and 60 and two shared ones gives (400 - 160) / 2 = 120 each. The remainder of the division
    // stays unused, and a shared column gets 0 when the fixed ones take up everything.
    return shared == 0 ? 0 : std::max(0, (viewportWidth() - fixed) / shared);
}

void Listbox::Impl::applyWidths()
{
    if (!view)
        return;
    QHeaderView* header = view->horizontalHeader();
    applyingWidths = true;
    const bool resizable = owner->ColumnsResizable.get();
    // Bounded by the header's count too, as the storage and the header can differ for a moment
    // while columns are being added or dropped.
    for (int c = 0; c < static_cast<int>(columns.size()) && c < header->count(); ++c) {
        const int width = actualWidth(c);
        // A column of width 0 cannot be dragged open, so one hidden that way stays hidden.
        const bool interactive = resizable && columns[static_cast<size_t>(c)].userResizable && width > 0;
        header->setSectionResizeMode(c, interactive ? QHeaderView::Interactive : QHeaderView::Fixed);
        if (header->sectionSize(c) != width)
            header->resizeSection(c, width);
    }
    applyingWidths = false;
}

void Listbox::Impl::applyFont()
{
    if (!view)
        return;
    const QFont font = ui::fontFor(owner->TextFont.get(), owner->TextSize.get(), false, false, false);
    view->setFont(font);
    // Every row gets this one height, which keyPressEvent reads back from the vertical header to
    // work out the size of a page.
    const int rowHeight = QFontMetrics(font).height() + 4;
    view->verticalHeader()->setMinimumSectionSize(rowHeight);
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
}

void Listbox::Impl::applyScrollBars()
{
    if (!view)
        return;
    // A bar that is switched on either appears when needed or stays visible; one that is switched
    // off never shows, whatever ScrollBarsAutoHide says.
    const Qt::ScrollBarPolicy shown = owner->ScrollBarsAutoHide.get() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
    view->setVerticalScrollBarPolicy(owner->ScrollBarVertical.get() ? shown : Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(owner->ScrollBarHorizontal.get() ? shown : Qt::ScrollBarAlwaysOff);
}

// The arrow shows only for a column that exists and whose direction is not 0. This is called again
// wherever the column count, the sorted column or a direction changes.
void Listbox::Impl::updateSortIndicator()
{
    if (!view)
        return;
    QHeaderView* header = view->horizontalHeader();
    if (sortedColumn < 0 || sortedColumn >= static_cast<int>(columns.size()) ||
        columns[static_cast<size_t>(sortedColumn)].sortDirection == 0) {
        header->setSortIndicatorShown(false);
        return;
    }
    header->setSortIndicatorShown(true);
    header->setSortIndicator(sortedColumn, columns[static_cast<size_t>(sortedColumn)].sortDirection > 0
                                               ? Qt::AscendingOrder
                                               : Qt::DescendingOrder);
}

void Listbox::Impl::setColumnCount(int count)
{
    if (count < 0)
        throw OutOfBoundsException("ColumnCount " + std::to_string(count));
    // RowCells keeps its cell count in 16 bits, so larger requests are cut to 65535 before the
    // model is told which columns come.
    count = std::min(count, static_cast<int>(std::numeric_limits<uint16_t>::max()));
    const int old = columnCount();
    if (count == old)
        return;
    // The model hears of the change before and after the storage makes it. Going from 3 to 5
    // columns announces 3 to 4 as new; going back announces the same two as dropped.
    if (count > old) {
        if (model)
            model->beginAddColumns(old, count - 1);
        resizeColumns(count);
        if (model)
            model->endAddColumns();
    } else {
        if (model)
            model->beginDropColumns(count, old - 1);
        resizeColumns(count);
        if (model)
            model->endDropColumns();
    }
    // Shared columns get a different part of the width when the count changes, and the sorted
    // column may no longer exist.
    applyWidths();
    updateSortIndicator();
}

// Orders the rows by the first source that answers: one number per row from SortKeys, then
// CompareRows pair by pair, then the cell text.
void Listbox::Impl::sortRows(int column, int direction)
{
    Listbox* list = owner;
    // Marks the sort as running for as long as this object lives, so every return below, and an
    // exception as well, sets the mark back to 0.
    struct Running {
        Impl& d;
        explicit Running(Impl& impl) : d(impl) { d.runningSort = ++d.sortsBegun; }
        ~Running() { d.runningSort = 0; }
    } running(*this);
    if (list->SortKeys && rows.size() >= 2 && direction != 0) {
        // Asked once for the whole sort: the rows are then ordered by plain comparisons of
        // numbers, with no call out per pair.
        std::vector<double> keys;
        bool used = false;
        // Remembered to notice a handler that changes rows while it builds its keys; those keys
        // would belong to rows that have moved or gone.
        const uint64_t startGeneration = generation;
        const size_t count = rows.size();
        invokeGuarded([&] { used = list->SortKeys(column, keys); }, where("SortKeys").c_str());
        if (generation != startGeneration || rows.size() != count)
            return; // the handler changed the rows: their order stands
        // Keys count only if the handler returned true and gave exactly one per row; otherwise the
        // sort goes on with CompareRows. Accepted keys end the sort here even when sortByKeys
        // moves nothing.
        if (used && keys.size() == count) {
            if (sortByKeys(direction, keys)) {
                cellsDirty = true;
                flush();
            }
            return;
        }
    }
    const std::string compareWhere = where("CompareRows");
    // One guarded call for the whole sort, fed each pair through these: a sort asks for up to
    // a million comparisons, and a call made afresh for each would allocate every time.
    int rowA = 0;
    int rowB = 0;
    int sortColumn = column;
    // Points at the result of the pair being compared, and is set anew before each call.
    int* answer = nullptr;
    bool used = false;
    const std::function<void()> call = [&] { used = list->CompareRows(rowA, rowB, sortColumn, *answer); };
    RowCompare compare;
    if (list->CompareRows)
        compare = [&](int a, int b, int c, int& result) {
            rowA = a;
            rowB = b;
            sortColumn = c;
            answer = &result;
            // Cleared for each pair, so the answer to an earlier pair cannot stand in for one the
            // handler left undecided; sortBy compares such a pair by its text.
            used = false;
            invokeGuarded(call, compareWhere.c_str());
            return used;
        };
    // False means the order was left alone, so there is nothing to repaint.
    if (!sortBy(column, direction, compare))
        return;
    // Sorting keeps the number of rows, so the view needs a repaint but no announcement.
    cellsDirty = true;
    flush();
}

void Listbox::Impl::pressHeader(int column)
{
    checkColumn(column);
    ListColumn& info = columns[static_cast<size_t>(column)];
    // Direction 0 marks a column that a press does not sort. Qt moves its arrow by itself when a
    // heading is clicked, so the arrow is put back here.
    if (info.sortDirection == 0) {
        updateSortIndicator();
        return;
    }
    // The first press on a column sorts in the direction it has stored; pressing it again reverses
    // that. A column with direction 1 sorts ascending, then descending, and keeps its last
    // direction while another column is sorted.
    if (sortedColumn == column)
        info.sortDirection = -info.sortDirection;
    sortedColumn = column;
    updateSortIndicator();
    sortRows(column, info.sortDirection);
}

// Plain clicks and toggles move the anchor, range clicks do not. After a click on row 3, a
// shift-click on 7 spans 3 to 7, and a further one on 5 spans 3 to 5, both measured from row 3.
void Listbox::Impl::userClick(int row, bool extend, bool toggle)
{
    bool changed = false;
    if (owner->SelectionType.get() != 1) {
        changed = selectOnly(row);
        anchor = row;
    } else if (extend && anchor >= 0 && anchor < static_cast<int>(rows.size())) {
        // With the toggle key held as well, the range is added to the rows already selected
        // instead of replacing them.
        changed = selectRange(anchor, row, toggle);
    } else if (toggle) {
        changed = setRowSelected(row, !rows[static_cast<size_t>(row)].selected);
        anchor = row;
    } else {
        changed = selectOnly(row);
        anchor = row;
    }
    cursor = row;
    // Comes after anchor and cursor are set, so a Change handler finds the list in its final
    // state.
    if (changed) {
        selectionShown();
        raiseChange();
    }
}

// Moves the cursor for a key press. With shift, in a list that allows several rows, the selection
// runs from the anchor; otherwise the new row becomes the only selected one and the next anchor.
void Listbox::Impl::userMoveTo(int row, bool extend)
{
    bool changed = false;
    if (extend && owner->SelectionType.get() == 1 && anchor >= 0 && anchor < static_cast<int>(rows.size())) {
        changed = selectRange(anchor, row, false);
    } else {
        changed = selectOnly(row);
        anchor = row;
    }
    cursor = row;
    // Rows still waiting to be announced have no valid model index, and scrolling to one would do
    // nothing, so the view is brought up to date first.
    flush();
    if (view && row < knownRows)
        view->scrollTo(model->index(row, 0));
    if (changed) {
        selectionShown();
        raiseChange();
    }
}

// ---- Listbox ----

namespace {

// The table view and its header, which starts hidden; a click on a heading presses it.
ListView* makeView(Listbox::Impl* d)
{
    auto* view = new ListView(d, flushEventType());
    d->view = view;
    d->model = new ListModel(d, view);
    view->setModel(d->model);
    view->setItemDelegate(new CellDelegate(d, view));
    // The storage holds the selection and CellDelegate paints it; Qt's own would be a second one
    // beside it.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    // Scrolling by whole rows makes the scroll bar's value a row number, which ScrollPosition
    // relies on.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setFocusPolicy(Qt::StrongFocus);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = view->horizontalHeader();
    // Qt's default minimum would keep a column from shrinking to 0, the width that hides it.
    header->setMinimumSectionSize(0);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    // A stretched last section would override the width that actualWidth works out for it.
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->hide();
    // The view is the context of this connection and the next, so both end when it is deleted.
    QObject::connect(header, &QHeaderView::sectionClicked, view, [d](int column) {
        if (column >= 0 && column < static_cast<int>(d->columns.size()))
            d->pressHeader(column);
    });
    QObject::connect(header, &QHeaderView::sectionResized, view, [d](int column, int, int size) {
        // A border dragged by the user fixes that column's width.
        if (!d->applyingWidths && column >= 0 && column < static_cast<int>(d->columns.size()))
            d->columns[static_cast<size_t>(column)].width = size;
    });
    return view;
}

// The rows and the selection.
void bindRows(Listbox& box, Listbox::Impl* d)
{
    // ListCount, LastIndex and SelCount are read from the storage; their setters are empty, so a
    // value written to them changes nothing there.
    box.ListCount.bind([d] { return static_cast<int>(d->rows.size()); }, [](const int&) {});
    box.LastIndex.bind([d] { return d->lastIndex; }, [](const int&) {});
    box.SelCount.bind([d] { return d->selCount; }, [](const int&) {});
    // Reads as the lowest selected row. Writing -1 clears the selection, and another row becomes
    // the only selected one.
    box.ListIndex.bind([d] { return d->lowestSelected(); },
                       [d](const int& row) {
                           if (row < -1 || row >= static_cast<int>(d->rows.size()))
                               throw OutOfBoundsException("ListIndex " + std::to_string(row) + " outside -1 to " +
                                                          std::to_string(static_cast<int>(d->rows.size()) - 1));
                           const bool changed = row == -1 ? d->clearSelection() : d->selectOnly(row);
                           // Keyboard movement and shift ranges continue from the row the program
                           // set, even if it was selected already.
                           d->anchor = d->cursor = row;
                           if (changed) {
                               d->selectionShown();
                               d->raiseChange();
                           }
                       });
    // Leaving the type that allows several rows keeps only the lowest selected one, so rows 2, 5
    // and 9 become row 2, and Change is raised.
    box.SelectionType.bind(nullptr, [d](const int& type) {
        if (type != 1 && d->selCount > 1) {
            const int keep = d->lowestSelected();
            d->selectOnly(keep);
            d->selectionShown();
            d->raiseChange();
        }
    });
}

// The columns, their widths, the heading and the sorted column.
void bindColumns(Listbox& box, Listbox::Impl* d)
{
    box.ColumnCount.bind([d] { return static_cast<int>(d->columns.size()); },
                         [d](const int& count) { d->setColumnCount(count); });
    // Reads as the widths in pixels now in effect, such as "120,80,200"; shared columns appear
    // with their computed width, not as "*".
    box.ColumnWidths.bind(
        [d] {
            std::string text;
            for (int c = 0; c < static_cast<int>(d->columns.size()); ++c) {
                if (c > 0)
                    text += ',';
                text += std::to_string(d->actualWidth(c));
            }
            return text;
        },
        [d](const std::string& text) {
            // One field per column from the left. "100,,*" fixes column 0 at 100, leaves column 1
            // as it was and makes column 2 shared. Columns without a field keep their width, and
            // surplus fields are ignored.
            size_t start = 0;
            int column = 0;
            while (column < static_cast<int>(d->columns.size()) && start <= text.size()) {
                const size_t comma = text.find(',', start);
                const size_t end = comma == std::string::npos ? text.size() : comma;
                const int width = parseColumnWidthField(std::string_view(text).substr(start, end - start));
                if (width >= 0)
                    d->columns[static_cast<size_t>(column)].width = width;
                else if (width == -2)
                    d->columns[static_cast<size_t>(column)].width = -1;
                ++column;
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
            d->applyWidths();
        });
    box.HasHeading.bind(nullptr, [d](const bool& shown) {
        if (d->view)
            d->view->horizontalHeader()->setVisible(shown);
    });
    box.ColumnsResizable.bind(nullptr, [d](const bool&) { d->applyWidths(); });
    // A column outside the list is stored as -1, meaning none. This moves only the arrow; the rows
    // keep their order until Sort or a press on a heading.
    auto sorted = [d](const int& column) {
        d->sortedColumn = column < 0 || column >= static_cast<int>(d->columns.size()) ? -1 : column;
        d->updateSortIndicator();
    };
    box.SortedColumn.bind([d] { return d->sortedColumn; }, sorted);
    box.HeadingIndex.bind([d] { return d->sortedColumn; }, sorted);
}

void bindScrolling(Listbox& box, Listbox::Impl* d)
{
    box.ScrollPosition.bind(
        [d] {
            // Rows not yet announced are missing from the scroll bar's range, so they are
            // announced before its value is read.
            d->flush();
            return d->view ? d->view->verticalScrollBar()->value() : 0;
        },
        [d](const int& row) {
            if (!d->view)
                return;
            d->flush();
            // Qt would widen the scroll range only at its next layout, and setValue would cut the
            // row to the old maximum. Rows added just before can thus be scrolled to at once.
            d->view->updateGeometriesNow();
            d->view->verticalScrollBar()->setValue(std::clamp(row, 0, std::max(0, d->knownRows - 1)));
        });
    box.ScrollPositionX.bind([d] { return d->view ? d->view->horizontalScrollBar()->value() : 0; },
                             [d](const int& x) {
                                 if (!d->view)
                                     return;
                                 // The horizontal range follows from the column widths, so these
                                 // are settled before the range is recalculated and the value set.
                                 d->applyWidths();
                                 d->view->updateGeometriesNow();
                                 d->view->horizontalScrollBar()->setValue(std::max(0, x));
                             });
    box.ScrollBarVertical.bind(nullptr, [d](const bool&) { d->applyScrollBars(); });
    box.ScrollBarHorizontal.bind(nullptr, [d](const bool&) { d->applyScrollBars(); });
    box.ScrollBarsAutoHide.bind(nullptr, [d](const bool&) { d->applyScrollBars(); });
}

void bindLooks(Listbox& box, Listbox::Impl* d)
{
    box.TextFont.bind(nullptr, [d](const std::string&) { d->applyFont(); });
    box.TextSize.bind(nullptr, [d](const double&) { d->applyFont(); });
    box.Border.bind(nullptr, [d](const bool& border) {
        if (d->view)
            d->view->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
    });
}

} // namespace

// The view is made before the properties are bound, because their lambdas reach it through the
// Impl. The font and scroll bars are then set once from the properties' starting values.
Listbox::Listbox() : m_impl(std::make_unique<Impl>(this))
{
    Impl* d = m_impl.get();
    setWidget(makeView(d));
    bindRows(*this, d);
    bindColumns(*this, d);
    bindScrolling(*this, d);
    bindLooks(*this, d);

    d->applyFont();
    d->applyScrollBars();
}

Listbox::~Listbox()
{
    Impl* d = m_impl.get();
    if (d->view) {
        ListView* view = d->view;
        // Deleting a widget can still send it events, so view, model and delegate all lose their
        // pointer to the Impl first.
        view->forget();
        d->model->forget();
        if (auto* delegate = dynamic_cast<CellDelegate*>(view->itemDelegate()))
            delegate->forget();
        // Widgets need a living application object. Without one the view is left undeleted, with
        // its pointers cleared.
        if (QCoreApplication::instance())
            delete view; // Control's destructor then finds no widget left
    }
}

void Listbox::attach(Window* window, const std::string& name)
{
    Control::attach(window, name);
    m_impl->applyWidths();
}

// The row counts in ListCount straight away; the view learns of it at the next flush.
void Listbox::AddRow(const std::string& firstCell)
{
    Impl* d = m_impl.get();
    d->appendRow(RowCells(d->columnCount(), firstCell));
    d->scheduleFlush();
}

void Listbox::AddRow(const std::vector<std::string>& cells)
{
    Impl* d = m_impl.get();
    // The views borrow the caller's strings, so no text is copied before fromCells builds the row.
    std::vector<std::string_view> views(cells.begin(), cells.end());
    d->appendRow(RowCells::fromCells(d->columnCount(), views));
    d->scheduleFlush();
}

// Takes over a row that was built beforehand; columns beyond the cells it holds read as empty.
void Listbox::AddRow(RowCells cells)
{
    Impl* d = m_impl.get();
    d->appendRow(std::move(cells));
    d->scheduleFlush();
}

void Listbox::AddRowFrom(const TextTable& table, int tableRow)
{
    Impl* d = m_impl.get();
    d->appendSourceRow(table, tableRow);
    d->scheduleFlush();
}

void Listbox::InsertRow(int row, const std::string& firstCell)
{
    Impl* d = m_impl.get();
    // A row equal to the count is allowed and adds at the end.
    if (row < 0 || row > d->rowCount())
        throw OutOfBoundsException("InsertRow " + std::to_string(row) + " outside 0 to " + std::to_string(d->rowCount()));
    // With 5 known rows of 8, inserting at 3 or at 5 is announced now and makes 6 known. Inserting
    // at 7 falls among the rows still waiting and is announced with them.
    const bool known = row <= d->knownRows;
    if (known)
        d->model->beginAppend(row, row);
    d->insertRow(row, RowCells(d->columnCount(), firstCell));
    if (known) {
        ++d->knownRows;
        d->model->endAppend();
    }
    d->scheduleFlush();
}

void Listbox::RemoveRow(int row)
{
    Impl* d = m_impl.get();
    // Change is raised only if the removed row was selected, and after the view has been told of
    // the removal.
    if (d->announceRemoval(row))
        d->raiseChange();
}

void Listbox::DeleteAllRows()
{
    Impl* d = m_impl.get();
    if (d->knownRows > 0 && d->model)
        d->model->beginRemove(0, d->knownRows - 1);
    // Kept because knownRows is reset before the end call, which must run exactly when the begin
    // call did.
    const int known = d->knownRows;
    const bool hadSelection = d->clearRows();
    d->knownRows = 0;
    if (known > 0 && d->model)
        d->model->endRemove();
    if (hadSelection)
        d->raiseChange();
}

namespace {

std::string cellOf(const Listbox& list, int row, int column) { return list.Cell(row, column); }

// A row the view does not know yet needs no repaint; it is drawn with its new text once it is
// announced.
void setCellOf(Listbox& list, int row, int column, const std::string& text)
{
    Listbox::Impl* d = list.impl();
    d->setCellText(row, column, text);
    if (row < d->knownRows) {
        d->cellsDirty = true;
        d->scheduleFlush();
    }
}

bool selectedOf(const Listbox& list, int row, int) { return list.Selected(row); }

void setSelectedOf(Listbox& list, int row, int, const bool& selected)
{
    Listbox::Impl* d = list.impl();
    d->checkRow(row);
    bool changed;
    // Where only one row may be selected, selecting it releases the others. Deselecting touches
    // just this row under either type.
    if (selected && list.SelectionType.get() != 1)
        changed = d->selectOnly(row);
    else
        changed = d->setRowSelected(row, selected);
    if (changed) {
        d->selectionShown();
        d->raiseChange();
    }
}

// The functions for headings, directions and widths take the column as their first index; the
// second is there to fit the common signature and is not used.
std::string headingOf(const Listbox& list, int column, int)
{
    Listbox::Impl* d = list.impl();
    d->checkColumn(column);
    return d->columns[static_cast<size_t>(column)].heading;
}

void setHeadingOf(Listbox& list, int column, int, const std::string& text)
{
    Listbox::Impl* d = list.impl();
    d->checkColumn(column);
    std::string& heading = d->columns[static_cast<size_t>(column)].heading;
    if (heading == text)
        return; // the list controller rewrites a heading on every tick
    heading = text;
    if (d->model)
        d->model->headingChanged(column);
}

int sortDirectionOf(const Listbox& list, int column, int)
{
    Listbox::Impl* d = list.impl();
    d->checkColumn(column);
    return d->columns[static_cast<size_t>(column)].sortDirection;
}

void setSortDirectionOf(Listbox& list, int column, int, const int& direction)
{
    Listbox::Impl* d = list.impl();
    d->checkColumn(column);
    // Only the sign is kept: 5 becomes 1, -3 becomes -1, and 0 stops a press on the heading from
    // sorting. The rows are not reordered.
    d->columns[static_cast<size_t>(column)].sortDirection = direction > 0 ? 1 : (direction < 0 ? -1 : 0);
    d->updateSortIndicator();
}

bool resizableOf(const Listbox& list, int column, int)
{
    Listbox::Impl* d = list.impl();
    d->checkColumn(column);
    return d->columns[static_cast<size_t>(column)].userResizable;
}

void setResizableOf(Listbox& list, int column, int, const bool& resizable)
{
    Listbox::Impl* d = list.impl();
    d->checkColumn(column);
    d->columns[static_cast<size_t>(column)].userResizable = resizable;
    d->applyWidths();
}

// Gives the width in effect, so a shared column returns its computed part rather than -1.
int widthOf(const Listbox& list, int column, int)
{
    Listbox::Impl* d = list.impl();
    d->checkColumn(column);
    return d->actualWidth(column);
}

void setWidthOf(Listbox& list, int column, int, const int& width)
{
    Listbox::Impl* d = list.impl();
    d->checkColumn(column);
    // A width set here is fixed, and the column no longer shares the free room until "*" is
    // written for it through ColumnWidths. Negative values become 0, which hides the column.
    d->columns[static_cast<size_t>(column)].width = std::clamp(width, 0, kMaxListColumnWidth);
    d->applyWidths();
}

} // namespace

CellText Listbox::Cell(int row, int column) { return CellText(*this, row, column, &cellOf, &setCellOf); }

std::string Listbox::Cell(int row, int column) const { return m_impl->cellText(row, column); }

void Listbox::ForEachCell(int column, const std::function<void(int row, std::string_view text)>& each) const
{
    m_impl->checkColumn(column);
    m_impl->forEachCell(column, each);
}

// The text is borrowed, not copied, so it should be used before the rows change.
std::string_view Listbox::CellView(int row, int column) const
{
    m_impl->checkRow(row);
    m_impl->checkColumn(column);
    return m_impl->cellView(row, column);
}

ListItem<bool> Listbox::Selected(int row) { return ListItem<bool>(*this, row, 0, &selectedOf, &setSelectedOf); }

bool Listbox::Selected(int row) const
{
    m_impl->checkRow(row);
    return m_impl->rows[static_cast<size_t>(row)].selected;
}

CellText Listbox::Heading(int column) { return CellText(*this, column, 0, &headingOf, &setHeadingOf); }

Listbox::ColumnRef Listbox::Column(int column)
{
    // Checks the column here, before either of the two references is made.
    m_impl->checkColumn(column);
    return ColumnRef{ListItem<bool>(*this, column, 0, &resizableOf, &setResizableOf),
                     ListItem<int>(*this, column, 0, &widthOf, &setWidthOf)};
}

ListItem<int> Listbox::ColumnSortDirection(int column)
{
    return ListItem<int>(*this, column, 0, &sortDirectionOf, &setSortDirectionOf);
}

// Does nothing without a sorted column. Unlike a press on the heading it keeps the direction, so
// calling it again after adding rows sorts them the same way.
void Listbox::Sort()
{
    Impl* d = m_impl.get();
    if (d->sortedColumn < 0 || d->sortedColumn >= static_cast<int>(d->columns.size()))
        return;
    d->sortRows(d->sortedColumn, d->columns[static_cast<size_t>(d->sortedColumn)].sortDirection);
}

// Moves with changes to rows, cells and their order but not with the selection, so a caller can
// compare it with a remembered value to see whether its copy is out of date.
uint64_t Listbox::contentVersion() const { return m_impl->generation; }

uint64_t Listbox::selectionVersion() const { return m_impl->selectionGeneration; }

// 0 between sorts. Handlers called during a sort get its number, which differs from that of the
// sort before, so they can tell when a new one has begun.
uint64_t Listbox::sortInProgress() const
{
    return m_impl->runningSort;
}

// Acts like a click on the heading, including the reversal when the column is already the sorted
// one, and works with the header hidden.
void Listbox::PressHeader(int column) { m_impl->pressHeader(column); }

} // namespace platform
