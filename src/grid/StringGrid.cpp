/*
 * Shows, scrolls and edits a grid of texts with one editor widget that moves from cell to cell.
 * Texts and individual extents are stored only once they are set; until then a cell reads as empty
 * and a row or column has the default size. Keys and mouse clicks lead to MoveCurrent, which asks
 * OnSelectCell, commits the editor, changes the current cell, scrolls to it and calls UpdateEdit.
 * The editor's cell (`inplaceCol_`, `inplaceRow_`) is kept apart from the current cell, so a
 * commit has to come before either the current cell or the rows and columns move.
 */
#include "grid/StringGrid.h"

#include "grid/GridAccessible.h"
#include "grid/InplaceEdit.h"
#include "tools/ZavExceptions.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace {

// Heights and widths beyond this make no sense on any screen and would overflow coordinates.
constexpr int MaxExtent = 32767;
// Pixels on either side of a column's or row's far edge within which the mouse takes hold of it
// for resizing.
constexpr int SizingMargin = 3;

[[noreturn]] void IndexOutOfRange() {
    throw Exception("Grid index out of range");
}

int ClampExtent(int value) {
    return std::clamp(value, 0, MaxExtent);
}

// Keeps a flag set for one scope, also when an exception passes.
class FlagGuard {
public:
    // The destructor sets the flag to false, not to its earlier value, so a guard must not be
    // placed on a flag that is already set. CommitEditor returns before its guard in that case.
    explicit FlagGuard(bool& flag)
        : flag_(flag) {
        flag_ = true;
    }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
};

} // namespace

// ---- TCanvas -----------------------------------------------------------------------------

void TCanvas::FillRect(const QRect& rect) {
    // paintEvent sets `painter_` and clears it again when painting ends, so a drawing call made
    // after that does nothing.
    if (painter_ && Brush.style() != Qt::NoBrush)
        painter_->fillRect(rect, Brush);
}

void TCanvas::TextOut(int x, int y, const QString& text) {
    if (!painter_)
        return;
    const QFontMetrics metrics(Font);
    const QRect back(x, y, metrics.horizontalAdvance(text), metrics.height());
    FillRect(back);
    painter_->setFont(Font);
    painter_->setPen(Font.Color);
    // `y` is the top of the text, while QPainter places text by its baseline, hence the added
    // ascent.
    painter_->drawText(QPoint(x, y + metrics.ascent()), text);
}

void TCanvas::TextRect(const QRect& rect, int x, int y, const QString& text) {
    if (!painter_)
        return;
    FillRect(rect);
    painter_->save();
    // Intersecting keeps a narrower clip that is already set; save and restore end this one with
    // the text.
    painter_->setClipRect(rect, Qt::IntersectClip);
    painter_->setFont(Font);
    painter_->setPen(Font.Color);
    painter_->drawText(QPoint(x, y + QFontMetrics(Font).ascent()), text);
    painter_->restore();
}

// The height is that of a line in the current font, whatever the text.
int TCanvas::TextHeight(const QString&) const {
    return QFontMetrics(Font).height();
}

int TCanvas::TextWidth(const QString& text) const {
    return QFontMetrics(Font).horizontalAdvance(text);
}

// ---- construction ------------------------------------------------------------------------

