// The grid as assistive technology reads it: a table of its cells with column headers, and the
// events that tell a screen reader what moved and changed.
#include "GridTestUtil.h"

#include "gui/grid/GridAccessible.h"
#include "gui/grid/InplaceEdit.h"
#include "gui/grid/ListGridInplaceEdit.h"
#include "gui/grid/PickListBox.h"

#include <QAccessible>
#include <QLineEdit>
#include <QtTest>

// Reads the grid through Qt's accessibility interfaces, as a screen reader would, and records the
// events it sends. initTestCase installs Record as the sink, which appends each event to the
// shared list `seen`; a case clears that list just before the step it examines and then picks
// events with EventsOf. Two ways of counting meet here: the grid counts its header row and takes
// column before row, whereas the accessible table leaves out headers and takes row before column.
// FocusCell(1, 2) and cellAt(1, 1) therefore mean the same cell. Cases about focus need a visible
// window and real keyboard focus, which LoadAndShow and EditFirstDate provide in that order.
Q_DECLARE_METATYPE(Rows)

namespace {
// A copy of the parts of an event that the tests look at, because the event itself need not
// outlive the call to the sink. The last three fields stay at -1 for events other than a change of
// the table model.
struct SeenEvent {
    QAccessible::Event type;
    QObject* object;
    // Index among the accessible children of `object`: for a grid cell, row * ColCount + column
    // with headers counted. Negative when the event is about the object as a whole.
    int child;
    int modelChange = -1; // QAccessibleTableModelChangeEvent::ModelChangeType
    int firstRow = -1;
    int lastRow = -1;
};
// Global because the sink is a plain function with no object of its own. init() empties it, so no
// case sees the events of an earlier one.
QList<SeenEvent> seen;

void Record(QAccessibleEvent* event) {
    SeenEvent e{event->type(), event->object(), event->child()};
    // The type has to be checked before the cast: only these events carry a range of rows.
    if (event->type() == QAccessible::TableModelChanged) {
        const auto* change = static_cast<QAccessibleTableModelChangeEvent*>(event);
        e.modelChange = change->modelChangeType();
        e.firstRow = change->firstRow();
        e.lastRow = change->lastRow();
    }
    seen.append(e);
}

// Keeps the order of arrival, so first() and last() of the result tell what was announced first
// and what had the last word.
QList<SeenEvent> EventsOf(QAccessible::Event type) {
    QList<SeenEvent> result;
    for (const SeenEvent& e : seen)
        if (e.type == type)
            result.append(e);
    return result;
}

// Table rows 0 to 2, which are grid rows 1 to 3. The empty text in the last row covers a cell
// without content.
const Rows threeRows = {{QStringLiteral("01.02."), QStringLiteral("Geburtstag Anna")},
                        {QStringLiteral("24.12."), QStringLiteral("Heiligabend")},
                        {QStringLiteral("03.10."), QString()}};

// The editor window's grid, its editor always shown.
void SetUpEditingGrid(ListGrid& grid) {
    SetUpEditorGrid(grid);
    grid.SetOptions(grid.Options() | goAlwaysShowEditor);
}

// FillRows raises the row count from 2 to 4: the header and three data rows.
void LoadThreeRows(ListGrid& grid) {
    grid.FinishSetup();
    FillRows(grid, threeRows);
}

// Loads the three rows into the grid and shows its window; false when it never shows.
bool LoadAndShow(QWidget& window, ListGrid& grid) {
    LoadThreeRows(grid);
    window.show();
    // Keyboard focus can only arrive in a window that is on the screen, so the focus tests wait
    // here first.
    return QTest::qWaitForWindowExposed(&window);
}

// The editor on the first date, with the keyboard focus; false when the focus never arrives.
bool EditFirstDate(ListGrid& grid) {
    // Chooses the cell before the focus arrives. The grid passes the focus on to its editor, which
    // is why the wait below asks the editor and not the grid.
    grid.FocusCell(0, 1);
    grid.setFocus();
    return QTest::qWaitFor([&grid] { return grid.InplaceEditor()->hasFocus(); });
}
} // namespace

