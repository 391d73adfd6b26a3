// Small helpers shared by the grid tests: a grid set up like the editor window's, one with a
// pick list, and the rows as plain lists for QCOMPARE.
#pragma once

#include "gui/grid/ListGrid.h"
#include "gui/grid/ListGridInplaceEdit.h"

#include <QList>
#include <QStringList>
#include <QTest>

using Rows = QList<QStringList>;

// Two columns, one fixed header row, no fixed column, as the editor window has them.
inline void SetUpEditorGrid(ListGrid& grid) {
    grid.SetColCount(2);
    grid.SetFixedCols(0);
    grid.SetRowCount(2);
    grid.SetFixedRows(1);
    grid.SetDefaultRowHeight(18);
    grid.SetCellDelimiter(QLatin1Char(','));
    grid.SetColWidths(0, 84);
    grid.SetColWidths(1, 175);
    grid.SetHeaderRow({QStringLiteral("Datum"), QStringLiteral("Termin")});
}

// A grid in `window` whose cell (1, 1) holds "Apfel" and picks from three fruits, its editor
// always shown, 340 x 60 pixels at the window's top left.
inline ListGrid* AddFruitPickGrid(QWidget& window) {
    window.setObjectName(QStringLiteral("DiziraDditForm"));
    auto* grid = new ListGrid(&window);
    grid->setObjectName(QStringLiteral("Grid2"));
    grid->SetColCount(2);
    grid->SetRowCount(2);
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetColWidths(0, 120);
    grid->SetColWidths(1, 200);
    grid->SetCells(1, 1, QStringLiteral("Apfel"));
    grid->GetInplaceStyle = [](ListGrid*, int col, int, InplaceStyle& style) {
        if (col == 1)
            style = isPickList;
    };
    grid->GetPickList = [](ListGrid*, int, int, std::optional<QStringList>& list, int&) {
        list = QStringList{QStringLiteral("Apfel"), QStringLiteral("Birne"), QStringLiteral("Kirsche")};
    };
    grid->SetOptions(grid->Options() | goEditing | goAlwaysShowEditor);
    grid->setGeometry(0, 0, 340, 60);
    return grid;
}

// The editor on the fruit cell, shown and holding the keyboard focus; null when the focus
// never arrives.
inline ListGridInplaceEdit* FocusFruitEditor(ListGrid& grid) {
    grid.setFocus();
    grid.FocusCell(1, 1);
    grid.ShowEditor();
    auto* editor = qobject_cast<ListGridInplaceEdit*>(grid.InplaceEditor());
    if (!editor)
        return nullptr;
    editor->setFocus();
    return QTest::qWaitFor([editor] { return editor->hasFocus(); }) ? editor : nullptr;
}

// Data rows from row `first` on: RowCount becomes first + rows.
inline void FillRows(StringGrid& grid, const Rows& rows, int first = 1) {
    grid.SetRowCount(first + static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            grid.SetCells(c, first + r, rows.at(r).at(c));
}

// The texts of rows first .. last (inclusive), ColCount columns each.
inline Rows RowsOf(const StringGrid& grid, int first, int last) {
    Rows result;
    for (int r = first; r <= last; ++r)
        result.append(grid.RowTexts(r));
    return result;
}

inline Rows DataRows(const StringGrid& grid) {
    return RowsOf(grid, grid.FixedRows(), grid.RowCount() - 1);
}
