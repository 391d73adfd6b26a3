// StringGrid, geometry: where rows and columns lie on the viewport, and scrolling.
#include "gui/grid/StringGrid.h"

#include "gui/grid/InplaceEdit.h"

#include <QScrollBar>

#include <algorithm>

// ---- geometry ----------------------------------------------------------------------------

AxisLayout StringGrid::Layout(const GridAxis& axis) const {
    // The extent is chosen by address, so axis must be rows_ or cols_ itself. A copy of rows_
    // would be measured against the viewport's width.
    return {axis, gridLineWidth_, &axis == &rows_ ? viewport()->height() : viewport()->width()};
}

int StringGrid::VisibleRowCount() const {
    return Layout(rows_).VisibleCount();
}

int StringGrid::VisibleColCount() const {
    return Layout(cols_).VisibleCount();
}

// An empty rectangle means the cell has no place on the viewport: the index is out of range or
// Start() gave a negative position. PlaceEditor() hides the editor on it and InvalidateCell()
// skips the repaint.
QRect StringGrid::CellRect(int col, int row) const {
    if (col < 0 || row < 0 || col >= cols_.count || row >= rows_.count)
        return {};
    const int x = Layout(cols_).Start(col);
    const int y = Layout(rows_).Start(row);
    if (x < 0 || y < 0)
        return {};
    return QRect(x, y, ColWidths(col), RowHeights(row));
}

bool StringGrid::MouseToCell(const QPoint& pos, int& col, int& row) const {
    // Both are reset first, so a miss leaves -1. One of them can still be valid when the result is
    // false, which the column and row drags rely on.
    col = row = -1;
    if (pos.x() < 0 || pos.y() < 0)
        return false;
    col = Layout(cols_).IndexAt(pos.x());
    row = Layout(rows_).IndexAt(pos.y());
    return col >= 0 && row >= 0;
}

// ---- scrolling ---------------------------------------------------------------------------

void StringGrid::UpdateScrollBars() {
    // With the signals blocked, setting the bars from the axes does not come back through
    // scrollContentsBy().
    const QSignalBlocker blockVertical(verticalScrollBar());
    FitScrollBar(verticalScrollBar(), rows_);
    const QSignalBlocker blockHorizontal(horizontalScrollBar());
    FitScrollBar(horizontalScrollBar(), cols_);
}

void StringGrid::FitScrollBar(QScrollBar* bar, const GridAxis& axis) {
    // The bar counts rows or columns, not pixels, and starts at the first one that scrolls: 2 with
    // two fixed rows. The range goes before the value, because setValue() clamps to the range in
    // force.
    bar->setRange(axis.fixed, Layout(axis).LastFullFirst());
    bar->setPageStep(std::max(1, Layout(axis).VisibleCount()));
    bar->setValue(axis.first);
}

void StringGrid::SetTopRow(int row) {
    SetFirst(rows_, row);
}

void StringGrid::SetLeftCol(int col) {
    SetFirst(cols_, col);
}

void StringGrid::SetFirst(GridAxis& axis, int first) {
    // Clamping before the comparison makes a request past the end do nothing when the axis already
    // stands there.
    first = Layout(axis).ClampFirst(first);
    if (first == axis.first)
        return;
    axis.first = first;
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

// The deltas are ignored: the bars already hold their new values, and both axes are read from them
// afresh.
void StringGrid::scrollContentsBy(int, int) {
    rows_.first = Layout(rows_).ClampFirst(verticalScrollBar()->value());
    cols_.first = Layout(cols_).ClampFirst(horizontalScrollBar()->value());
    InvalidateGrid();
    PlaceEditor();
}

void StringGrid::ScrollIntoView(int col, int row) {
    if (const int top = Layout(rows_).FirstShowing(row); top != rows_.first)
        SetTopRow(top);
    if (const int left = Layout(cols_).FirstShowing(col); left != cols_.first)
        SetLeftCol(left);
}

void StringGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The limits depend on the viewport's size, so the old first row and column are clamped again
    // before the bars and the editor are fitted to them.
    rows_.first = Layout(rows_).ClampFirst(rows_.first);
    cols_.first = Layout(cols_).ClampFirst(cols_.first);
    UpdateScrollBars();
    PlaceEditor();
}

void StringGrid::InvalidateCell(int col, int row) {
    if (!viewport()->isVisible())
        return; // the first paint after showing draws everything anyway
    const QRect rect = CellRect(col, row);
    if (!rect.isEmpty())
        viewport()->update(rect.adjusted(0, 0, gridLineWidth_, gridLineWidth_));
}

void StringGrid::InvalidateGrid() {
    viewport()->update();
}