// QTest runs the slots in the order declared here and calls init() before each one.
class TestGridAccessible : public QObject {
    Q_OBJECT

private slots:
    // Installed once for the whole run. Events sent while a case builds its grid are recorded as
    // well, hence the clearing inside the cases.
    void initTestCase() { GridAccessibility::SetEventSinkForTesting(Record); }
    void init() { seen.clear(); }

    void tableShape_data();
    void tableShape();
    void cellTexts();
    void outOfRangeIndicesGiveNothing_data();
    void outOfRangeIndicesGiveNothing();
    void rowsInsertedAndDeleted_data();
    void rowsInsertedAndDeleted();
    void currentCellFocusedAndSelected();
    void movingTheCurrentCellSendsFocusForTheNewCell_data();
    void movingTheCurrentCellSendsFocusForTheNewCell();
    void changedCellTextSendsNameChange();
    void editorNamedByColumnAndRow_data();
    void editorNamedByColumnAndRow();
    void dateCellReadAsItsDateWithTheButtonAsAction();
    void pickListReadableAsList();
    void typedTextReadFromTheEditorInItsCell_data();
    void typedTextReadFromTheEditorInItsCell();
    void escapeGivesTheFocusBackToTheCell();
    void focusArrivingLastAtTheCurrentCell();
    void hiddenSelectionOfAMoveUnheard();
};

// Header rows and fixed columns are left out of the table's size: 4 grid rows give 3, and one
// fixed column of two leaves 1.
void TestGridAccessible::tableShape_data() {
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("fixedCols");
    QTest::addColumn<int>("tableRows");
    QTest::addColumn<int>("tableColumns");
    QTest::addRow("editor's grid") << 4 << 0 << 3 << 2;
    QTest::addRow("one data row") << 2 << 0 << 1 << 2;
    QTest::addRow("fixed column as row header") << 4 << 1 << 3 << 1;
}

void TestGridAccessible::tableShape() {
    QFETCH(int, rowCount);
    QFETCH(int, fixedCols);
    QFETCH(int, tableRows);
    QFETCH(int, tableColumns);
    ListGrid grid;
    SetUpEditorGrid(grid);
    grid.SetRowCount(rowCount);
    grid.SetFixedCols(fixedCols);
    grid.FinishSetup();

    // Qt keeps this interface and deletes it together with the grid; the test must not delete it.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&grid);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Table);
    QAccessibleTableInterface* table = iface->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), tableRows);
    QCOMPARE(table->columnCount(), tableColumns);
    // The children are the grid's cells with headers included, so 4 rows of 2 columns give 8,
    // although the table itself reports only 3 rows.
    QCOMPARE(iface->childCount(), rowCount * 2);
    const QStringList headers = {QStringLiteral("Datum"), QStringLiteral("Termin")};
    // With one fixed column, table column 0 is grid column 1, whose header is "Termin".
    for (int c = 0; c < tableColumns; ++c)
        QCOMPARE(table->columnDescription(c), headers.at(c + fixedCols));
    if (tableRows > 0) {
        // The last table column is "Termin" with or without the fixed column, so the header
        // expected below holds for the whole data table.
        QAccessibleTableCellInterface* cell = table->cellAt(0, tableColumns - 1)->tableCellInterface();
        QVERIFY(cell);
        const QList<QAccessibleInterface*> header = cell->columnHeaderCells();
        QCOMPARE(header.size(), 1);
        QCOMPARE(header.first()->text(QAccessible::Name), QStringLiteral("Termin"));
        QCOMPARE(header.first()->role(), QAccessible::ColumnHeader);
        // A fixed column acts as the row's header: one header cell with it, none without.
        QCOMPARE(cell->rowHeaderCells().size(), fixedCols);
        QCOMPARE(cell->table(), iface);
    }
}