TStringGrid::TStringGrid(QWidget* parent)
    : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("StringGrid"));
    viewport()->setObjectName(QStringLiteral("GridViewport"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events would come only while a button is down, and the sizing cursor
    // would not show on hovering.
    viewport()->setMouseTracking(true);
    // Paint fills the whole viewport itself.
    viewport()->setAutoFillBackground(false);
    fixedColor_ = palette().color(QPalette::Button);
    // The scroll bars count rows and columns, not pixels, so one step is one row or column.
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    UpdateScrollBars();
}

TStringGrid::~TStringGrid() {
    // The editor goes first, while the grid is still whole: it must not report a focus-out
    // into a grid that is half destroyed.
    TInplaceEdit* editor = editor_;
    // Once `editor_` is null, CommitEditor and EditorFocusLost return at once if deleting the
    // editor moves the focus.
    editor_ = nullptr;
    inplaceCol_ = inplaceRow_ = -1;
    delete editor;
}

// ---- cells -------------------------------------------------------------------------------

QString TStringGrid::Cells(int col, int row) const {
    // Reading does not grow the storage: a cell that was never stored, or lies outside the grid,
    // reads as empty.
    if (row < 0 || col < 0 || static_cast<size_t>(row) >= cells_.size())
        return {};
    const auto& line = cells_[static_cast<size_t>(row)];
    if (static_cast<size_t>(col) >= line.size())
        return {};
    return line[static_cast<size_t>(col)];
}

void TStringGrid::CheckCellIndex(int col, int row) {
    // Checks the hard limits, not the current counts: a cell beyond the grid's present size may
    // hold a text, which appears when the grid grows.
    if (col < 0 || row < 0 || col >= MaxColCount || row >= MaxRowCount)
        IndexOutOfRange();
}

// A short row grows to the full column count, or as far as `col` when that lies beyond it: with 5
// columns, column 2 makes 5 entries and column 7 makes 8.
void TStringGrid::EnsureStored(int col, int row) {
    CheckCellIndex(col, row);
    if (static_cast<size_t>(row) >= cells_.size())
        cells_.resize(static_cast<size_t>(row) + 1);
    auto& line = cells_[static_cast<size_t>(row)];
    // The whole row at once: rows are filled cell by cell from the left.
    if (static_cast<size_t>(col) >= line.size())
        line.resize(static_cast<size_t>(std::max(col + 1, colCount_)));
}

void TStringGrid::SetCells(int col, int row, const QString& text) {
    CheckCellIndex(col, row);
    if (text.isEmpty() && Cells(col, row).isEmpty())
        return; // nothing stored, nothing to store
    EnsureStored(col, row);
    cells_[static_cast<size_t>(row)][static_cast<size_t>(col)] = text;
    InvalidateCell(col, row);
    GridAccessibility::CellTextChanged(this, col, row);
    // The editor's cell changed from outside: the editor is filled anew.
    if (col == inplaceCol_ && row == inplaceRow_)
        InvalidateEditor();
}

// The list has one entry for each column, empty where the stored row is shorter or missing.
QStringList TStringGrid::Rows(int row) const {
    QStringList result;
    result.reserve(colCount_);
    for (int c = 0; c < colCount_; ++c)
        result.append(Cells(c, row));
    return result;
}

void TStringGrid::ClearRow(int row) {
    if (row < 0 || static_cast<size_t>(row) >= cells_.size())
        return;
    // The row loses its texts but keeps its place in `cells_`, so the rows below keep their
    // numbers.
    cells_[static_cast<size_t>(row)].clear();
    InvalidateGrid();
    // A stored row may lie beyond the row count; accessibility hears only of rows in the grid.
    if (row < rowCount_)
        GridAccessibility::RowsChanged(this, row, row);
    if (row == inplaceRow_)
        InvalidateEditor();
}

// ---- size --------------------------------------------------------------------------------

void TStringGrid::CheckSize(int cols, int rows) {
    // The product is formed as long long, so that it cannot overflow an int before it is compared.
    if (cols > MaxColCount || rows > MaxRowCount || static_cast<long long>(cols) * rows > MaxCellCount)
        throw Exception("Grid too large for operation");
}

void TStringGrid::SetRowCount(int value) {
    value = std::max(value, 1);
    if (value == rowCount_)
        return;
    CheckSize(colCount_, value);
    // At least one row must stay unfixed: with 3 fixed rows and a new count of 2, one fixed row is
    // left.
    if (value <= fixedRows_)
        fixedRows_ = value - 1;
    const int oldCount = rowCount_;
    // `cells_` is not cut: the texts of rows that drop out are there again when the count grows.
    rowCount_ = value;
    if (value > oldCount)
        GridAccessibility::RowsInserted(this, oldCount, value - 1);
    else
        GridAccessibility::RowsRemoved(this, value, oldCount - 1);
    // An empty list means that all rows have the default height, so there is nothing to resize.
    if (!rowHeights_.empty())
        rowHeights_.resize(static_cast<size_t>(value), defaultRowHeight_);
    // LastFullTopRow reads the row count, the fixed rows and the heights, so all three must be
    // settled before this line.
    topRow_ = std::clamp(topRow_, fixedRows_, LastFullTopRow());
    UpdateScrollBars();
    // MoveCurrent commits the editor on the way. Its old cell may now lie past the last row, which
    // SetCells accepts up to the hard limit.
    if (row_ >= rowCount_ || row_ < fixedRows_)
        MoveCurrent(col_, std::clamp(row_, fixedRows_, rowCount_ - 1), true);
    InvalidateGrid();
    UpdateEdit();
}

// Goes through the same steps as SetRowCount, but accessibility gets a reset of the whole table.
// Texts in columns that drop out stay stored here too.
void TStringGrid::SetColCount(int value) {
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

void TStringGrid::SetFixedRows(int value) {
    // A bad value throws instead of being clamped as the counts are. At least one row has to stay
    // unfixed, since the current cell and the top row are clamped to the range that starts at
    // `fixedRows_`.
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

void TStringGrid::SetFixedCols(int value) {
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

void TStringGrid::SetCol(int col) {
    // Setting the column that is already current does nothing, so it does not scroll the cell back
    // into view; FocusCell does that.
    if (col != col_)
        FocusCell(col, row_);
}

void TStringGrid::SetRow(int row) {
    if (row != row_)
        FocusCell(col_, row);
}

// A cell outside the grid throws, while one in the fixed area is replaced by the nearest cell
// outside it: with one fixed row, row 0 becomes row 1.
void TStringGrid::FocusCell(int col, int row) {
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_)
        IndexOutOfRange();
    MoveCurrent(std::max(col, fixedCols_), std::max(row, fixedRows_), true);
}

void TStringGrid::MoveCurrent(int col, int row, bool scrollIntoView) {
    // Callers may overshoot: the arrow and page keys in KeyDown rely on this to stop at the first
    // and last cells.
    col = std::clamp(col, fixedCols_, colCount_ - 1);
    row = std::clamp(row, fixedRows_, rowCount_ - 1);
    if (col != col_ || row != row_) {
        if (OnSelectCell) {
            bool canSelect = true;
            // A refusal leaves before anything has changed: the editor keeps its uncommitted text,
            // and nothing scrolls.
            OnSelectCell(this, col, row, canSelect);
            if (!canSelect)
                return;
        }
        // Must come before the current cell changes. The text goes to the editor's own cell, and
        // OnSetEditText still finds the old current cell.
        CommitEditor();
        InvalidateCell(col_, row_);
        col_ = col;
        row_ = row;
        InvalidateCell(col_, row_);
        // With whole rows selected, the highlight changes across both rows, not just in the two
        // cells.
        if (options_ & goRowSelect)
            InvalidateGrid();
        GridAccessibility::CurrentCellMoved(this);
    }
    // Done even when the cell stays the same, so that a key press brings back a current cell that
    // was scrolled away.
    if (scrollIntoView)
        ScrollIntoView(col_, row_);
    UpdateEdit();
}

// ---- options and extents -----------------------------------------------------------------

void TStringGrid::SetOptions(TGridOptions options) {
    if (options == options_)
        return;
    // Stored before the calls below, because HideEditor and UpdateEdit read `options_`.
    options_ = options;
    if (options_ & goAlwaysShowEditor)
        editorMode_ = true;
    if (!CanEditShow(options_))
        HideEditor();
    InvalidateGrid();
    UpdateEdit();
}

void TStringGrid::SetDefaultRowHeight(int value) {
    defaultRowHeight_ = ClampExtent(value);
    // Drops all individual heights, so every row takes the new default.
    rowHeights_.clear();
    topRow_ = std::clamp(topRow_, fixedRows_, LastFullTopRow());
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

void TStringGrid::SetDefaultColWidth(int value) {
    defaultColWidth_ = ClampExtent(value);
    // As with the rows, all individual widths are dropped.
    colWidths_.clear();
    leftCol_ = std::clamp(leftCol_, fixedCols_, LastFullLeftCol());
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

// A row without an individual height, or outside the grid, gives the default; nothing throws here.
int TStringGrid::RowHeights(int row) const {
    if (row >= 0 && static_cast<size_t>(row) < rowHeights_.size())
        return rowHeights_[static_cast<size_t>(row)];
    return defaultRowHeight_;
}

void TStringGrid::SetRowHeights(int row, int height) {
    if (row < 0 || row >= rowCount_)
        IndexOutOfRange();
    // The first individual height fills the list for all rows. After that SetRowCount and MoveRow
    // keep it as long as the row count, so the index below stays valid.
    if (rowHeights_.empty())
        rowHeights_.assign(static_cast<size_t>(rowCount_), defaultRowHeight_);
    rowHeights_[static_cast<size_t>(row)] = ClampExtent(height);
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

int TStringGrid::ColWidths(int col) const {
    if (col >= 0 && static_cast<size_t>(col) < colWidths_.size())
        return colWidths_[static_cast<size_t>(col)];
    return defaultColWidth_;
}

void TStringGrid::SetColWidths(int col, int width) {
    if (col < 0 || col >= colCount_)
        IndexOutOfRange();
    if (colWidths_.empty())
        colWidths_.assign(static_cast<size_t>(colCount_), defaultColWidth_);
    colWidths_[static_cast<size_t>(col)] = ClampExtent(width);
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

void TStringGrid::SetGridLineWidth(int value) {
    // A width of 0 leaves no gap between cells, and DrawGridLines then draws nothing.
    gridLineWidth_ = std::clamp(value, 0, 100);
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

void TStringGrid::SetDefaultDrawing(bool value) {
    // When this is off, Paint fills no cell background and DrawCell draws no text; the look of a
    // cell is then up to OnDrawCell.
    defaultDrawing_ = value;
    InvalidateGrid();
}

void TStringGrid::SetFixedColor(const QColor& color) {
    fixedColor_ = color;
    InvalidateGrid();
}

// ---- geometry ----------------------------------------------------------------------------
// Positions are summed over the rows and columns on screen only, never over the whole grid.

int TStringGrid::FixedHeight() const {
    // The sum stops once it has passed the viewport's edge, so it can be less than the height of
    // all fixed rows. With a height of 100 and many fixed rows of 30 plus a line of 1, it ends at
    // 124, which is enough to tell that no room is left.
    const int limit = viewport()->height();
    int y = 0;
    for (int r = 0; r < fixedRows_ && y <= limit; ++r)
        y += RowHeights(r) + gridLineWidth_;
    return y;
}

int TStringGrid::FixedWidth() const {
    const int limit = viewport()->width();
    int x = 0;
    for (int c = 0; c < fixedCols_ && x <= limit; ++c)
        x += ColWidths(c) + gridLineWidth_;
    return x;
}

// Climbs from the last row for as long as the rows fit below the fixed ones, and so finds the
// largest useful top row. With room for 100 pixels and 10 rows of 24 plus a line of 1, rows 9, 8,
// 7 and 6 fit, and the result is 6.
int TStringGrid::LastFullTopRow() const {
    const int room = viewport()->height() - FixedHeight();
    int top = rowCount_ - 1;
    // The last row is counted without a test, so it can become the top row even when it is taller
    // than the room.
    int used = RowHeights(top) + gridLineWidth_;
    while (top - 1 >= fixedRows_ && used + RowHeights(top - 1) + gridLineWidth_ <= room) {
        --top;
        used += RowHeights(top) + gridLineWidth_;
    }
    // Callers pass this as the upper bound of std::clamp, which requires that it is not below the
    // lower bound, `fixedRows_`.
    return std::max(top, fixedRows_);
}

int TStringGrid::LastFullLeftCol() const {
    const int room = viewport()->width() - FixedWidth();
    int left = colCount_ - 1;
    int used = ColWidths(left) + gridLineWidth_;
    while (left - 1 >= fixedCols_ && used + ColWidths(left - 1) + gridLineWidth_ <= room) {
        --left;
        used += ColWidths(left) + gridLineWidth_;
    }
    return std::max(left, fixedCols_);
}

// Counts rows that fit whole, with the line below them. The result is 0 when the top row alone is
// too tall, which is why paging uses at least 1.
int TStringGrid::VisibleRowCount() const {
    const int room = viewport()->height() - FixedHeight();
    int count = 0;
    int used = 0;
    for (int r = topRow_; r < rowCount_; ++r) {
        used += RowHeights(r) + gridLineWidth_;
        if (used > room)
            break;
        ++count;
    }
    return count;
}

int TStringGrid::VisibleColCount() const {
    const int room = viewport()->width() - FixedWidth();
    int count = 0;
    int used = 0;
    for (int c = leftCol_; c < colCount_; ++c) {
        used += ColWidths(c) + gridLineWidth_;
        if (used > room)
            break;
        ++count;
    }
    return count;
}

// An empty rectangle means that the cell is not on screen. A cell cut off by the viewport's edge
// still gets its full size, and the grid lines are not part of the rectangle.
QRect TStringGrid::CellRect(int col, int row) const {
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_)
        return {};
    const int width = viewport()->width();
    const int height = viewport()->height();
    int x = 0;
    if (col < fixedCols_) {
        for (int c = 0; c < col && x < width; ++c)
            x += ColWidths(c) + gridLineWidth_;
    } else {
        // An unfixed column before `leftCol_` is scrolled away and has no place on screen.
        if (col < leftCol_)
            return {};
        x = FixedWidth();
        // Stopping at the viewport's edge keeps this cheap even for a column far to the right.
        for (int c = leftCol_; c < col && x < width; ++c)
            x += ColWidths(c) + gridLineWidth_;
    }
    int y = 0;
    if (row < fixedRows_) {
        for (int r = 0; r < row && y < height; ++r)
            y += RowHeights(r) + gridLineWidth_;
    } else {
        if (row < topRow_)
            return {};
        y = FixedHeight();
        for (int r = topRow_; r < row && y < height; ++r)
            y += RowHeights(r) + gridLineWidth_;
    }
    if (x >= width || y >= height)
        return {};
    return QRect(x, y, ColWidths(col), RowHeights(row));
}

bool TStringGrid::MouseToCell(const QPoint& pos, int& col, int& row) const {
    // Column and row are found independently: a point below the last row still gets its column,
    // with `row` left at -1. The column drag in mouseMoveEvent depends on that.
    col = row = -1;
    if (pos.x() < 0 || pos.y() < 0)
        return false;
    const int fixedWidth = FixedWidth();
    int x = 0;
    for (int c = 0; c < fixedCols_ && x <= pos.x(); ++c) {
        // The line belongs to the cell before it: with a width of 50 and a line of 1, x = 50 is
        // still column 0.
        x += ColWidths(c) + gridLineWidth_;
        if (pos.x() < x)
            col = c;
    }
    x = fixedWidth;
    // Runs only when no fixed column was hit, so fixed columns win over the scrolled ones.
    for (int c = leftCol_; col < 0 && c < colCount_ && x <= pos.x(); ++c) {
        x += ColWidths(c) + gridLineWidth_;
        if (pos.x() < x)
            col = c;
    }
    const int fixedHeight = FixedHeight();
    int y = 0;
    for (int r = 0; r < fixedRows_ && y <= pos.y(); ++r) {
        y += RowHeights(r) + gridLineWidth_;
        if (pos.y() < y)
            row = r;
    }
    y = fixedHeight;
    for (int r = topRow_; row < 0 && r < rowCount_ && y <= pos.y(); ++r) {
        y += RowHeights(r) + gridLineWidth_;
        if (pos.y() < y)
            row = r;
    }
    return col >= 0 && row >= 0;
}

// ---- scrolling ---------------------------------------------------------------------------

void TStringGrid::UpdateScrollBars() {
    QScrollBar* vertical = verticalScrollBar();
    // Without the blockers, setting a range or value could make the scroll area call
    // scrollContentsBy in the middle of this update.
    const QSignalBlocker blockVertical(vertical);
    vertical->setRange(fixedRows_, LastFullTopRow());
    vertical->setPageStep(std::max(1, VisibleRowCount()));
    // The scroll bar's value is the number of the top row itself, so its range begins at
    // `fixedRows_`, not at 0.
    vertical->setValue(topRow_);
    QScrollBar* horizontal = horizontalScrollBar();
    const QSignalBlocker blockHorizontal(horizontal);
    horizontal->setRange(fixedCols_, LastFullLeftCol());
    horizontal->setPageStep(std::max(1, VisibleColCount()));
    horizontal->setValue(leftCol_);
}

void TStringGrid::SetTopRow(int row) {
    row = std::clamp(row, fixedRows_, LastFullTopRow());
    if (row == topRow_)
        return;
    // Here the scroll bar follows `topRow_`; scrollContentsBy goes the other way, from the bar to
    // the row.
    topRow_ = row;
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

void TStringGrid::SetLeftCol(int col) {
    col = std::clamp(col, fixedCols_, LastFullLeftCol());
    if (col == leftCol_)
        return;
    leftCol_ = col;
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

void TStringGrid::scrollContentsBy(int, int) {
    // The distances Qt passes are ignored: the bars hold row and column numbers, and the whole
    // viewport is painted anew instead of being shifted.
    topRow_ = std::clamp(verticalScrollBar()->value(), fixedRows_, LastFullTopRow());
    leftCol_ = std::clamp(horizontalScrollBar()->value(), fixedCols_, LastFullLeftCol());
    InvalidateGrid();
    PlaceEditor();
}

// Scrolls no further than needed: a row above the view becomes the top row, and one below it comes
// to the bottom edge. With room for 100 pixels, rows of 25 with their line, top row 2 and target
// row 8, the top row becomes 5, and rows 5 to 8 are shown.
void TStringGrid::ScrollIntoView(int col, int row) {
    if (row >= fixedRows_) {
        if (row < topRow_) {
            SetTopRow(row);
        } else {
            // The highest top row that still shows `row` whole.
            const int room = viewport()->height() - FixedHeight();
            int top = row;
            int used = RowHeights(row) + gridLineWidth_;
            // Stopping at `topRow_` means that a row already whole on screen leaves `top` equal to
            // it, and nothing scrolls.
            while (top - 1 >= topRow_ && used + RowHeights(top - 1) + gridLineWidth_ <= room) {
                --top;
                used += RowHeights(top) + gridLineWidth_;
            }
            if (top > topRow_)
                SetTopRow(top);
        }
    }
    if (col >= fixedCols_) {
        if (col < leftCol_) {
            SetLeftCol(col);
        } else {
            const int room = viewport()->width() - FixedWidth();
            int left = col;
            int used = ColWidths(col) + gridLineWidth_;
            while (left - 1 >= leftCol_ && used + ColWidths(left - 1) + gridLineWidth_ <= room) {
                --left;
                used += ColWidths(left) + gridLineWidth_;
            }
            if (left > leftCol_)
                SetLeftCol(left);
        }
    }
}

void TStringGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A larger viewport lowers the last useful top row, so a grid scrolled to its end moves back
    // to fill the new room.
    topRow_ = std::clamp(topRow_, fixedRows_, LastFullTopRow());
    leftCol_ = std::clamp(leftCol_, fixedCols_, LastFullLeftCol());
    UpdateScrollBars();
    PlaceEditor();
}

void TStringGrid::InvalidateCell(int col, int row) {
    if (!viewport()->isVisible())
        return; // the first paint after showing draws everything anyway
    const QRect rect = CellRect(col, row);
    // CellRect leaves out the lines to the right and below, which are drawn with the cell, so the
    // area grows by their width.
    if (!rect.isEmpty())
        viewport()->update(rect.adjusted(0, 0, gridLineWidth_, gridLineWidth_));
}

void TStringGrid::InvalidateGrid() {
    viewport()->update();
}

// ---- moving rows and columns -------------------------------------------------------------

namespace {
// The two overloads let MoveItem handle a row's texts and the list of rows alike.
bool IsEmptyItem(const QString& text) {
    return text.isEmpty();
}
bool IsEmptyItem(const std::vector<QString>& line) {
    return line.empty();
}

// Moves item `from` to index `to`, the items in between shifting by one. Items past the end
// of `items` are empty, and the vector grows only as far as a non-empty item lands.
template <typename T> void MoveItem(std::vector<T>& items, size_t from, size_t to) {
    const size_t size = items.size();
    if (from == to || size <= std::min(from, to))
        return; // only empty items are involved
    // Both places exist, so a rotation does it without changing the size: A B C D with `from` 0
    // and `to` 2 becomes B C A D.
    if (size > std::max(from, to)) {
        if (from < to)
            std::rotate(items.begin() + from, items.begin() + from + 1, items.begin() + to + 1);
        else
            std::rotate(items.begin() + to, items.begin() + from, items.begin() + from + 1);
    } else if (from < to) {
        // The target lies past the end. A B C with `from` 0 and `to` 5 becomes B C, three empty
        // items, then A at index 5; an empty item is just taken out, and the vector gets shorter.
        T moved = std::move(items[from]);
        items.erase(items.begin() + from);
        if (!IsEmptyItem(moved)) {
            items.resize(to + 1);
            items[to] = std::move(moved);
        }
    } else {
        items.insert(items.begin() + to, T()); // the moved item lay past the end: it is empty
    }
}
} // namespace

void TStringGrid::RowMoved(int fromIndex, int toIndex) {
    // Tests the hard limits, since rows past the row count may be stored as well. MoveRow has the
    // stricter test against the count.
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= MaxRowCount || toIndex >= MaxRowCount)
        IndexOutOfRange();
    // Moves the texts alone; the heights and the current row have been dealt with by MoveRow
    // before it calls this.
    MoveItem(cells_, static_cast<size_t>(fromIndex), static_cast<size_t>(toIndex));
    GridAccessibility::RowsChanged(this, std::min(fromIndex, toIndex),
                                   std::min(std::max(fromIndex, toIndex), rowCount_ - 1));
    if (OnRowMoved)
        OnRowMoved(this, fromIndex, toIndex);
    InvalidateGrid();
    // Other texts may now lie under the editor, so it is filled again. What was typed has to be
    // committed earlier, as MoveRow does.
    InvalidateEditor();
}

void TStringGrid::ColumnMoved(int fromIndex, int toIndex) {
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= MaxColCount || toIndex >= MaxColCount)
        IndexOutOfRange();
    // Rows are stored with different lengths; MoveItem takes what lies past a row's end as empty.
    for (auto& line : cells_)
        MoveItem(line, static_cast<size_t>(fromIndex), static_cast<size_t>(toIndex));
    GridAccessibility::TableReset(this);
    if (OnColumnMoved)
        OnColumnMoved(this, fromIndex, toIndex);
    InvalidateGrid();
    InvalidateEditor();
}

namespace {
void MoveExtent(std::vector<int>& extents, int count, int fallback, int fromIndex, int toIndex) {
    // With default sizes throughout, a move changes nothing.
    if (extents.empty())
        return;
    extents.resize(static_cast<size_t>(count), fallback);
    const auto from = extents.begin() + fromIndex;
    const auto to = extents.begin() + toIndex;
    // Sizes 10 20 30 moved from 0 to 2 become 20 30 10, the same shift as MoveItem makes for the
    // texts.
    if (fromIndex < toIndex)
        std::rotate(from, from + 1, to + 1);
    else if (fromIndex > toIndex)
        std::rotate(to, from, from + 1);
}

// Gives the index an item has after the move, so that the current cell stays with its text. For a
// move from 1 to 4, index 1 becomes 4, index 3 becomes 2, and 0 and 5 stay.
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

void TStringGrid::MoveRow(int fromIndex, int toIndex) {
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= rowCount_ || toIndex >= rowCount_)
        IndexOutOfRange();
    // Must run before the rows shift, while `inplaceRow_` still names the row the typed text
    // belongs to.
    CommitEditor();
    MoveExtent(rowHeights_, rowCount_, defaultRowHeight_, fromIndex, toIndex);
    // The clamp matters when the current row is moved in among the fixed ones: the first unfixed
    // row is then current.
    row_ = std::clamp(FollowMove(row_, fromIndex, toIndex), fixedRows_, rowCount_ - 1);
    // Needs the new `row_`: it ends in InvalidateEditor, which may fill the editor from the
    // current cell.
    RowMoved(fromIndex, toIndex);
    // Different heights at the end of the grid can change the last useful top row, and so the
    // scroll range.
    UpdateScrollBars();
}

void TStringGrid::MoveColumn(int fromIndex, int toIndex) {
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= colCount_ || toIndex >= colCount_)
        IndexOutOfRange();
    // The order is that of MoveRow, for the same reasons.
    CommitEditor();
    MoveExtent(colWidths_, colCount_, defaultColWidth_, fromIndex, toIndex);
    col_ = std::clamp(FollowMove(col_, fromIndex, toIndex), fixedCols_, colCount_ - 1);
    ColumnMoved(fromIndex, toIndex);
    UpdateScrollBars();
}

// ---- painting ----------------------------------------------------------------------------

void TStringGrid::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    canvas_.painter_ = &painter;
    try {
        Paint();
    } catch (...) {
        // The painter lives only as long as this call, so the canvas must let go of it also when a
        // drawing handler throws.
        canvas_.painter_ = nullptr;
        throw;
    }
    canvas_.painter_ = nullptr;
}

void TStringGrid::DrawGridLines(QPainter& painter, const QRect& cell, bool fixed) {
    if (gridLineWidth_ <= 0)
        return;
    const bool vertical = options_ & (fixed ? goFixedVertLine : goVertLine);
    const bool horizontal = options_ & (fixed ? goFixedHorzLine : goHorzLine);
    const QColor color = fixed ? palette().color(QPalette::Shadow) : palette().color(QPalette::Mid);
    // The lines lie in the gap outside the cell, to its right and below it. QRect::right() is the
    // last pixel inside, hence the + 1; the added length fills the corner where both lines meet.
    if (vertical)
        painter.fillRect(QRect(cell.right() + 1, cell.top(), gridLineWidth_, cell.height() + gridLineWidth_), color);
    if (horizontal)
        painter.fillRect(QRect(cell.left(), cell.bottom() + 1, cell.width() + gridLineWidth_, gridLineWidth_), color);
}

void TStringGrid::Paint() {
    QPainter& painter = *canvas_.painter_;
    const QColor background = palette().color(QPalette::Base);
    painter.fillRect(viewport()->rect(), background);
    const int width = viewport()->width();
    const int height = viewport()->height();
    // While a cell is edited the editor has the focus, not the grid, and the grid still counts as
    // active.
    const bool active = hasFocus() || (editor_ && editor_->hasFocus());
    const bool editorShown = EditorVisible();

    // Rows on screen: the fixed ones, then from TopRow on; columns likewise.
    std::vector<int> rows;
    std::vector<int> rowTops;
    int y = 0;
    // The limit is the viewport's size, so the work depends on what is on screen, not on the size
    // of the grid.
    for (int r = 0; r < fixedRows_ && y < height; ++r) {
        rows.push_back(r);
        rowTops.push_back(y);
        y += RowHeights(r) + gridLineWidth_;
    }
    for (int r = topRow_; r < rowCount_ && y < height; ++r) {
        rows.push_back(r);
        rowTops.push_back(y);
        y += RowHeights(r) + gridLineWidth_;
    }
    std::vector<int> cols;
    std::vector<int> colLefts;
    int x = 0;
    for (int c = 0; c < fixedCols_ && x < width; ++c) {
        cols.push_back(c);
        colLefts.push_back(x);
        x += ColWidths(c) + gridLineWidth_;
    }
    for (int c = leftCol_; c < colCount_ && x < width; ++c) {
        cols.push_back(c);
        colLefts.push_back(x);
        x += ColWidths(c) + gridLineWidth_;
    }

    for (size_t ri = 0; ri < rows.size(); ++ri) {
        const int r = rows[ri];
        for (size_t ci = 0; ci < cols.size(); ++ci) {
            const int c = cols[ci];
            const QRect rect(colLefts[ci], rowTops[ri], ColWidths(c), RowHeights(r));
            const bool fixed = r < fixedRows_ || c < fixedCols_;
            // Comes before the tests that skip a cell, so that a row of height 0 and the cell
            // under the editor still get their lines.
            DrawGridLines(painter, rect, fixed);
            if (rect.width() <= 0 || rect.height() <= 0)
                continue;
            if (editorShown && c == inplaceCol_ && r == inplaceRow_)
                continue;
            TGridDrawState state;
            if (fixed) {
                state |= gdFixed;
            } else {
                // With goRowSelect every unfixed cell of the current row is selected, but just the
                // current cell can be the focused one.
                const bool current = (r == row_) && (c == col_ || (options_ & goRowSelect));
                if (current)
                    state |= gdSelected;
                if (r == row_ && c == col_ && active)
                    state |= gdFocused;
            }
            // Font and brush are set afresh for each cell, so what a handler does to the canvas
            // does not carry over to the next.
            canvas_.Font = TFont(font(), palette().color(QPalette::Text));
            if (defaultDrawing_) {
                if (fixed) {
                    canvas_.Brush = QBrush(fixedColor_);
                    canvas_.Font.Color = palette().color(QPalette::ButtonText);
                } else if ((state & gdSelected) &&
                           (!(state & gdFocused) || (options_ & (goDrawFocusSelected | goRowSelect)))) {
                    // The focused cell comes here only with goDrawFocusSelected or goRowSelect.
                    // Otherwise it keeps the plain background and is marked by the focus frame
                    // below.
                    canvas_.Brush = QBrush(palette().color(QPalette::Highlight));
                    canvas_.Font.Color = palette().color(QPalette::HighlightedText);
                } else {
                    canvas_.Brush = QBrush(background);
                }
                canvas_.FillRect(rect);
            } else {
                // The brush is set but nothing is filled: the cell's area still has the background
                // painted at the start.
                canvas_.Brush = QBrush(background);
            }
            // Changes that DrawCell or its handler makes to the painter, such as a pen or clip,
            // end with this cell.
            painter.save();
            DrawCell(c, r, rect, state);
            painter.restore();
            // Drawn after DrawCell, so that the frame lies on top of the cell's text and of
            // whatever the handler painted.
            if (defaultDrawing_ && (state & gdFocused) && !(options_ & goRowSelect)) {
                QStyleOptionFocusRect option;
                option.initFrom(this);
                option.rect = rect;
                option.backgroundColor = canvas_.Brush.color();
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
            }
        }
    }
}

// The default text goes first, so OnDrawCell paints over it; without default drawing the handler
// starts on a bare cell.
void TStringGrid::DrawCell(int col, int row, const QRect& rect, TGridDrawState state) {
    if (defaultDrawing_)
        canvas_.TextRect(rect, rect.left() + 2, rect.top() + 2, Cells(col, row));
    if (OnDrawCell)
        OnDrawCell(this, col, row, rect, state);
}

bool TStringGrid::viewportEvent(QEvent* event) {
    return QAbstractScrollArea::viewportEvent(event);
}

// ---- the in-place editor -----------------------------------------------------------------

TInplaceEdit* TStringGrid::CreateEditor() {
    return new TInplaceEdit(this);
}

bool TStringGrid::EditorVisible() const {
    // An editor that exists may still be without a cell, or hidden because its cell is scrolled
    // away; neither counts as visible.
    return editor_ && inplaceCol_ >= 0 && editor_->isVisible();
}

bool TStringGrid::CanEditShow(TGridOptions options) {
    const bool active = hasFocus() || (editor_ && editor_->hasFocus());
    // The comparison covers both flags: goEditing must be set and goRowSelect must not be. Without
    // goAlwaysShowEditor, the grid or its editor must also have the focus.
    return (options & (goRowSelect | goEditing)) == goEditing && editorMode_ &&
           ((options & goAlwaysShowEditor) || active);
}

bool TStringGrid::CanEditAcceptKey(QChar) {
    return true;
}

bool TStringGrid::CanEditModify() {
    return true;
}

QString TStringGrid::GetEditText(int col, int row) {
    return Cells(col, row);
}

void TStringGrid::SetEditText(int col, int row, const QString& value) {
    CheckCellIndex(col, row);
    // While this is above 0, InvalidateEditor returns at once. Otherwise SetCells would fill the
    // editor anew with the text it is just handing over.
    ++editUpdateLock_;
    try {
        if (value != Cells(col, row))
            SetCells(col, row, value);
    } catch (...) {
        // The lock has to come down here too, or the editor would no longer follow changes made to
        // its cell.
        --editUpdateLock_;
        throw;
    }
    --editUpdateLock_;
    // Called also when the text is unchanged. The lock is down by now, so a handler that corrects
    // the cell with SetCells gets the editor refilled.
    if (OnSetEditText)
        OnSetEditText(this, col, row, value);
}

void TStringGrid::SetEditorMode(bool value) {
    if (value)
        ShowEditor();
    else
        HideEditor();
}

void TStringGrid::ShowEditor() {
    editorMode_ = true;
    // This may still show nothing, since CanEditShow has the last word; F2 and typing therefore
    // ask EditorVisible afterwards.
    UpdateEdit();
}

void TStringGrid::HideEditor() {
    // Must come before the editor is hidden: the focus then returns to the grid, and focusInEvent
    // would show the editor again if the mode were still on. With goAlwaysShowEditor the mode
    // stays on.
    editorMode_ = (options_ & goAlwaysShowEditor) != 0;
    if (!editor_ || inplaceCol_ < 0)
        return;
    // Comes before DetachEditor, which forgets the cell the text has to go to.
    CommitEditor();
    DetachEditor();
}

void TStringGrid::CommitEditor() {
    // `committing_` stops a second commit from inside the first, as when an OnSetEditText handler
    // moves the current cell or the focus.
    if (!editor_ || inplaceCol_ < 0 || committing_)
        return;
    const FlagGuard guard(committing_);
    SetEditText(inplaceCol_, inplaceRow_, editor_->text());
}

void TStringGrid::RevertEditor() {
    if (!editor_ || inplaceCol_ < 0)
        return;
    editor_->UpdateContents();
    editor_->selectAll();
}

void TStringGrid::EditorFocusLost() {
    if (!editor_ || inplaceCol_ < 0 || committing_)
        return;
    CommitEditor();
    QWidget* focus = QApplication::focusWidget();
    // The editor and its cell are tested again because a handler run by the commit may have
    // detached it. Focus that goes to the grid itself leaves the editor open.
    if (!(options_ & goAlwaysShowEditor) && focus != this && editor_ && inplaceCol_ >= 0) {
        editorMode_ = false;
        DetachEditor();
    }
}

void TStringGrid::DetachEditor() {
    // The cell is forgotten first: hiding can move the focus, and EditorFocusLost then finds no
    // cell to commit to. Callers must have made sure that `editor_` exists.
    inplaceCol_ = inplaceRow_ = -1;
    HideEditorWidget();
    InvalidateGrid(); // the cell under the editor is drawn by the grid again
}

void TStringGrid::HideEditorWidget() {
    // The focus stays with the grid, not with whatever Qt would pick next.
    if (editor_->hasFocus())
        setFocus(Qt::OtherFocusReason);
    editor_->hide();
}

void TStringGrid::UpdateEdit() {
    if (!CanEditShow(options_))
        return;
    if (!editor_) {
        editor_ = CreateEditor();
        editor_->hide();
    }
    // A hidden grid fills its editor when it is shown: by then its owner has set the events
    // that style the editor, which a grid still under construction cannot ask yet. (The
    // editor itself is created at once, so that it keeps its place in the focus chain.)
    if (!isVisible())
        return;
    // The editor is filled only when it comes to another cell; filling it on each call would wipe
    // out what the user has typed so far.
    if (col_ != inplaceCol_ || row_ != inplaceRow_) {
        inplaceCol_ = col_;
        inplaceRow_ = row_;
        editor_->UpdateContents();
        editor_->selectAll();
    }
    PlaceEditor();
}

void TStringGrid::InvalidateEditor() {
    if (inplaceCol_ < 0 || editUpdateLock_ > 0 || !editor_)
        return;
    // Without a cell, UpdateEdit takes the current one as new and fills the editor again. Text
    // that was not committed is dropped here.
    inplaceCol_ = inplaceRow_ = -1;
    if (CanEditShow(options_)) {
        UpdateEdit();
        return;
    }
    // Editing is no longer possible in this state, so the editor goes away instead of being
    // refilled.
    DetachEditor();
}

void TStringGrid::PlaceEditor() {
    if (!editor_ || inplaceCol_ < 0)
        return;
    const QRect rect = CellRect(inplaceCol_, inplaceRow_);
    if (rect.isEmpty() || !isVisible()) {
        HideEditorWidget(); // scrolled away: the editor keeps its cell and comes back with it
        return;
    }
    // Read before the editor is shown. It takes the focus only from the grid itself, not from
    // another widget; this also gives it back the focus that HideEditorWidget passed to the grid
    // when the cell was scrolled away.
    const bool hadFocus = hasFocus();
    editor_->setGeometry(rect);
    if (!editor_->isVisible()) {
        editor_->show();
        // Paint skips the editor's cell only once the editor is visible, so the repaint is asked
        // for after show().
        InvalidateCell(inplaceCol_, inplaceRow_);
    }
    if (hadFocus)
        editor_->setFocus(Qt::OtherFocusReason);
}

void TStringGrid::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    UpdateScrollBars();
    // Does what UpdateEdit put off while the grid was hidden.
    UpdateEdit();
}

// ---- focus -------------------------------------------------------------------------------

void TStringGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    InvalidateCell(col_, row_);
    // Without goAlwaysShowEditor, CanEditShow asks for the focus, so an editor in waiting can
    // appear only now.
    UpdateEdit();
    if (EditorVisible())
        editor_->setFocus(event->reason());
}

void TStringGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // The current cell is painted differently without the focus.
    InvalidateCell(col_, row_);
}

bool TStringGrid::FocusNeighbour(bool next) {
    QWidget* w = this;
    // The focus chain is a ring: coming back to the grid means that no other widget can take the
    // focus, and the search ends.
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == this)
            return false;
        // Skips the grid's own children, such as the viewport and the editor; stopping at one of
        // them would keep the focus inside the grid.
        if (isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && w->window() == window()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

// On false, Qt delivers Tab as an ordinary key press, and so it reaches KeyDown.
bool TStringGrid::focusNextPrevChild(bool next) {
    // With goTabs the grid keeps Tab for moving between its cells.
    if (options_ & goTabs)
        return false;
    return FocusNeighbour(next);
}

// ---- keyboard ----------------------------------------------------------------------------

void TStringGrid::KeyDown(int& key, Qt::KeyboardModifiers shift) {
    // Setting `key` to 0 tells keyPressEvent that the key is used up; a key left as it was goes on
    // to KeyPress. The cases below may leave the grid's range, as MoveCurrent clamps the result.
    const bool ctrl = shift & Qt::ControlModifier;
    int col = col_;
    int row = row_;
    switch (key) {
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    case Qt::Key_Left:
        --col;
        break;
    case Qt::Key_Right:
        ++col;
        break;
    case Qt::Key_PageUp:
        // The step is at least 1, so paging still moves when not even one row fits whole.
        row -= std::max(1, VisibleRowCount());
        break;
    case Qt::Key_PageDown:
        row += std::max(1, VisibleRowCount());
        break;
    case Qt::Key_Home:
        col = fixedCols_;
        if (ctrl)
            row = fixedRows_;
        break;
    case Qt::Key_End:
        col = colCount_ - 1;
        if (ctrl)
            row = rowCount_ - 1;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!(options_ & goTabs) || (shift & Qt::AltModifier))
            return;
        // Tab goes through the unfixed cells row by row and wraps at both ends of the grid. With 4
        // columns, 1 of them fixed, Tab in column 3 of row 2 goes to column 1 of row 3, and
        // Shift+Tab goes back.
        if (key == Qt::Key_Backtab || (shift & Qt::ShiftModifier)) {
            if (--col < fixedCols_) {
                col = colCount_ - 1;
                if (--row < fixedRows_)
                    row = rowCount_ - 1;
            }
        } else if (++col >= colCount_) {
            col = fixedCols_;
            if (++row >= rowCount_)
                row = fixedRows_;
        }
        break;
    case Qt::Key_F2:
        if (options_ & goEditing) {
            ShowEditor();
            // UpdateEdit selects the whole text when it fills the editor. F2 takes the selection
            // off, so that typing adds to the text instead of replacing it.
            if (EditorVisible())
                editor_->deselect();
        }
        key = 0;
        return;
    case Qt::Key_Escape:
        if (!EditorVisible())
            return;
        // Escape drops the typed text, so there is no commit on this path, unlike in HideEditor.
        RevertEditor();
        if (!(options_ & goAlwaysShowEditor)) {
            // Switched off before the editor is detached, or the returning focus would open it
            // again.
            editorMode_ = false;
            DetachEditor();
        }
        key = 0;
        return;
    default:
        return;
    }
    MoveCurrent(col, row, true);
    key = 0;
}

void TStringGrid::KeyPress(QChar& key) {
    // The handler gets the character by reference: it can replace it, or set it to null to use it
    // up.
    if (OnKeyPress)
        OnKeyPress(this, key);
    // Enter opens and closes the editor. Nulling the key keeps it from being handled further; with
    // goAlwaysShowEditor, Enter is not treated here.
    if (!(options_ & goAlwaysShowEditor) && key == QChar(13)) {
        if (EditorVisible())
            HideEditor();
        else
            ShowEditor();
        key = QChar();
    }
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    if (forwardingKey_) { // the editor refused the key we handed it: it ends here
        event->accept();
        return;
    }
    if (TInplaceEdit::PressDefaultButton(this, event))
        return;
    int key = event->key();
    KeyDown(key, event->modifiers());
    if (key == 0) {
        event->accept();
        return;
    }
    QChar ch = TInplaceEdit::KeyChar(event);
    if (!ch.isNull()) {
        KeyPress(ch);
        if (ch.isNull()) {
            event->accept();
            return;
        }
        // Control characters do not start editing.
        if (ch.unicode() >= 32 && (options_ & goEditing)) {
            // Typing on a cell starts editing it; the character replaces the selected text.
            ShowEditor();
            if (EditorVisible()) {
                // The copy carries `ch`, not the original text, because OnKeyPress may have
                // changed the character.
                QKeyEvent copy(event->type(), event->key(), event->modifiers(), QString(ch));
                // A key the editor ignores travels on to its parents and would arrive here again,
                // to be forwarded once more without end. The flag breaks that circle and is reset
                // when the scope ends.
                QScopedValueRollback forwarding(forwardingKey_, true);
                QApplication::sendEvent(editor_, &copy);
                event->accept();
                return;
            }
        }
    }
    // An ignored key goes on to the parent widget.
    event->ignore();
}

// ---- mouse -------------------------------------------------------------------------------

bool TStringGrid::HitSizingLine(const QPoint& pos, Drag& kind, int& index) const {
    // Column edges can be taken hold of only within the fixed rows, so a grid without fixed rows
    // offers no column sizing by mouse.
    if ((options_ & goColSizing) && pos.y() < FixedHeight()) {
        int x = 0;
        auto test = [&](int c) {
            x += ColWidths(c);
            // `x` is now the column's right edge: a first column 50 wide is hit from x = 47 to 53.
            if (std::abs(pos.x() - x) <= SizingMargin) {
                kind = Drag::ColSize;
                index = c;
                return true;
            }
            x += gridLineWidth_;
            return false;
        };
        for (int c = 0; c < fixedCols_ && x <= pos.x() + SizingMargin; ++c)
            if (test(c))
                return true;
        // The scrolled columns start right after the fixed ones, whatever the number of columns
        // scrolled away.
        x = FixedWidth();
        for (int c = leftCol_; c < colCount_ && x <= pos.x() + SizingMargin; ++c)
            if (test(c))
                return true;
    }
    // Row edges need a fixed column in the same way. Columns were tested first and win in the
    // corner where both kinds of edge are near.
    if ((options_ & goRowSizing) && pos.x() < FixedWidth()) {
        int y = 0;
        auto test = [&](int r) {
            y += RowHeights(r);
            if (std::abs(pos.y() - y) <= SizingMargin) {
                kind = Drag::RowSize;
                index = r;
                return true;
            }
            y += gridLineWidth_;
            return false;
        };
        for (int r = 0; r < fixedRows_ && y <= pos.y() + SizingMargin; ++r)
            if (test(r))
                return true;
        y = FixedHeight();
        for (int r = topRow_; r < rowCount_ && y <= pos.y() + SizingMargin; ++r)
            if (test(r))
                return true;
    }
    return false;
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (!hasFocus() && !(editor_ && editor_->hasFocus()))
        setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    Drag kind = Drag::None;
    int index = -1;
    // Tested before the cells, since the margin around an edge reaches into the cells on both
    // sides.
    if (HitSizingLine(pos, kind, index)) {
        drag_ = kind;
        dragIndex_ = index;
        // The pointer's position and the size at the press are kept, and mouseMoveEvent works out
        // each new size from them.
        dragStart_ = kind == Drag::ColSize ? pos.x() : pos.y();
        dragOrigin_ = kind == Drag::ColSize ? ColWidths(index) : RowHeights(index);
        return;
    }
    int col = -1;
    int row = -1;
    if (!MouseToCell(pos, col, row))
        return;
    if (row < fixedRows_ && col >= fixedCols_ && (options_ & goColMoving)) {
        drag_ = Drag::ColMove;
        // The target starts as the column itself, so a plain click on the header moves nothing.
        dragIndex_ = dragTarget_ = col;
        return;
    }
    if (col < fixedCols_ && row >= fixedRows_ && (options_ & goRowMoving)) {
        drag_ = Drag::RowMove;
        dragIndex_ = dragTarget_ = row;
        return;
    }
    if (row < fixedRows_ || col < fixedCols_)
        return;
    // Taken before MoveCurrent changes the current cell: the first click on a cell selects it, and
    // a click on the cell that is already current opens the editor.
    const bool wasCurrent = col == col_ && row == row_;
    MoveCurrent(col, row, true);
    // Until the button is released, moving the mouse over other cells makes them current in turn.
    drag_ = Drag::Select;
    if (wasCurrent && (options_ & goEditing))
        ShowEditor();
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    switch (drag_) {
    case Drag::ColSize:
        // Always measured from the press: a column of 64 taken at x = 100 and dragged to 130
        // becomes 94. Going past 0 and back therefore ends at the right size.
        SetColWidths(dragIndex_, std::max(0, dragOrigin_ + pos.x() - dragStart_));
        return;
    case Drag::RowSize:
        SetRowHeights(dragIndex_, std::max(0, dragOrigin_ + pos.y() - dragStart_));
        return;
    case Drag::ColMove:
    case Drag::RowMove: {
        int col = -1;
        int row = -1;
        // The return value is not needed: for a column move a valid column is enough, even with
        // the pointer below the last row.
        MouseToCell(pos, col, row);
        // Over the fixed columns or beside the grid, the last valid target stays. Nothing is moved
        // before the button is released.
        if (drag_ == Drag::ColMove && col >= fixedCols_)
            dragTarget_ = col;
        if (drag_ == Drag::RowMove && row >= fixedRows_)
            dragTarget_ = row;
        return;
    }
    case Drag::Select: {
        int col = -1;
        int row = -1;
        if (MouseToCell(pos, col, row) && col >= fixedCols_ && row >= fixedRows_)
            MoveCurrent(col, row, true);
        return;
    }
    case Drag::None:
        break;
    }
    // No drag is going on, so just the cursor shows whether an edge could be taken hold of here.
    Drag kind = Drag::None;
    int index = -1;
    if (HitSizingLine(pos, kind, index))
        viewport()->setCursor(kind == Drag::ColSize ? Qt::SplitHCursor : Qt::SplitVCursor);
    else
        viewport()->unsetCursor();
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    const Drag drag = drag_;
    // Cleared before MoveColumn or MoveRow calls handlers, so that the drag is over by the time
    // they run.
    drag_ = Drag::None;
    if (event->button() != Qt::LeftButton)
        return;
    // Sizing has already been applied during the drag; moving a column or row is left for here.
    if (drag == Drag::ColMove && dragTarget_ != dragIndex_)
        MoveColumn(dragIndex_, dragTarget_);
    else if (drag == Drag::RowMove && dragTarget_ != dragIndex_)
        MoveRow(dragIndex_, dragTarget_);
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    int col = -1;
    int row = -1;
    // The current cell is not set here: the press that came before the double click has already
    // made it current.
    if (event->button() == Qt::LeftButton && MouseToCell(event->position().toPoint(), col, row) && col >= fixedCols_ &&
        row >= fixedRows_ && (options_ & goEditing))
        ShowEditor();
}

void TStringGrid::DeleteRowsAtOnce(const std::vector<int>& rows) {
    // `rows` must be in ascending order without duplicates: its ends serve as the bounds, and the
    // loop below meets each number in turn.
    if (rows.empty())
        return;
    const int count = rowCount_;
    const int removed = static_cast<int>(rows.size());
    // One unfixed row has to remain: with 10 rows, 1 of them fixed, 8 can be deleted, and 9 throw.
    if (rows.front() < fixedRows_ || rows.back() >= count || removed >= count - fixedRows_)
        IndexOutOfRange();
    // Commits the typed text while its row still has its old number.
    HideEditor();
    // Makes sure that the row one past the end exists, as it is moved along below.
    if (cells_.size() <= static_cast<size_t>(count))
        cells_.resize(static_cast<size_t>(count) + 1);
    // Kept rows, then the row that lay one past the end, then the cleared rows, then the rest.
    std::vector<std::vector<QString>> result;
    result.reserve(cells_.size());
    size_t next = 0;
    for (int r = 0; r < count; ++r) {
        // `next` points at the next row to delete, so one pass over the grid is enough however
        // many rows go.
        if (next < rows.size() && rows[next] == r) {
            ++next;
            continue;
        }
        result.push_back(std::move(cells_[static_cast<size_t>(r)]));
    }
    result.push_back(std::move(cells_[static_cast<size_t>(count)]));
    // With 5 rows and rows 1 and 3 deleted, the list now holds old rows 0, 2, 4 and 5, then two
    // empty ones. That makes 6 entries, one more than the old count, so the stored rows from 6 on
    // keep their numbers.
    result.resize(result.size() + rows.size());
    for (size_t r = static_cast<size_t>(count) + 1; r < cells_.size(); ++r)
        result.push_back(std::move(cells_[r]));
    cells_ = std::move(result);
    // `cells_` must be in its new order by now, because SetRowCount may fill the editor from it.
    SetRowCount(count - removed);
    GridAccessibility::RowsChanged(this, rows.front(), rowCount_ - 1);
    InvalidateGrid();
    UpdateEdit();
}
