#include "gui/grid/GridCells.h"

#include <algorithm>

namespace {

// Moves item `from` to index `to`, the items in between shifting by one. Items past the end
// of `items` are empty, and the vector grows only as far as a non-empty item lands.
template <typename T> void MoveItem(std::vector<T>& items, std::size_t from, std::size_t to) {
    const std::size_t size = items.size();
    if (from == to || size <= std::min(from, to))
        return; // only empty items are involved
    if (size > std::max(from, to)) {
        if (from < to)
            std::rotate(items.begin() + from, items.begin() + from + 1, items.begin() + to + 1);
        else
            std::rotate(items.begin() + to, items.begin() + from, items.begin() + from + 1);
    } else if (from < to) {
        T moved = std::move(items[from]);
        items.erase(items.begin() + from);
        if (!moved.empty()) {
            items.resize(to + 1);
            items[to] = std::move(moved);
        }
    } else {
        items.insert(items.begin() + to, T()); // the moved item lay past the end: it is empty
    }
}

std::size_t Index(int value) {
    return static_cast<std::size_t>(value);
}

// The text of `col` or the place it would go. A row filled from the left holds column c at
// index c, found without a search.
template <typename Row> auto FindColumn(Row& row, int col) {
    if (Index(col) < row.size() && row[Index(col)].col == col)
        return row.begin() + col;
    return std::lower_bound(row.begin(), row.end(), col, [](const auto& entry, int c) { return entry.col < c; });
}

} // namespace

QString GridCells::Text(int col, int row) const {
    if (row < 0 || col < 0 || Index(row) >= rows_.size())
        return {};
    const Row& line = rows_[Index(row)];
    const auto found = FindColumn(line, col);
    return found != line.end() && found->col == col ? found->text : QString();
}

bool GridCells::SetText(int col, int row, const QString& text, int rowWidth) {
    if (row < 0 || col < 0)
        return false;
    if (Index(row) >= rows_.size()) {
        if (text.isEmpty())
            return false;
        rows_.resize(Index(row) + 1);
    }
    Row& line = rows_[Index(row)];
    const auto place = line.empty() || line.back().col < col ? line.end() : FindColumn(line, col);
    if (place != line.end() && place->col == col) {
        if (text.isEmpty())
            line.erase(place);
        else
            place->text = text;
        return true;
    }
    if (text.isEmpty())
        return false;
    if (line.empty()) {
        line.reserve(Index(std::clamp(rowWidth, 1, MaxReservedWidth)));
        line.push_back(Entry{col, text});
    } else {
        line.insert(place, Entry{col, text});
    }
    return true;
}

bool GridCells::ClearRow(int row) {
    if (row < 0 || Index(row) >= rows_.size())
        return false;
    rows_[Index(row)].clear();
    return true;
}

void GridCells::MoveRow(int from, int to) {
    MoveItem(rows_, Index(from), Index(to));
}

void GridCells::MoveColumn(int from, int to) {
    if (from == to)
        return;
    const int low = std::min(from, to), high = std::max(from, to);
    const int shift = from < to ? -1 : 1;
    for (Row& line : rows_) {
        const auto first = FindColumn(line, low);
        const auto last = FindColumn(line, high + 1);
        for (auto entry = first; entry != last; ++entry)
            entry->col = entry->col == from ? to : entry->col + shift;
        // Only the moved text is out of order, within [first, last).
        if (from < to)
            std::rotate(first, first + (first != last && first->col == to ? 1 : 0), last);
        else
            std::rotate(first, last - (first != last && (last - 1)->col == to ? 1 : 0), last);
    }
}
void GridCells::DeleteRows(const std::vector<int>& rows, int rowCount) {
    if (rows.empty())
        return;
    if (rows_.size() <= Index(rowCount))
        rows_.resize(Index(rowCount) + 1);
    // Kept rows, then the row that lay one past the end, then the cleared rows, then the rest.
    std::vector<Row> result;
    result.reserve(rows_.size());
    std::size_t next = 0;
    for (int r = 0; r < rowCount; ++r) {
        if (next < rows.size() && rows[next] == r) {
            ++next;
            continue;
        }
        result.push_back(std::move(rows_[Index(r)]));
    }
    result.push_back(std::move(rows_[Index(rowCount)]));
    result.resize(result.size() + rows.size());
    for (std::size_t r = Index(rowCount) + 1; r < rows_.size(); ++r)
        result.push_back(std::move(rows_[r]));
    rows_ = std::move(result);
}