void TestGridAccessible::cellTexts() {
    ListGrid grid;
    SetUpEditorGrid(grid);
    LoadThreeRows(grid);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&grid);
    QAccessibleTableInterface* table = iface->tableInterface();
    for (int r = 0; r < threeRows.size(); ++r) {
        for (int c = 0; c < 2; ++c) {
            QAccessibleInterface* cell = table->cellAt(r, c);
            QVERIFY(cell);
            QCOMPARE(cell->role(), QAccessible::Cell);
            QCOMPARE(cell->text(QAccessible::Name), threeRows.at(r).at(c));
            QCOMPARE(cell->tableCellInterface()->rowIndex(), r);
            QCOMPARE(cell->tableCellInterface()->columnIndex(), c);
            QCOMPARE(cell->parent(), iface);
            // Index and child must lead back to the very same interface object, because events
            // name a cell only by its index.
            QCOMPARE(iface->child(iface->indexOfChild(cell)), cell);
        }
    }
    // The description counts rows from 1 for people: table row 1 is "Zeile 2".
    QCOMPARE(table->cellAt(1, 1)->text(QAccessible::Description), QStringLiteral("Termin, Zeile 2"));
}

// The valid indices are rows 0 to 2 and columns 0 and 1, so 3 and 2 are the first ones past the
// end.
void TestGridAccessible::outOfRangeIndicesGiveNothing_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addRow("negative row") << -1 << 0;
    QTest::addRow("negative column") << 0 << -1;
    QTest::addRow("row past the end") << 3 << 0;
    QTest::addRow("column past the end") << 0 << 2;
    QTest::addRow("far away") << 1'000'000 << 1'000'000;
}

void TestGridAccessible::outOfRangeIndicesGiveNothing() {
    QFETCH(int, row);
    QFETCH(int, column);
    ListGrid grid;
    SetUpEditorGrid(grid);
    LoadThreeRows(grid);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&grid);
    QAccessibleTableInterface* table = iface->tableInterface();
    QCOMPARE(table->cellAt(row, column), nullptr);
    QCOMPARE(table->rowDescription(row), QString());
    // The rows that test a bad row use column 0, which does have a description, so the check
    // applies only to a bad column.
    if (column < 0 || column >= 2)
        QCOMPARE(table->columnDescription(column), QString());
    // Makes a child index that is outside in any case: -1 stays -1, and 0 or more is added to the
    // 8 children, giving 8 for row 0 and 11 for row 3.
    QCOMPARE(iface->child(row < 0 ? row : iface->childCount() + row), nullptr);
}

void TestGridAccessible::rowsInsertedAndDeleted_data() {
    // clang-format off
    QTest::addColumn<bool>("insert");
    // Counts the header, so 1 is the first data row.
    QTest::addColumn<int>("gridRow");
    QTest::addColumn<int>("modelChange");
    // A table row, and the same one wherever the change is made: the table grows or shrinks at its
    // end while the texts move. Going from 3 to 4 rows announces row 3, going from 3 to 2
    // announces row 2.
    QTest::addColumn<int>("changedRow");
    QTest::addColumn<QStringList>("dates");
    QTest::addRow("insert at the top") << true << 1 << int(QAccessibleTableModelChangeEvent::RowsInserted) << 3 << QStringList{"", "01.02.", "24.12.", "03.10."};
    QTest::addRow("insert in the middle") << true << 2 << int(QAccessibleTableModelChangeEvent::RowsInserted) << 3 << QStringList{"01.02.", "", "24.12.", "03.10."};
    QTest::addRow("delete the first") << false << 1 << int(QAccessibleTableModelChangeEvent::RowsRemoved) << 2 << QStringList{"24.12.", "03.10."};
    QTest::addRow("delete the last") << false << 3 << int(QAccessibleTableModelChangeEvent::RowsRemoved) << 2 << QStringList{"01.02.", "24.12."};
    // clang-format on
}

