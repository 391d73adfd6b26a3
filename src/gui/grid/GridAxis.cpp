/*
 * Turns row or column sizes into viewport pixels and back. The extents stay an empty vector until
 * one size is set; from then on they are indexed directly, so a change of count must be followed
 * by FitExtents before a new index is sized. The layout methods share FixedLength and Step, which
 * counts an index's grid line with it, and the scrolling limits come from FirstFilling.
 */
#include "gui/grid/GridAxis.h"

#include <algorithm>
#include <cstdlib>

// ---- extents -----------------------------------------------------------------------------

void GridAxis::SetExtent(int index, int extent) {
    if (extents.empty())
        extents.assign(static_cast<std::size_t>(count), defaultExtent);
    extents[static_cast<std::size_t>(index)] = extent;
}

void GridAxis::FitExtents() {
    if (!extents.empty())
        extents.resize(static_cast<std::size_t>(count), defaultExtent);
}

// Fitting comes first because the rotation reaches up to `to`, which a vector shorter than count
// would not hold. Moving 1 to 3 turns {a, b, c, d} into {a, c, d, b}.
void GridAxis::MoveExtent(int from, int to) {
    if (extents.empty())
        return;
    FitExtents();
    const auto fromPlace = extents.begin() + from;
    const auto toPlace = extents.begin() + to;
    if (from < to)
        std::rotate(fromPlace, fromPlace + 1, toPlace + 1);
    else if (from > to)
        std::rotate(toPlace, fromPlace, fromPlace + 1);
}

// ---- layout ------------------------------------------------------------------------------

int AxisLayout::FixedLength() const {
    int pos = 0;
    for (int i = 0; i < axis_.fixed && pos <= length_; ++i)
        pos += Step(i);
    return pos;
}

// Walks back from `last` while whole steps still fit beside the fixed ones. With length 100, steps
// of 20, one fixed and ten in all, the room is 80 and the walk from 9 stops at 6. `last` is
// returned even when it alone exceeds the room.
int AxisLayout::FirstFilling(int last, int lowest) const {
    const int room = length_ - FixedLength();
    int first = last;
    int used = Step(last);
    while (first - 1 >= lowest && used + Step(first - 1) <= room) {
        --first;
        used += Step(first);
    }
    return first;
}

int AxisLayout::LastFullFirst() const {
    return std::max(FirstFilling(axis_.count - 1, axis_.fixed), axis_.fixed);
}

int AxisLayout::ClampFirst(int first) const {
    return std::clamp(first, axis_.fixed, LastFullFirst());
}

int AxisLayout::VisibleCount() const {
    const int room = length_ - FixedLength();
    int count = 0;
    int used = 0;
    for (int i = axis_.first; i < axis_.count; ++i) {
        used += Step(i);
        if (used > room)
            break;
        ++count;
    }
    return count;
}

int AxisLayout::Start(int index) const {
    int pos = 0;
    int from = 0;
    if (index >= axis_.fixed) {
        if (index < axis_.first)
            return -1;
        pos = FixedLength();
        from = axis_.first;
    }
    for (int i = from; i < index && pos < length_; ++i)
        pos += Step(i);
    return pos < length_ ? pos : -1;
}

// A grid line counts as part of the index before it.
int AxisLayout::IndexAt(int pos) const {
    if (pos < 0)
        return -1;
    int found = -1;
    int end = 0;
    for (int i = 0; i < axis_.fixed && end <= pos; ++i) {
        end += Step(i);
        if (pos < end)
            found = i;
    }
    end = FixedLength();
    for (int i = axis_.first; found < 0 && i < axis_.count && end <= pos; ++i) {
        end += Step(i);
        if (pos < end)
            found = i;
    }
    return found;
}

int AxisLayout::FirstShowing(int index) const {
    if (index < axis_.fixed)
        return axis_.first;
    if (index < axis_.first)
        return index;
    return FirstFilling(index, axis_.first);
}

int AxisLayout::EdgeAt(int pos, int margin) const {
    int edge = 0;
    // Compares before the line is added: extents of 19 with a line of 1 have edges at 19 and 39.
    const auto near = [&](int i) {
        edge += axis_.Extent(i);
        if (std::abs(pos - edge) <= margin)
            return true;
        edge += lineWidth_;
        return false;
    };
    for (int i = 0; i < axis_.fixed && edge <= pos + margin; ++i)
        if (near(i))
            return i;
    edge = FixedLength();
    for (int i = axis_.first; i < axis_.count && edge <= pos + margin; ++i)
        if (near(i))
            return i;
    return -1;
}
