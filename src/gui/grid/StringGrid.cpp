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

int ClampExtent(int value) {
    return std::clamp(value, 0, MaxExtent);
}

} // namespace

// ---- construction ------------------------------------------------------------------------

StringGrid::StringGrid(QWidget* parent)
    : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("StringGrid"));
    viewport()->setObjectName(QStringLiteral("GridViewport"));
    setFocusPolicy(Qt::StrongFocus);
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
    editor_ = nullptr;
    inplaceCol_ = inplaceRow_ = -1;
    delete editor;
}

// ---- cells -------------------------------------------------------------------------------

QString StringGrid::Cells(int col, int row) const {
    return cells_.Text(col, row);
}

void StringGrid::CheckCellIndex(int col, int row) {
    if (col < 0 || row < 0 || col >= MaxColCount || row >= MaxRowCount)
        IndexOutOfRange();
}

void StringGrid::SetCells(int col, int row, const QString& text) {
    CheckCellIndex(col, row);
    if (!cells_.SetText(col, row, text, colCount_))
        return;
    InvalidateCell(col, row);
    GridAccessibility::CellTextChanged(this, col, row);
    // The editor's cell changed from outside: the editor is filled anew.
    if (col == inplaceCol_ && row == inplaceRow_)
        InvalidateEditor();
}

QStringList StringGrid::Rows(int row) const {
    QStringList result;
    result.reserve(colCount_);
    for (int c = 0; c < colCount_; ++c)
        result.append(Cells(c, row));
    return result;
}

void StringGrid::ClearRow(int row) {
    if (!cells_.ClearRow(row))
        return;
    InvalidateGrid();
    if (row < rowCount_)
        GridAccessibility::RowsChanged(this, row, row);
    if (row == inplaceRow_)
        InvalidateEditor();
}

// ---- size --------------------------------------------------------------------------------

void StringGrid::CheckSize(int cols, int rows) {
    if (cols > MaxColCount || rows > MaxRowCount || static_cast<long long>(cols) * rows > MaxCellCount)
        throw Exception("Grid too large for operation");
}

void StringGrid::SetRowCount(int value) {
    value = std::max(value, 1);
    if (value == rowCount_)
        return;
    CheckSize(colCount_, value);
    if (value <= fixedRows_)
        fixedRows_ = value - 1;
    const int oldCount = rowCount_;
    rowCount_ = value;
    if (value > oldCount)
        GridAccessibility::RowsInserted(this, oldCount, value - 1);
    else
        GridAccessibility::RowsRemoved(this, value, oldCount - 1);
    if (!rowHeights_.empty())
        rowHeights_.resize(static_cast<size_t>(value), defaultRowHeight_);
    topRow_ = std::clamp(topRow_, fixedRows_, LastFullTopRow());
    UpdateScrollBars();
    if (row_ >= rowCount_ || row_ < fixedRows_)
        MoveCurrent(col_, std::clamp(row_, fixedRows_, rowCount_ - 1), true);
    InvalidateGrid();
    UpdateEdit();
}

void StringGrid::SetColCount(int value) {
    value = std::max(value, 1);
    if (value == colCount_)
        return;
    CheckSize(value, rowCount_);
    if (value <= fixedCols_)
        fixedCols_ = value - 1;
    colCount_ = value;
    GridAccessibility::TableReset(this);
    if (!colWidths_.empty())
        colWidths_.resize(static_cast<size_t>(value), defaultColWidth_);
    leftCol_ = std::clamp(leftCol_, fixedCols_, LastFullLeftCol());
    UpdateScrollBars();
    if (col_ >= colCount_ || col_ < fixedCols_)
        MoveCurrent(std::clamp(col_, fixedCols_, colCount_ - 1), row_, true);
    InvalidateGrid();
    UpdateEdit();
}