void TestGridAccessible::rowsInsertedAndDeleted() {
    QFETCH(bool, insert);
    QFETCH(int, gridRow);
    QFETCH(int, modelChange);
    QFETCH(int, changedRow);
    QFETCH(QStringList, dates);
    ListGrid grid;
    SetUpEditorGrid(grid);
    LoadThreeRows(grid);
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(&grid)->tableInterface();
    QAccessibleInterface* before = table->cellAt(0, 0);
    QCOMPARE(before->text(QAccessible::Name), QStringLiteral("01.02."));
    // Filling the grid changed its rows too, and those events must not be taken for the one under
    // test.
    seen.clear();

    if (insert)
        grid.InsertRow(gridRow);
    else
        grid.DeleteRow(gridRow);

    // The change may be accompanied by other model events, so one with the right kind and range is
    // enough.
    bool announced = false;
    for (const SeenEvent& e : EventsOf(QAccessible::TableModelChanged))
        if (e.modelChange == modelChange && e.firstRow == changedRow && e.lastRow == changedRow)
            announced = true;
    QVERIFY(announced);
    QCOMPARE(table->rowCount(), dates.size());
    // Reads the dates through the interface obtained before the change, which shows that a reader
    // holding on to the table gets the moved texts and not stale ones.
    QStringList read;
    for (int r = 0; r < table->rowCount(); ++r)
        read.append(table->cellAt(r, 0)->text(QAccessible::Name));
    QCOMPARE(read, dates);
}

void TestGridAccessible::currentCellFocusedAndSelected() {
    QWidget window;
    ListGrid grid(&window);
    SetUpEditingGrid(grid);
    QVERIFY(LoadAndShow(window, grid));
    QVERIFY(EditFirstDate(grid));
    // Moves on from the first date, so the checks below also show that the state follows the
    // current cell.
    grid.FocusCell(1, 2);

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&grid);
    QAccessibleTableInterface* table = iface->tableInterface();
    QAccessibleInterface* current = table->cellAt(1, 1);
    QVERIFY(current->state().focused);
    QVERIFY(current->state().selected);
    // The cell above, in the same column, must not count as focused or selected: the selection is
    // a single cell, not a row or a column.
    QVERIFY(!table->cellAt(0, 1)->state().focused);
    QVERIFY(!table->cellAt(0, 1)->state().selected);
    QCOMPARE(table->selectedCells(), QList<QAccessibleInterface*>{current});
    // The grid names the cell as the holder of the focus, although the keyboard focus is in the
    // editor.
    QCOMPARE(iface->focusChild(), current);
}

// The moves start at column 0, row 1. Page Down ends on row 3, the last one, since the three rows
// are less than a page.
void TestGridAccessible::movingTheCurrentCellSendsFocusForTheNewCell_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addRow("Down") << int(Qt::Key_Down) << 0 << 2;
    QTest::addRow("Tab") << int(Qt::Key_Tab) << 1 << 1;
    QTest::addRow("Page Down") << int(Qt::Key_PageDown) << 0 << 3;
}

void TestGridAccessible::movingTheCurrentCellSendsFocusForTheNewCell() {
    QFETCH(int, key);
    QFETCH(int, col);
    QFETCH(int, row);
    QWidget window;
    ListGrid grid(&window);
    SetUpEditingGrid(grid);
    QVERIFY(LoadAndShow(window, grid));
    QVERIFY(EditFirstDate(grid));
    seen.clear();

    // The key goes to the editor, which has the keyboard focus, and reaches the grid from there.
    QTest::keyClick(grid.InplaceEditor(), Qt::Key(key));

    QCOMPARE(grid.Col(), col);
    QCOMPARE(grid.Row(), row);
    const QList<SeenEvent> focus = EventsOf(QAccessible::Focus);
    QVERIFY(!focus.isEmpty());
    QCOMPARE(focus.first().object, &grid);
    // Down leads to row 2, column 0, which is child 2 * 2 + 0 = 4.
    QCOMPARE(focus.first().child, row * grid.ColCount() + col);
    // Follows the index in the event back to a cell, as a screen reader does, and must find the
    // text of the new current cell.
    QCOMPARE(QAccessible::queryAccessibleInterface(&grid)->child(focus.first().child)->text(QAccessible::Name),
             grid.Cells(col, row));
}

