// The string grid as a table to assistive technology (screen readers through AT-SPI).
//
// A factory, installed when the application object is created, gives every StringGrid (and
// derived grid) a table interface: its children are all cells, row by row (index = row *
// ColCount + col, fixed cells included as header cells); the table's own rows and columns are
// the non-fixed ones, and the texts of row 0 are the column headers. The interfaces exist only
// once assistive technology asks for them.
//
// The grid reports its changes through the functions below. Each one first asks
// QAccessible::isActive(), so that without assistive technology a change costs one flag test.
#pragma once

#include <QString>

#include <functional>

class QAccessibleEvent;
class QKeyEvent;

class InplaceEdit;
class StringGrid;

namespace GridAccessibility {

// Where a cell is, as its in-place editor is named: the column's header and the row counted
// from the first non-fixed row ("Datum, Zeile 2").
QString CellPlaceName(const StringGrid* grid, int col, int row);

// The current cell moved: a focus event for the new cell when the grid (or its editor) has the
// focus.
void CurrentCellMoved(StringGrid* grid);
// The grid or its editor received the keyboard focus: once the focus has settled, the current
// cell (or the editor being typed into) is announced, after the focus report of the widget.
void FocusArrived(StringGrid* grid);
// A key reaches the editor's own text: from then on until the editor is filled again or loses
// the focus, the editor is the focused accessible, so that what is typed and deleted is read.
void EditorKey(InplaceEdit* editor, const QKeyEvent* event);
void EditorFilled(InplaceEdit* editor);
void EditorFocusLeft(InplaceEdit* editor);
// The text of a cell changed (only sent for a visible grid: filling a grid before it is shown
// reaches assistive technology when it first reads the grid).
void CellTextChanged(StringGrid* grid, int col, int row);
// Grid rows [first, last] were added or removed at the end, or their texts moved between them.
void RowsInserted(StringGrid* grid, int first, int last);
void RowsRemoved(StringGrid* grid, int first, int last);
void RowsChanged(StringGrid* grid, int first, int last);
// Columns or fixed rows/columns changed: the whole table is read anew.
void TableReset(StringGrid* grid);

// Tests on a platform without an accessibility bridge: the events go to `sink` as if assistive
// technology listened (the line edit's own reports too, once QAccessible is active); an empty
// function restores the bridge.
void SetEventSinkForTesting(std::function<void(QAccessibleEvent*)> sink);

} // namespace GridAccessibility