void StringGrid::SetFixedRows(int value) {
    if (value < 0 || value >= rowCount_)
        throw Exception("Fixed row count must be less than row count");
    fixedRows_ = value;
    GridAccessibility::TableReset(this);
    topRow_ = std::clamp(topRow_, fixedRows_, LastFullTopRow());
    if (row_ < fixedRows_)
        MoveCurrent(col_, fixedRows_, true);
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

void StringGrid::SetFixedCols(int value) {
    if (value < 0 || value >= colCount_)
        throw Exception("Fixed column count must be less than column count");
    fixedCols_ = value;
    GridAccessibility::TableReset(this);
    leftCol_ = std::clamp(leftCol_, fixedCols_, LastFullLeftCol());
    if (col_ < fixedCols_)
        MoveCurrent(fixedCols_, row_, true);
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

// ---- current cell ------------------------------------------------------------------------

void StringGrid::SetCol(int col) {
    if (col != col_)
        FocusCell(col, row_);
}

void StringGrid::SetRow(int row) {
    if (row != row_)
        FocusCell(col_, row);
}

void StringGrid::FocusCell(int col, int row) {
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_)
        IndexOutOfRange();
    MoveCurrent(std::max(col, fixedCols_), std::max(row, fixedRows_), true);
}

void StringGrid::MoveCurrent(int col, int row, bool scrollIntoView) {
    col = std::clamp(col, fixedCols_, colCount_ - 1);
    row = std::clamp(row, fixedRows_, rowCount_ - 1);
    if (col != col_ || row != row_) {
        if (OnSelectCell) {
            bool canSelect = true;
            OnSelectCell(this, col, row, canSelect);
            if (!canSelect)
                return;
        }
        CommitEditor();
        InvalidateCell(col_, row_);
        col_ = col;
        row_ = row;
        InvalidateCell(col_, row_);
        if (options_ & goRowSelect)
            InvalidateGrid();
        GridAccessibility::CurrentCellMoved(this);
    }
    if (scrollIntoView)
        ScrollIntoView(col_, row_);
    UpdateEdit();
}

// ---- options and extents -----------------------------------------------------------------

void StringGrid::SetOptions(GridOptions options) {
    if (options == options_)
        return;
    options_ = options;
    if (options_ & goAlwaysShowEditor)
        editorMode_ = true;
    if (!CanEditShow(options_))
        HideEditor();
    InvalidateGrid();
    UpdateEdit();
}

void StringGrid::SetDefaultRowHeight(int value) {
    defaultRowHeight_ = ClampExtent(value);
    rowHeights_.clear();
    topRow_ = std::clamp(topRow_, fixedRows_, LastFullTopRow());
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

void StringGrid::SetDefaultColWidth(int value) {
    defaultColWidth_ = ClampExtent(value);
    colWidths_.clear();
    leftCol_ = std::clamp(leftCol_, fixedCols_, LastFullLeftCol());
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

int StringGrid::RowHeights(int row) const {
    if (row >= 0 && static_cast<size_t>(row) < rowHeights_.size())
        return rowHeights_[static_cast<size_t>(row)];
    return defaultRowHeight_;
}

void StringGrid::SetRowHeights(int row, int height) {
    if (row < 0 || row >= rowCount_)
        IndexOutOfRange();
    if (rowHeights_.empty())
        rowHeights_.assign(static_cast<size_t>(rowCount_), defaultRowHeight_);
    rowHeights_[static_cast<size_t>(row)] = ClampExtent(height);
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

int StringGrid::ColWidths(int col) const {
    if (col >= 0 && static_cast<size_t>(col) < colWidths_.size())
        return colWidths_[static_cast<size_t>(col)];
    return defaultColWidth_;
}

void StringGrid::SetColWidths(int col, int width) {
    if (col < 0 || col >= colCount_)
        IndexOutOfRange();
    if (colWidths_.empty())
        colWidths_.assign(static_cast<size_t>(colCount_), defaultColWidth_);
    colWidths_[static_cast<size_t>(col)] = ClampExtent(width);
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
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= MaxRowCount || toIndex >= MaxRowCount)
        IndexOutOfRange();
    cells_.MoveRow(fromIndex, toIndex);
    GridAccessibility::RowsChanged(this, std::min(fromIndex, toIndex),
                                   std::min(std::max(fromIndex, toIndex), rowCount_ - 1));
    if (OnRowMoved)
        OnRowMoved(this, fromIndex, toIndex);
    InvalidateGrid();
    InvalidateEditor();
}

void StringGrid::ColumnMoved(int fromIndex, int toIndex) {
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= MaxColCount || toIndex >= MaxColCount)
        IndexOutOfRange();
    cells_.MoveColumn(fromIndex, toIndex);
    GridAccessibility::TableReset(this);
    if (OnColumnMoved)
        OnColumnMoved(this, fromIndex, toIndex);
    InvalidateGrid();
    InvalidateEditor();
}

namespace {
void MoveExtent(std::vector<int>& extents, int count, int fallback, int fromIndex, int toIndex) {
    if (extents.empty())
        return;
    extents.resize(static_cast<size_t>(count), fallback);
    const auto from = extents.begin() + fromIndex;
    const auto to = extents.begin() + toIndex;
    if (fromIndex < toIndex)
        std::rotate(from, from + 1, to + 1);
    else if (fromIndex > toIndex)
        std::rotate(to, from, from + 1);
}

int FollowMove(int index, int fromIndex, int toIndex) {
    if (index == fromIndex)
        return toIndex;
    if (fromIndex < toIndex && index > fromIndex && index <= toIndex)
        return index - 1;
    if (fromIndex > toIndex && index >= toIndex && index < fromIndex)
        return index + 1;
    return index;
}
} // namespace

void StringGrid::MoveRow(int fromIndex, int toIndex) {
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= rowCount_ || toIndex >= rowCount_)
        IndexOutOfRange();
    CommitEditor();
    MoveExtent(rowHeights_, rowCount_, defaultRowHeight_, fromIndex, toIndex);
    row_ = std::clamp(FollowMove(row_, fromIndex, toIndex), fixedRows_, rowCount_ - 1);
    RowMoved(fromIndex, toIndex);
    UpdateScrollBars();
}

void StringGrid::MoveColumn(int fromIndex, int toIndex) {
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= colCount_ || toIndex >= colCount_)
        IndexOutOfRange();
    CommitEditor();
    MoveExtent(colWidths_, colCount_, defaultColWidth_, fromIndex, toIndex);
    col_ = std::clamp(FollowMove(col_, fromIndex, toIndex), fixedCols_, colCount_ - 1);
    ColumnMoved(fromIndex, toIndex);
    UpdateScrollBars();
}

void StringGrid::DeleteRowsAtOnce(const std::vector<int>& rows) {
    if (rows.empty())
        return;
    const int count = rowCount_;
    const int removed = static_cast<int>(rows.size());
    if (rows.front() < fixedRows_ || rows.back() >= count || removed >= count - fixedRows_)
        IndexOutOfRange();
    HideEditor();
    cells_.DeleteRows(rows, count);
    SetRowCount(count - removed);
    GridAccessibility::RowsChanged(this, rows.front(), rowCount_ - 1);
    InvalidateGrid();
    UpdateEdit();
}

// ---- focus -------------------------------------------------------------------------------

void StringGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    InvalidateCell(col_, row_);
    UpdateEdit();
    if (EditorVisible())
        editor_->setFocus(event->reason());
}

void StringGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    InvalidateCell(col_, row_);
}

bool StringGrid::FocusNeighbour(bool next) {
    QWidget* w = this;
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == this)
            return false;
        if (isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && w->window() == window()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

bool StringGrid::focusNextPrevChild(bool next) {
    // With goTabs the grid keeps Tab for moving between its cells.
    if (options_ & goTabs)
        return false;
    return FocusNeighbour(next);
}
