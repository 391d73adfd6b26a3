/*
 * Keeps the state of the string grid: the cell texts, a row axis and a column axis, the current
 * cell and the in-place editor. Setters of counts, fixed cells and extents check or clamp the
 * value, change the axis, then refit scrolling, repaint and bring the editor along; one helper
 * serves both axes. The current cell changes through MoveCurrent, except when a dragged row or
 * column carries it. The editor is tied to its cell by index, so typed text has to be stored
 * before rows, columns or the current cell shift.
 */
#include "gui/grid/StringGrid.h"

#include "core/errors/Exceptions.h"
#include "gui/grid/GridAccessible.h"
#include "gui/grid/InplaceEdit.h"

#include <QFocusEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

// Heights and widths beyond this make no sense on any screen and would overflow coordinates.
constexpr int MaxExtent = 32767;

[[noreturn]] void IndexOutOfRange() {
    throw Exception("Grid index out of range");
}

// Out-of-range sizes are corrected rather than refused: -5 becomes 0 and 40000 becomes 32767.
int ClampExtent(int value) {
    return std::clamp(value, 0, MaxExtent);
}

// Both indices of a move lie in [0, limit).
void CheckMoveIndices(int fromIndex, int toIndex, int limit) {
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= limit || toIndex >= limit)
        IndexOutOfRange();
}

// Where an index lies after the move of `fromIndex` to `toIndex`.
int FollowMove(int index, int fromIndex, int toIndex) {
    // Moving 2 to 5 sends 2 to 5 and pulls 3, 4 and 5 down to 2, 3 and 4; moving 5 to 2 sends 5 to
    // 2 and pushes 2, 3 and 4 up to 3, 4 and 5. Indices outside the span keep their place.
    if (index == fromIndex)
        return toIndex;
    if (fromIndex < toIndex && index > fromIndex && index <= toIndex)
        return index - 1;
    if (fromIndex > toIndex && index >= toIndex && index < fromIndex)
        return index + 1;
    return index;
}

} // namespace

// ---- construction ------------------------------------------------------------------------

