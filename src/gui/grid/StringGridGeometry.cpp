// StringGrid, geometry: where rows and columns lie on the viewport, and scrolling.
#include "gui/grid/StringGrid.h"

#include "gui/grid/InplaceEdit.h"

#include <QScrollBar>

#include <algorithm>

// ---- geometry ----------------------------------------------------------------------------
// Positions are summed over the rows and columns on screen only, never over the whole grid.

int StringGrid::FixedHeight() const {
    const int limit = viewport()->height();
    int y = 0;
    for (int r = 0; r < fixedRows_ && y <= limit; ++r)
        y += RowHeights(r) + gridLineWidth_;
    return y;
}

int StringGrid::FixedWidth() const {
    const int limit = viewport()->width();
    int x = 0;
    for (int c = 0; c < fixedCols_ && x <= limit; ++c)
        x += ColWidths(c) + gridLineWidth_;
    return x;
}

int StringGrid::LastFullTopRow() const {
    const int room = viewport()->height() - FixedHeight();
    int top = rowCount_ - 1;
    int used = RowHeights(top) + gridLineWidth_;
    while (top - 1 >= fixedRows_ && used + RowHeights(top - 1) + gridLineWidth_ <= room) {
        --top;
        used += RowHeights(top) + gridLineWidth_;
    }
    return std::max(top, fixedRows_);
}

int StringGrid::LastFullLeftCol() const {
    const int room = viewport()->width() - FixedWidth();
    int left = colCount_ - 1;
    int used = ColWidths(left) + gridLineWidth_;
    while (left - 1 >= fixedCols_ && used + ColWidths(left - 1) + gridLineWidth_ <= room) {
        --left;
        used += ColWidths(left) + gridLineWidth_;
    }
    return std::max(left, fixedCols_);
}

int StringGrid::VisibleRowCount() const {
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

int StringGrid::VisibleColCount() const {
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

QRect StringGrid::CellRect(int col, int row) const {
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_)
        return {};
    const int width = viewport()->width();
    const int height = viewport()->height();
    int x = 0;
    if (col < fixedCols_) {
        for (int c = 0; c < col && x < width; ++c)
            x += ColWidths(c) + gridLineWidth_;
    } else {
        if (col < leftCol_)
            return {};
        x = FixedWidth();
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

bool StringGrid::MouseToCell(const QPoint& pos, int& col, int& row) const {
    col = row = -1;
    if (pos.x() < 0 || pos.y() < 0)
        return false;
    const int fixedWidth = FixedWidth();
    int x = 0;
    for (int c = 0; c < fixedCols_ && x <= pos.x(); ++c) {
        x += ColWidths(c) + gridLineWidth_;
        if (pos.x() < x)
            col = c;
    }
    x = fixedWidth;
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

void StringGrid::UpdateScrollBars() {
    QScrollBar* vertical = verticalScrollBar();
    const QSignalBlocker blockVertical(vertical);
    vertical->setRange(fixedRows_, LastFullTopRow());
    vertical->setPageStep(std::max(1, VisibleRowCount()));
    vertical->setValue(topRow_);
    QScrollBar* horizontal = horizontalScrollBar();
    const QSignalBlocker blockHorizontal(horizontal);
    horizontal->setRange(fixedCols_, LastFullLeftCol());
    horizontal->setPageStep(std::max(1, VisibleColCount()));
    horizontal->setValue(leftCol_);
}

void StringGrid::SetTopRow(int row) {
    row = std::clamp(row, fixedRows_, LastFullTopRow());
    if (row == topRow_)
        return;
    topRow_ = row;
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

void StringGrid::SetLeftCol(int col) {
    col = std::clamp(col, fixedCols_, LastFullLeftCol());
    if (col == leftCol_)
        return;
    leftCol_ = col;
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

void StringGrid::scrollContentsBy(int, int) {
    topRow_ = std::clamp(verticalScrollBar()->value(), fixedRows_, LastFullTopRow());
    leftCol_ = std::clamp(horizontalScrollBar()->value(), fixedCols_, LastFullLeftCol());
    InvalidateGrid();
    PlaceEditor();
}

void StringGrid::ScrollIntoView(int col, int row) {
    if (row >= fixedRows_) {
        if (row < topRow_) {
            SetTopRow(row);
        } else {
            // The highest top row that still shows `row` whole.
            const int room = viewport()->height() - FixedHeight();
            int top = row;
            int used = RowHeights(row) + gridLineWidth_;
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

void StringGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    topRow_ = std::clamp(topRow_, fixedRows_, LastFullTopRow());
    leftCol_ = std::clamp(leftCol_, fixedCols_, LastFullLeftCol());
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