// The new text is read from the cell only after leaving it, so the event is expected on the move
// and not while typing.
void TestGridAccessible::changedCellTextSendsNameChange() {
    QWidget window;
    ListGrid grid(&window);
    SetUpEditingGrid(grid);
    QVERIFY(LoadAndShow(window, grid));
    QVERIFY(EditFirstDate(grid));
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Tab);
    // The typed text replaces "Geburtstag Anna" completely, because the text is selected on
    // arrival in the cell.
    QTest::keyClicks(grid.InplaceEditor(), QStringLiteral("Zahnarzt"));
    seen.clear();

    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Down);

    bool named = false;
    // The edited cell is grid row 1, column 1, so child 1 * 2 + 1 = 3. Other cells may report a
    // change as well.
    for (const SeenEvent& e : EventsOf(QAccessible::NameChanged))
        named = named || (e.object == &grid && e.child == 1 * grid.ColCount() + 1);
    QVERIFY(named);
    QCOMPARE(QAccessible::queryAccessibleInterface(&grid)->tableInterface()->cellAt(0, 1)->text(QAccessible::Name),
             QStringLiteral("Zahnarzt"));
}

// With one header row the grid row equals the number spoken to the user, which starts at 1.
void TestGridAccessible::editorNamedByColumnAndRow_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addRow("first cell") << 0 << 1 << QStringLiteral("Datum, Zeile 1");
    QTest::addRow("second row") << 0 << 2 << QStringLiteral("Datum, Zeile 2");
    QTest::addRow("text column") << 1 << 3 << QStringLiteral("Termin, Zeile 3");
}

void TestGridAccessible::editorNamedByColumnAndRow() {
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, name);
    QWidget window;
    ListGrid grid(&window);
    SetUpEditingGrid(grid);
    QVERIFY(LoadAndShow(window, grid));
    grid.FocusCell(col, row);
    // The single editor serves the whole grid, so its name must change with each move. It is
    // checked on the widget and once more as assistive technology gets it.
    QCOMPARE(grid.InplaceEditor()->accessibleName(), name);
    QCOMPARE(QAccessible::queryAccessibleInterface(grid.InplaceEditor())->text(QAccessible::Name), name);
}

// A cell's only child is read in its place: the button stays out of the tree, an action of the cell.
void TestGridAccessible::dateCellReadAsItsDateWithTheButtonAsAction() {
    QWidget window;
    ListGrid grid(&window);
    SetUpEditingGrid(grid);
    // This text becomes the name of the action and part of the editor's description, so the checks
    // below repeat it.
    grid.SetEditButtonName(QStringLiteral("Datum auswählen"));
    grid.GetInplaceStyle = [](ListGrid*, int col, int, InplaceStyle& style) {
        if (col == 0)
            style = isButton;
    };
    int clicks = 0;
    grid.OnEditButtonClick = [&clicks](ListGrid*, int, int) { ++clicks; };
    QVERIFY(LoadAndShow(window, grid));
    grid.FocusCell(0, 1);

    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(&grid)->tableInterface();
    QAccessibleInterface* cell = table->cellAt(0, 0);
    QCOMPARE(cell->childCount(), 0);
    QCOMPARE(cell->child(0), nullptr);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("01.02."));
    QAccessibleActionInterface* actions = cell->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(), QStringList{QStringLiteral("Datum auswählen")});
    QCOMPARE(actions->keyBindingsForAction(QStringLiteral("Datum auswählen")), QStringList{QStringLiteral("Alt+Down")});
    QCOMPARE(grid.InplaceEditor()->accessibleDescription(), QStringLiteral("Alt+Nach-unten: Datum auswählen"));
    actions->doAction(QStringLiteral("Datum auswählen"));
    // Waits for the click, which need not have happened by the time doAction returns.
    QTRY_COMPARE(clicks, 1);

    // The text column has no button, so its cell offers no action. The date cell loses its own as
    // soon as it is not the current one, since the button goes with the editor.
    grid.FocusCell(1, 1);
    QCOMPARE(table->cellAt(0, 1)->actionInterface()->actionNames(), QStringList());
    QCOMPARE(table->cellAt(0, 0)->actionInterface()->actionNames(), QStringList());
}