StringGrid::StringGrid(QWidget* parent)
    : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("StringGrid"));
    viewport()->setObjectName(QStringLiteral("GridViewport"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports mouse moves only while a button is held.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    fixedColor_ = palette().color(QPalette::Button);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    UpdateScrollBars();
}

StringGrid::~StringGrid() {
    // The editor goes first, while the grid is still whole: it must not report a focus-out
    // into a grid that is half destroyed.
    InplaceEdit* editor = editor_;
    // Cleared before the delete, so that events raised while the editor dies find no editor and no
    // editor cell. Deleting null is fine when no editor was ever made.
    editor_ = nullptr;
    inplaceCol_ = inplaceRow_ = -1;
    delete editor;
}

// ---- cells -------------------------------------------------------------------------------

QString StringGrid::Cells(int col, int row) const {
    return cells_.Text(col, row);
}

void StringGrid::CheckCellIndex(int col, int row) {
    // The bounds are the grid's hard limits, not its present counts: a grid of 5 rows accepts a
    // text for row 10, which shows once the grid grows that far.
    if (col < 0 || row < 0 || col >= MaxColCount || row >= MaxRowCount)
        IndexOutOfRange();
}

void StringGrid::SetCells(int col, int row, const QString& text) {
    CheckCellIndex(col, row);
    // False means that nothing changed; leaving here also spares the editor a refill that would
    // drop typed text.
    if (!cells_.SetText(col, row, text, cols_.count))
        return;
    InvalidateCell(col, row);
    GridAccessibility::CellTextChanged(this, col, row);
    // The editor's cell changed from outside: the editor is filled anew.
    if (col == inplaceCol_ && row == inplaceRow_)
        InvalidateEditor();
}

QStringList StringGrid::RowTexts(int row) const {
    QStringList result;
    result.reserve(cols_.count);
    for (int c = 0; c < cols_.count; ++c)
        result.append(Cells(c, row));
    return result;
}

void StringGrid::ClearRow(int row) {
    if (!cells_.ClearRow(row))
        return;
    InvalidateGrid();
    // Texts can be stored below the last row; such a row is not part of the table that
    // accessibility clients see.
    if (row < rows_.count)
        GridAccessibility::RowsChanged(this, row, row);
    if (row == inplaceRow_)
        InvalidateEditor();
}

// ---- size --------------------------------------------------------------------------------

void StringGrid::CheckSize(int cols, int rows) {
    // The product is widened before multiplying, since 10,000 columns by 2,000,000 rows does not
    // fit in 32 bits. Ten columns with 2,000,000 rows just pass; eleven raise.
    if (cols > MaxColCount || rows > MaxRowCount || static_cast<long long>(cols) * rows > MaxCellCount)
        throw Exception("Grid too large for operation");
}

void StringGrid::SetRowCount(int value) {
    value = std::max(value, 1);
    if (value == rows_.count)
        return;
    // Checked before the axis is touched, so a refused size leaves the grid as it was.
    CheckSize(cols_.count, value);
    const int oldCount = rows_.count;
    rows_.SetCount(value);
    // Reported once the new count is in place. Growing from 5 to 8 announces rows 5 to 7 as
    // inserted; shrinking from 8 to 5 announces the same range as removed.
    if (value > oldCount)
        GridAccessibility::RowsInserted(this, oldCount, value - 1);
    else
        GridAccessibility::RowsRemoved(this, value, oldCount - 1);
    FollowCountChange(rows_);
}

void StringGrid::SetColCount(int value) {
    value = std::max(value, 1);
    if (value == cols_.count)
        return;
    CheckSize(value, rows_.count);
    cols_.SetCount(value);
    GridAccessibility::TableReset(this);
    FollowCountChange(cols_);
}

void StringGrid::FollowCountChange(GridAxis& axis) {
    axis.FitExtents();
    axis.first = Layout(axis).ClampFirst(axis.first);
    UpdateScrollBars();
    // MoveCurrent clamps both indices, so the outlying one can be passed as it is: with 5 rows cut
    // to 3, current row 4 becomes a request for row 2.
    if (axis.current >= axis.count || axis.current < axis.fixed)
        MoveCurrent(cols_.current, rows_.current, true);
    InvalidateGrid();
    UpdateEdit();
}

void StringGrid::SetFixedRows(int value) {
    SetFixed(rows_, value, "Fixed row count must be less than row count");
}

void StringGrid::SetFixedCols(int value) {
    SetFixed(cols_, value, "Fixed column count must be less than column count");
}

void StringGrid::SetFixed(GridAxis& axis, int value, const char* tooMany) {
    // The fixed part must stay smaller than the axis, so that at least one cell is left for the
    // current cell; zero is allowed.
    if (value < 0 || value >= axis.count)
        throw Exception(tooMany);
    axis.fixed = value;
    GridAccessibility::TableReset(this);
    axis.first = Layout(axis).ClampFirst(axis.first);
    if (axis.current < axis.fixed)
        MoveCurrent(cols_.current, rows_.current, true);
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

// ---- current cell ------------------------------------------------------------------------

void StringGrid::SetCol(int col) {
    if (col != cols_.current)
        FocusCell(col, rows_.current);
}

void StringGrid::SetRow(int row) {
    if (row != rows_.current)
        FocusCell(cols_.current, row);
}

void StringGrid::FocusCell(int col, int row) {
    if (col < 0 || row < 0 || col >= cols_.count || row >= rows_.count)
        IndexOutOfRange();
    // A valid index in the fixed area is moved to the nearest cell that can be current: with one
    // fixed row and column, (0, 0) leads to (1, 1).
    MoveCurrent(std::max(col, cols_.fixed), std::max(row, rows_.fixed), true);
}

// The handler sees indices already clamped. Its refusal returns before anything is stored,
// scrolled or redrawn, so the editor keeps its typed text. A call for the cell that is already
// current asks no handler but still scrolls and updates the editor.
void StringGrid::MoveCurrent(int col, int row, bool scrollIntoView) {
    col = std::clamp(col, cols_.fixed, cols_.count - 1);
    row = std::clamp(row, rows_.fixed, rows_.count - 1);
    if (col != cols_.current || row != rows_.current) {
        if (OnSelectCell) {
            bool canSelect = true;
            OnSelectCell(this, col, row, canSelect);
            if (!canSelect)
                return;
        }
        // The text is stored while Col and Row still name the old cell, so handlers called by the
        // store see the position it was typed at.
        CommitEditor();
        InvalidateCell(cols_.current, rows_.current);
        cols_.current = col;
        rows_.current = row;
        InvalidateCell(cols_.current, rows_.current);
        // The highlight spans whole rows here, so repainting the two cells is not enough.
        if (options_ & goRowSelect)
            InvalidateGrid();
        GridAccessibility::CurrentCellMoved(this);
    }
    if (scrollIntoView)
        ScrollIntoView(cols_.current, rows_.current);
    UpdateEdit();
}

// ---- options and extents -----------------------------------------------------------------

void StringGrid::SetOptions(GridOptions options) {
    if (options == options_)
        return;
    options_ = options;
    // Setting this option switches editor mode on; taking it away later does not switch the mode
    // off here.
    if (options_ & goAlwaysShowEditor)
        editorMode_ = true;
    // HideEditor stores the typed text first, so losing the right to edit does not discard it.
    if (!CanEditShow(options_))
        HideEditor();
    InvalidateGrid();
    UpdateEdit();
}

void StringGrid::SetDefaultRowHeight(int value) {
    SetDefaultExtent(rows_, value);
}

void StringGrid::SetDefaultColWidth(int value) {
    SetDefaultExtent(cols_, value);
}

void StringGrid::SetDefaultExtent(GridAxis& axis, int value) {
    axis.defaultExtent = ClampExtent(value);
    // Sizes set for single rows or columns are dropped, so the new default applies to the whole
    // axis.
    axis.extents.clear();
    axis.first = Layout(axis).ClampFirst(axis.first);
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

int StringGrid::RowHeights(int row) const {
    return rows_.Extent(row);
}

void StringGrid::SetRowHeights(int row, int height) {
    SetExtent(rows_, row, height);
}

int StringGrid::ColWidths(int col) const {
    return cols_.Extent(col);
}

void StringGrid::SetColWidths(int col, int width) {
    SetExtent(cols_, col, width);
}

void StringGrid::SetExtent(GridAxis& axis, int index, int extent) {
    if (index < 0 || index >= axis.count)
        IndexOutOfRange();
    axis.SetExtent(index, ClampExtent(extent));
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

void StringGrid::SetGridLineWidth(int value) {
    gridLineWidth_ = std::clamp(value, 0, 100);
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

void StringGrid::SetDefaultDrawing(bool value) {
    defaultDrawing_ = value;
    InvalidateGrid();
}

void StringGrid::SetFixedColor(const QColor& color) {
    fixedColor_ = color;
    InvalidateGrid();
}

// ---- moving rows and columns -------------------------------------------------------------

void StringGrid::RowMoved(int fromIndex, int toIndex) {
    // The hard limit is used instead of the row count because a row may be moved just past the
    // end, to index RowCount.
    CheckMoveIndices(fromIndex, toIndex, MaxRowCount);
    cells_.MoveRow(fromIndex, toIndex);
    // The reported range stops at the last real row: moving row 2 to 5 in a grid of 5 rows reports
    // rows 2 to 4.
    GridAccessibility::RowsChanged(this, std::min(fromIndex, toIndex),
                                   std::min(std::max(fromIndex, toIndex), rows_.count - 1));
    if (OnRowMoved)
        OnRowMoved(this, fromIndex, toIndex);
    InvalidateGrid();
    // The editor stays at its index while another text may have moved in under it, so it is
    // refilled and unsaved typing is lost. MoveRow commits beforehand for this reason.
    InvalidateEditor();
}

void StringGrid::ColumnMoved(int fromIndex, int toIndex) {
    CheckMoveIndices(fromIndex, toIndex, MaxColCount);
    cells_.MoveColumn(fromIndex, toIndex);
    GridAccessibility::TableReset(this);
    if (OnColumnMoved)
        OnColumnMoved(this, fromIndex, toIndex);
    InvalidateGrid();
    InvalidateEditor();
}

void StringGrid::MoveRow(int fromIndex, int toIndex) {
    MoveExtentAndCurrent(rows_, fromIndex, toIndex);
    RowMoved(fromIndex, toIndex);
    UpdateScrollBars();
}

void StringGrid::MoveColumn(int fromIndex, int toIndex) {
    MoveExtentAndCurrent(cols_, fromIndex, toIndex);
    ColumnMoved(fromIndex, toIndex);
    UpdateScrollBars();
}

void StringGrid::MoveExtentAndCurrent(GridAxis& axis, int fromIndex, int toIndex) {
    CheckMoveIndices(fromIndex, toIndex, axis.count);
    // Has to come before the texts move, or the typed text would land in whichever row or column
    // took over the editor's index.
    CommitEditor();
    axis.MoveExtent(fromIndex, toIndex);
    // The current cell travels with its row or column but stays out of the fixed part: moving
    // current row 3 to 0 with one fixed row leaves row 1 current.
    axis.current = std::clamp(FollowMove(axis.current, fromIndex, toIndex), axis.fixed, axis.count - 1);
}

void StringGrid::DeleteRowsAtOnce(const std::vector<int>& rows) {
    if (rows.empty())
        return;
    const int count = rows_.count;
    const int removed = static_cast<int>(rows.size());
    // With the rows ascending, testing the first and the last covers them all. At least one
    // non-fixed row must remain: of 5 rows with 1 fixed, 3 can go but 4 raise.
    if (rows.front() < rows_.fixed || rows.back() >= count || removed >= count - rows_.fixed)
        IndexOutOfRange();
    // Stores the typed text while the editor's row still has its old index.
    HideEditor();
    cells_.DeleteRows(rows, count);
    SetRowCount(count - removed);
    // SetRowCount has only reported rows lost at the end. Deleting rows 2 and 4 of 10 reports 8
    // and 9 as removed, then 2 to 7 as changed, because texts moved up into them.
    GridAccessibility::RowsChanged(this, rows.front(), rows_.count - 1);
    InvalidateGrid();
    UpdateEdit();
}

// ---- focus -------------------------------------------------------------------------------

void StringGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    GridAccessibility::FocusArrived(this);
    InvalidateCell(cols_.current, rows_.current);
    UpdateEdit();
    // UpdateEdit may just have shown the editor; it receives the focus with the original reason,
    // so Tab and a click remain distinguishable.
    if (EditorVisible())
        editor_->setFocus(event->reason());
}

void StringGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    InvalidateCell(cols_.current, rows_.current);
}

bool StringGrid::FocusNeighbour(bool next) {
    QWidget* w = this;
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == this)
            return false;
        // The focus chain is a ring that also holds the grid's own children, such as the editor;
        // without this step Tab could land back inside the grid. Arriving at the grid itself means
        // no other widget qualified.
        if (isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && w->window() == window()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

// On a false result QWidget hands the Tab key to keyPressEvent instead of moving the focus.
bool StringGrid::focusNextPrevChild(bool next) {
    // With goTabs the grid keeps Tab for moving between its cells.
    if (options_ & goTabs)
        return false;
    return FocusNeighbour(next);
}
