// One direction of a StringGrid: its rows (heights, top to bottom) or its columns (widths, left
// to right). Rows and columns follow the same arithmetic, so it is written once, here; the grid
// holds one axis for its rows and one for its columns.
#pragma once

#include <cstddef>
#include <vector>

struct GridAxis {
    int count;                // RowCount / ColCount
    int fixed;                // FixedRows / FixedCols
    int first;                // the first non-fixed row / column on screen: TopRow / LeftCol
    int current;              // Row / Col of the current cell
    int defaultExtent;        // DefaultRowHeight / DefaultColWidth
    std::vector<int> extents; // heights / widths by index; empty while each is the default

    int Extent(int index) const {
        if (index >= 0 && static_cast<std::size_t>(index) < extents.size())
            return extents[static_cast<std::size_t>(index)];
        return defaultExtent;
    }
    // Sets the count (value >= 1); the fixed ones shrink so that one at least is not fixed.
    void SetCount(int value) {
        if (value <= fixed)
            fixed = value - 1;
        count = value;
    }
    // Sets the extent of 0 <= index < count; the others keep theirs.
    void SetExtent(int index, int extent);
    // Follows a change of count: stored extents are cut off or grow with the default.
    void FitExtents();
    // The extent of `from` goes to `to`, those in between shifting by one (0 <= both < count).
    void MoveExtent(int from, int to);
};

// An axis as it lies on the viewport: `length` pixels along it, and a grid line of `lineWidth`
// after every row or column. The fixed ones come first, then those from `first` on. Positions
// are summed over what is on screen only, never over the whole grid.
class AxisLayout {
public:
    AxisLayout(const GridAxis& axis, int lineWidth, int length)
        : axis_(axis)
        , lineWidth_(lineWidth)
        , length_(length) {}

    // Pixels the fixed rows / columns take, summed no further than the viewport's end.
    int FixedLength() const;
    // The largest `first` at which the last row / column still shows whole.
    int LastFullFirst() const;
    // `first` brought into the range scrolling can reach.
    int ClampFirst(int first) const;
    // How many rows / columns from `first` on show whole.
    int VisibleCount() const;
    // Where an index starts on the viewport; -1 when it is not on screen.
    int Start(int index) const;
    // The index under a position; -1 when there is none.
    int IndexAt(int pos) const;
    // The `first` that shows `index` whole with the least scrolling; `first` itself when `index`
    // is fixed or shows whole already.
    int FirstShowing(int index) const;
    // The index whose far edge lies within `margin` of `pos` (where dragging sizes it); -1 when
    // there is none.
    int EdgeAt(int pos, int margin) const;
    // Calls f(index, start) for every index on screen, the fixed ones first.
    template <typename F> void ForEachOnScreen(F&& f) const {
        int pos = 0;
        for (int i = 0; i < axis_.fixed && pos < length_; ++i) {
            f(i, pos);
            pos += Step(i);
        }
        for (int i = axis_.first; i < axis_.count && pos < length_; ++i) {
            f(i, pos);
            pos += Step(i);
        }
    }

private:
    // An index's extent with the grid line after it.
    int Step(int index) const { return axis_.Extent(index) + lineWidth_; }
    // The smallest `first` down to `lowest` at which `last` still shows whole.
    int FirstFilling(int last, int lowest) const;

    const GridAxis& axis_;
    int lineWidth_;
    int length_;
};