void TestGridAccessible::pickListReadableAsList() {
    QWidget window;
    ListGrid grid(&window);
    SetUpEditingGrid(grid);
    grid.GetInplaceStyle = [](ListGrid*, int, int, InplaceStyle& style) { style = isPickList; };
    grid.GetPickList = [](ListGrid*, int, int, std::optional<QStringList>& list, int&) {
        list = QStringList{QStringLiteral("Arzt"), QStringLiteral("Zahnarzt")};
    };
    QVERIFY(LoadAndShow(window, grid));
    grid.FocusCell(1, 2);
    auto* editor = qobject_cast<ListGridInplaceEdit*>(grid.InplaceEditor());
    // Checked before use, because a failed cast or an absent list would otherwise crash the test.
    QVERIFY(editor && editor->PickList());
    editor->DropDown();

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(editor->PickList());
    QCOMPARE(list->role(), QAccessible::List);
    // The list's name contains that of the cell it was opened for, so a listener knows what the
    // choice is about.
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Auswahl für Termin, Zeile 2"));
    QCOMPARE(list->childCount(), 2);
    QCOMPARE(list->child(1)->text(QAccessible::Name), QStringLiteral("Zahnarzt"));
    // Closes the list while the grid and its window still exist; both are destroyed at the end of
    // the case.
    editor->CloseUp(false);
}

// The whole text is selected before the key, so a digit replaces "01.02." and leaves "7", while
// Backspace and Delete leave nothing.
void TestGridAccessible::typedTextReadFromTheEditorInItsCell_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addRow("a digit") << int(Qt::Key_7) << QStringLiteral("7");
    QTest::addRow("Backspace") << int(Qt::Key_Backspace) << QString();
    QTest::addRow("Delete") << int(Qt::Key_Delete) << QString();
}

// Fault guarded: the reader stayed on the cell while the keys went to the editor, and what was
// typed or deleted was never read. The editor, named by its cell, is the focus while typed into.
void TestGridAccessible::typedTextReadFromTheEditorInItsCell() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QWidget window;
    ListGrid grid(&window);
    SetUpEditingGrid(grid);
    QVERIFY(LoadAndShow(window, grid));
    QVERIFY(EditFirstDate(grid));
    QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(grid.InplaceEditor());
    // The editor already has the keyboard focus here but does not report it: until something is
    // typed, the cell counts as focused.
    QVERIFY(!editor->state().focused);
    grid.InplaceEditor()->selectAll(); // as on arrival in a cell
    seen.clear();

    QTest::keyClick(grid.InplaceEditor(), Qt::Key(key));

    const QList<SeenEvent> focus = EventsOf(QAccessible::Focus);
    // Exactly one report, and it names the editor. A second one for the cell would draw the reader
    // away from what is being typed.
    QCOMPARE(focus.size(), 1);
    QCOMPARE(focus.first().object, grid.InplaceEditor());
    QVERIFY(editor->state().focused);
    QCOMPARE(editor->role(), QAccessible::EditableText);
    QCOMPARE(editor->text(QAccessible::Name), QStringLiteral("Datum, Zeile 1"));
    QCOMPARE(editor->textInterface()->text(0, editor->textInterface()->characterCount()), text);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid);
    QCOMPARE(editor->parent(), table);
    // While it is typed into, the editor is an extra child behind the cells: 4 rows of 2 take the
    // indices 0 to 7, so it gets 8.
    QCOMPARE(table->indexOfChild(editor), 4 * grid.ColCount());
    QCOMPARE(table->child(4 * grid.ColCount()), editor);
    QCOMPARE(table->focusChild(), editor);

    seen.clear();
    // Leaving the cell hands the reported focus back: the first event names grid row 2, column 0,
    // child 4, and the editor no longer claims the focus.
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Down);
    QCOMPARE(EventsOf(QAccessible::Focus).first().child, 2 * grid.ColCount());
    QVERIFY(!editor->state().focused);
    QCOMPARE(table->focusChild(), table->tableInterface()->cellAt(1, 0));
}

