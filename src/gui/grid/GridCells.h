// The texts of a string grid, without any widget. Memory follows what is stored: a row keeps
// only its non-empty texts, ordered by column, so a text in column 9999 costs what a text in
// column 0 costs; the rows themselves are one vector up to the last stored row. Anything not
// stored reads as empty, and a negative index stores nothing. The owner checks indices against
// its own limits before calling.
#pragma once

#include <QString>

#include <algorithm>
#include <cstddef>
#include <vector>

class GridCells {
public:
    QString Text(int col, int row) const;
    // Returns false when nothing changed (an empty text for a cell that holds none, or a
    // negative index). A row that held nothing makes room for `rowWidth` texts (a few at most)
    // at once: rows are mostly filled cell by cell from the left.
    bool SetText(int col, int row, const QString& text, int rowWidth = 1);
    // Empties every text of the row; false when the row lies beyond the stored ones.
    bool ClearRow(int row);

    // Moves the texts of one row (column) to another index; those in between shift by one.
    // Storage grows only as far as a non-empty row lands.
    void MoveRow(int from, int to);
    void MoveColumn(int from, int to);
    // Removes the given rows (ascending, all below `rowCount`) in one pass. The outcome equals
    // deleting them one by one from the bottom, each moved to index `rowCount` and cleared:
    // the rows below close up, the row one past `rowCount` comes next, then one empty row for
    // each deleted one, then the rows stored beyond.
    void DeleteRows(const std::vector<int>& rows, int rowCount);

    // Calls f(col, row, text) for every non-empty text with col < cols and row < rows, row by
    // row and column by column; cost proportional to what is stored, not to cols x rows.
    template <typename F> void ForEachText(int cols, int rows, F&& f) const {
        const std::size_t rowEnd = std::min(rows_.size(), static_cast<std::size_t>(std::max(rows, 0)));
        for (std::size_t r = 0; r < rowEnd; ++r)
            for (const Entry& entry : rows_[r]) {
                if (entry.col >= cols)
                    break;
                f(entry.col, static_cast<int>(r), entry.text);
            }
    }

private:
    struct Entry {
        int col;
        QString text; // never empty
    };
    using Row = std::vector<Entry>;
    static constexpr int MaxReservedWidth = 8;

    std::vector<Row> rows_;
};