void TestGridAccessible::escapeGivesTheFocusBackToTheCell() {
    QWidget window;
    ListGrid grid(&window);
    SetUpEditingGrid(grid);
    QVERIFY(LoadAndShow(window, grid));
    QVERIFY(EditFirstDate(grid));
    // Typing moves the reported focus to the editor, which is the state that Escape has to end.
    QTest::keyClicks(grid.InplaceEditor(), QStringLiteral("7.12."));
    seen.clear();

    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Escape);

    // The report may come after the key has been handled, so the test waits for it.
    QTRY_VERIFY(!EventsOf(QAccessible::Focus).isEmpty());
    QCOMPARE(EventsOf(QAccessible::Focus).last().object, &grid);
    // Grid row 1, column 0, the cell that was being edited: Escape does not move to another one.
    QCOMPARE(EventsOf(QAccessible::Focus).last().child, 1 * grid.ColCount());
    // The old date is back in the editor, and the typed "7.12." is gone.
    QCOMPARE(grid.InplaceEditor()->text(), QStringLiteral("01.02."));
}

// Fault guarded: after the focus came back to the grid (a page turned, a warning closed), the
// last focus report named the table, and no cell was read.
void TestGridAccessible::focusArrivingLastAtTheCurrentCell() {
    QWidget window;
    ListGrid grid(&window);
    SetUpEditingGrid(grid);
    // A second widget that can take the focus away from the grid and its editor, so that the focus
    // can come back.
    auto* other = new QLineEdit(&window);
    other->move(0, 300);
    QVERIFY(LoadAndShow(window, grid));
    grid.FocusCell(1, 2);
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    seen.clear();

    grid.setFocus(Qt::TabFocusReason);

    // Waits for an event that names a cell; one about the table as a whole has a negative child.
    QTRY_VERIFY(!EventsOf(QAccessible::Focus).isEmpty() && EventsOf(QAccessible::Focus).last().child >= 0);
    // Lets reports that are still pending arrive. Without this, one for the whole table coming
    // after the cell's would go unnoticed.
    QCoreApplication::processEvents();
    const SeenEvent last = EventsOf(QAccessible::Focus).last();
    QCOMPARE(last.object, &grid);
    // The current cell was set before the focus left, at column 1, row 2, so child 2 * 2 + 1 = 5
    // is expected.
    QCOMPARE(last.child, 2 * grid.ColCount() + 1);
}

// Fault guarded: each move ended with a piece of the editor's selection ("stag Anna ausgewählt"):
// a focused text field's refills are read wherever the focus is. The editor, refilled on each
// move, claims no focus until a key is typed into it, and a cell has no child to be read in its
// place. (That its text
// reports stay away from the bridge meanwhile is seen by the AT-SPI client test.)
void TestGridAccessible::hiddenSelectionOfAMoveUnheard() {
    QWidget window;
    ListGrid grid(&window);
    SetUpEditingGrid(grid);
    QVERIFY(LoadAndShow(window, grid));
    QVERIFY(EditFirstDate(grid));
    // Goes to the text column, so that the move under test ends on a long text that the editor
    // selects.
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Tab);
    seen.clear();

    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Down);

    QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(grid.InplaceEditor());
    // The selection really exists in the editor, which is what makes its silence worth testing.
    QCOMPARE(grid.InplaceEditor()->selectedText(), QStringLiteral("Heiligabend"));
    QVERIFY(grid.InplaceEditor()->hasFocus());
    // The keyboard focus and the reported focus differ on purpose: keys reach the editor while the
    // reader stays on the cell.
    QVERIFY(!editor->state().focused);
    // One move gives one report, for the new cell: row 2, column 1, child 5.
    QCOMPARE(EventsOf(QAccessible::Focus).size(), 1);
    QCOMPARE(EventsOf(QAccessible::Focus).first().child, 2 * grid.ColCount() + 1);
    QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(&grid)->tableInterface()->cellAt(1, 1);
    QCOMPARE(cell->childCount(), 0);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Heiligabend"));
}

// The widgets need a QApplication, which this macro creates; the exchange tests do without a GUI.
QTEST_MAIN(TestGridAccessible)
#include "tst_GridAccessible.moc"
