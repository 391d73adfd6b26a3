// Row operations, header lists and keyboard row commands of ListGrid.
#include "GridTestUtil.h"

#include "core/errors/Exceptions.h"
#include "gui/grid/InplaceEdit.h"
#include "gui/widgets/MessageBox.h"

#include <QtTest>

// Drives a ListGrid through its public calls and simulated keys, then compares cell texts, row
// counts, header lists and raised messages with expected values. Most tests build a small grid,
// act once or twice and read the rows back; table-driven ones take their input from a matching
// data function. Two kinds of hidden state recur. Texts of rows cut off by a smaller row count
// stay stored behind the end, and the header lists reach their working size only when the grid
// paints. Tests that depend on those sizes therefore call grab() first, and tests that type into
// the editor show and activate the window first.
Q_DECLARE_METATYPE(Rows)

enum class Call { InsertRow, DeleteRow, SetEditText, SetCells };
// Starting states for the refused-call test. The first has RowCount 4 (title row plus A, B, C)
// with a fourth data row hidden behind the end, so a wrong shift of hidden texts would show up.
enum class Setup { ThreeRowsAndACutOne, OneRow, AtTheSizeLimit };
// Qt Test stores table values by meta type, so both enums have to be declared before addColumn and
// QFETCH can carry them.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Setup)

class TestZAVgridRows : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row. The message box record is
    // shared by all tests, so without the reset a leftover answer or box would spoil the exact box
    // count checked in keyboardRowCommands.
    void cleanup() { MessageBox::reset(); }

    // Qt Test pairs a slot with the one of the same name ending in _data, calls that first to fill
    // the table, then runs the test once per table row. Renaming one means renaming the other.
    void construction();
    void insertRow_data();
    void insertRow();
    void deleteRow_data();
    void deleteRow();
    void clearEmptyRows_data();
    void clearEmptyRows();
    void clearEmptyRowsOnePassMatchesRowByRow_data();
    void clearEmptyRowsOnePassMatchesRowByRow();
    void deletingGoesThroughOneOverride();
    void clearAndTitles();
    void clearNotFixed();
    void headerListsBroughtToSizeOnPaint_data();
    void headerListsBroughtToSizeOnPaint();
    void headerRowGrowsWithTitleOfItsColumn();
    void setEditTextKeepsHeaderListsInStep_data();
    void setEditTextKeepsHeaderListsInStep();
    void setEditTextBeyondShortHeaderList();
    void synchroTitles();
    void editingHeaderColumnCellThroughEditor();
    void keyboardRowCommands_data();
    void keyboardRowCommands();
    void readOnlyEditorShowsEditorWithoutEditing();
    void inplaceEvents();
    void badIndicesRaiseInsteadOfCrashing_data();
    void badIndicesRaiseInsteadOfCrashing();
    void negativeAndHugeCounts();
    void refusedCallChangesNothing_data();
    void refusedCallChangesNothing();
};

void TestZAVgridRows::construction() {
    ListGrid grid;
    QCOMPARE(grid.CellDelimiter(), QLatin1Char('|'));
    QCOMPARE(grid.SubtitlePlacement(), cpTop);
    QCOMPARE(grid.MultiLineCells(), false);
    // Character 13 is the carriage return.
    QCOMPARE(grid.LineLimiter(), QChar(13));
    QCOMPARE(grid.Functions(), ListGridFunctions());
    QCOMPARE(grid.ReadOnlyEditor(), false);
    QCOMPARE(grid.DefaultRowHeight(), 16);
    // Column 0 starts narrower than the rest: it has its own width of 16, while column 1 follows
    // DefaultColWidth.
    QCOMPARE(grid.ColWidths(0), 16);
    QCOMPARE(grid.ColWidths(1), grid.DefaultColWidth());
    // The comparison is exact, so a new default option breaks this test too. goAlwaysShowEditor is
    // not among the defaults; readOnlyEditorShowsEditorWithoutEditing relies on that when it
    // checks who switched it on.
    const GridOptions expected = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect |
                                 goRowMoving | goColMoving | goEditing | goTabs | goRowSizing | goColSizing;
    QCOMPARE(grid.Options(), expected);
    // Both header lists start empty although the grid already has rows and columns; they are
    // filled by the first paint or by an edit of a header cell.
    QVERIFY(grid.HeaderRow().isEmpty());
    QVERIFY(grid.HeaderColumn().isEmpty());
    QVERIFY(!grid.OnGetCellColor && !grid.GetInplaceStyle && !grid.OnEditButtonClick && !grid.GetPickList);
}

void TestZAVgridRows::insertRow_data() {
    QTest::addColumn<Rows>("rows");
    // Row count to shrink to before the insert, counting the title row; 0 leaves the grid as
    // filled. With 3, only the title row and two data rows stay in view.
    QTest::addColumn<int>("cutTo");
    QTest::addColumn<int>("at");
    QTest::addColumn<Rows>("expected");
    const QStringList a{"A", "a"}, b{"B", "b"}, c{"C", "c"}, d{"D", "d"}, e{"", ""};
    QTest::addRow("before the first row") << Rows{a, b} << 0 << 1 << Rows{e, a, b};
    QTest::addRow("between rows") << Rows{a, b} << 0 << 2 << Rows{a, e, b};
    QTest::addRow("after the last row") << Rows{a, b} << 0 << 3 << Rows{a, b, e};
    // Texts one past the last row come back as the new row; the cut row just past the end
    // shows again as the last row before the insert moves it out.
    QTest::addRow("cut row one past the end") << Rows{a, b, c} << 3 << 1 << Rows{e, a, b};
    // Rows 3 (C) and 4 (D) are hidden when the count is 3. The insert raises the count to 4, the
    // text at index 4 becomes the new row 1, A and B move down to 2 and 3, and C is pushed behind
    // the end. The result reads D, A, B.
    QTest::addRow("cut rows two past the end") << Rows{a, b, c, d} << 3 << 1 << Rows{d, a, b};
}

void TestZAVgridRows::insertRow() {
    QFETCH(Rows, rows);
    QFETCH(int, cutTo);
    QFETCH(int, at);
    QFETCH(Rows, expected);
    ListGrid grid;
    SetUpEditorGrid(grid);
    FillRows(grid, rows);
    if (cutTo > 0)
        grid.SetRowCount(cutTo);
    // Taken after the cut, since the insert has to add exactly one row to the shrunken count, not
    // to the number of rows filled in.
    const int before = grid.RowCount();
    grid.InsertRow(at);
    QCOMPARE(grid.RowCount(), before + 1);
    QCOMPARE(DataRows(grid), expected);
    // Inserting at row 1 shifts data rows only; the titles in row 0 must not move with them.
    QCOMPARE(grid.RowTexts(0), QStringList({"Datum", "Termin"}));
}

void TestZAVgridRows::deleteRow_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("cutTo");
    QTest::addColumn<int>("at");
    QTest::addColumn<Rows>("expected");
    // The data rows once the count is raised by one again. This makes the text stored just behind
    // the end visible, which the first comparison cannot see.
    QTest::addColumn<Rows>("afterGrowingByOne");
    const QStringList a{"A", "a"}, b{"B", "b"}, c{"C", "c"}, e{"", ""};
    QTest::addRow("first of three") << Rows{a, b, c} << 0 << 1 << Rows{b, c} << Rows{b, c, e};
    QTest::addRow("last of three") << Rows{a, b, c} << 0 << 3 << Rows{a, b} << Rows{a, b, e};
    // The last data row is never removed: its cells are emptied and the count stays, so growing by
    // one gives two blank rows.
    QTest::addRow("only data row is blanked") << Rows{a} << 0 << 1 << Rows{e} << Rows{e, e};
    // The row beyond the end moves up into the last place and stays hidden; the deleted row
    // is cleared, so it never comes back.
    QTest::addRow("with a cut row") << Rows{a, b, c} << 3 << 1 << Rows{b} << Rows{b, c};
}

void TestZAVgridRows::deleteRow() {
    QFETCH(Rows, rows);
    QFETCH(int, cutTo);
    QFETCH(int, at);
    QFETCH(Rows, expected);
    QFETCH(Rows, afterGrowingByOne);
    ListGrid grid;
    SetUpEditorGrid(grid);
    FillRows(grid, rows);
    if (cutTo > 0)
        grid.SetRowCount(cutTo);
    grid.DeleteRow(at);
    QCOMPARE(DataRows(grid), expected);
    // Growing the grid does not clear the row that comes into view, so any text the delete left
    // behind the end would appear here. For three rows with one cut, deleting A leaves B, and this
    // step uncovers C.
    grid.SetRowCount(grid.RowCount() + 1);
    QCOMPARE(DataRows(grid), afterGrowingByOne);
}

void TestZAVgridRows::clearEmptyRows_data() {
    // clang-format off
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<Rows>("expected");
    // Row 2 goes although its column 1 holds Y, and row 3 stays although its column 1 is empty:
    // only column 0 is looked at.
    QTest::addRow("only the first cell decides") << Rows{{"01.01.", "X"}, {"", "Y"}, {"02.02.", ""}, {"", ""}} << Rows{{"01.01.", "X"}, {"02.02.", ""}};
    QTest::addRow("blanks and tabs are empty") << Rows{{" \t ", "Y"}, {"03.03.", "Z"}} << Rows{{"03.03.", "Z"}};
    QTest::addRow("only row blank stays") << Rows{{"", ""}} << Rows{{"", ""}};
    // The sole data row counts as empty because column 0 is a blank. It cannot be removed, so it
    // is wiped, and Y in column 1 is lost with it.
    QTest::addRow("only row with text in column 1 is blanked") << Rows{{" ", "Y"}} << Rows{{"", ""}};
    // All three rows qualify for removal, yet one has to remain; it comes out blank in both
    // columns rather than keeping a, b or c.
    QTest::addRow("all blank leaves one blank row") << Rows{{"", "a"}, {"", "b"}, {" ", "c"}} << Rows{{"", ""}};
    QTest::addRow("nothing to remove") << Rows{{"1", "a"}, {"2", "b"}} << Rows{{"1", "a"}, {"2", "b"}};
    QTest::addRow("blank first data row") << Rows{{"", "a"}, {"2", "b"}} << Rows{{"2", "b"}};
    // clang-format on
}

void TestZAVgridRows::clearEmptyRows() {
    QFETCH(Rows, rows);
    QFETCH(Rows, expected);
    ListGrid grid;
    SetUpEditorGrid(grid);
    FillRows(grid, rows);
    grid.ClearEmptyRows();
    QCOMPARE(DataRows(grid), expected);
    QCOMPARE(grid.RowTexts(0), QStringList({"Datum", "Termin"}));
}

void TestZAVgridRows::clearEmptyRowsOnePassMatchesRowByRow_data() {
    QTest::addColumn<QString>("pattern"); // one letter per data row: x text, _ blank
    QTest::addColumn<int>("cutRows");     // data rows cut off the end before clearing
    for (const char* pattern : {"x_x_", "__x", "x__", "___", "_", "x", "_x_x_x__x", "xx__xx"})
        for (int cut : {0, 1, 2})
            QTest::addRow("%s cut %d", pattern, cut) << QString::fromLatin1(pattern) << cut;
}

// Long lists are cleared in one pass. The outcome, also in the hidden rows beyond the end, and
// the row-move events must be those of deleting the blank rows one by one from the bottom.
void TestZAVgridRows::clearEmptyRowsOnePassMatchesRowByRow() {
    // Each pattern is built twice with identical texts: one grid uses ClearEmptyRows, the other
    // serves as the reference and calls DeleteRow for each blank row.
    QFETCH(QString, pattern);
    QFETCH(int, cutRows);
    ListGrid fast;
    ListGrid oneByOne;
    QList<QPair<int, int>> fastMoves;
    QList<QPair<int, int>> oneByOneMoves;
    // Row moves are noted as from/to pairs in the order they are reported, so the final comparison
    // covers the sequence and not just the set of moves.
    fast.OnRowMoved = [&](StringGrid*, int from, int to) { fastMoves.append({from, to}); };
    for (ListGrid* grid : {&fast, &oneByOne}) {
        SetUpEditorGrid(*grid);
        // One row per letter plus the title row, so letter i lands in grid row i + 1.
        grid->SetRowCount(static_cast<int>(pattern.size()) + 1);
        for (int i = 0; i < pattern.size(); ++i) {
            grid->SetCells(0, i + 1, pattern.at(i) == QLatin1Char('x') ? QStringLiteral("d%1").arg(i) : QString());
            // Column 1 is filled even for blank rows, which makes every row identifiable. The
            // pattern x_ gives d0/t0 and an empty cell/t1, so a row that ends up in the wrong
            // place is noticed.
            grid->SetCells(1, i + 1, QStringLiteral("t%1").arg(i));
        }
        // A cut is skipped when it would leave no data row. Pattern x has 2 rows, and cutting 1
        // would leave 1, so that case runs uncut; x__ has 4 rows, and cutting 2 leaves 2, which is
        // allowed.
        if (cutRows > 0 && grid->RowCount() - cutRows >= 2)
            grid->SetRowCount(grid->RowCount() - cutRows);
    }
    oneByOne.OnRowMoved = [&](StringGrid*, int from, int to) { oneByOneMoves.append({from, to}); };
    fast.ClearEmptyRows();
    // Goes from the bottom up because a delete moves later rows up by one. Counting upwards would
    // skip the row that slides into the freed place. The lower bound keeps the title row out of
    // it.
    for (int r = oneByOne.RowCount() - 1; r >= oneByOne.FixedRows(); --r)
        if (oneByOne.Cells(0, r).trimmed().isEmpty())
            oneByOne.DeleteRow(r);
    QCOMPARE(fast.RowCount(), oneByOne.RowCount());
    // The range runs past the highest row that was written, so texts left behind the visible end
    // are compared as well.
    QCOMPARE(RowsOf(fast, 0, static_cast<int>(pattern.size()) + 3),
             RowsOf(oneByOne, 0, static_cast<int>(pattern.size()) + 3));
    QCOMPARE(fastMoves, oneByOneMoves);
}

namespace {
// Deletes as its base does and notes each call.
class RecordingGrid : public ListGrid {
public:
    // One entry per call, holding the row indices exactly as they were passed.
    QList<std::vector<int>> calls;
    void DeleteRows(const std::vector<int>& rows) override {
        calls.append(rows);
        ListGrid::DeleteRows(rows);
    }
};
} // namespace

// A subclass that changes deleting sees every removal, whichever operation asked for it.
void TestZAVgridRows::deletingGoesThroughOneOverride() {
    RecordingGrid grid;
    SetUpEditorGrid(grid);
    FillRows(grid, {{"A", "a"}, {"", "b"}, {"C", "c"}, {"", "d"}});
    grid.DeleteRow(1);
    grid.ClearEmptyRows();
    // DeleteRow(1) arrives as a list with one index. That leaves blank, C, blank in rows 1 to 3,
    // and ClearEmptyRows hands over both blanks in a single call as 1 and 3, ascending and
    // numbered as they stood before the removal.
    QCOMPARE(grid.calls, QList<std::vector<int>>({{1}, {1, 3}}));
    QCOMPARE(DataRows(grid), Rows({{"C", "c"}}));
}

void TestZAVgridRows::clearAndTitles() {
    ListGrid grid;
    SetUpEditorGrid(grid);
    FillRows(grid, {{"24.12.", "Heiligabend"}, {"01.05.", "Maifeier"}});
    grid.Clear();
    // Clear leaves the header row list with one empty entry per column, which is what makes the
    // indexed writes to entries 0 and 1 below valid.
    QCOMPARE(grid.HeaderRow(), QStringList({"", ""}));
    grid.HeaderRow()[0] = QStringLiteral("Datum");
    grid.HeaderRow()[1] = QStringLiteral("Termin");
    grid.CopyHeadersToCells();
    QCOMPARE(grid.RowTexts(0), QStringList({"Datum", "Termin"}));
    // Clear empties the texts but keeps the row count, so the two data rows are still there,
    // blank.
    QCOMPARE(DataRows(grid), Rows({{"", ""}, {"", ""}}));
}

void TestZAVgridRows::clearNotFixed() {
    ListGrid grid; // 5 x 5, one fixed row and column
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            grid.SetCells(c, r, QStringLiteral("%1%2").arg(c).arg(r));
    grid.ClearNotFixed();
    // A cell survives if it lies in row 0 or column 0. Cell (0, 2) keeps 02 and cell (2, 0) keeps
    // 20, while cell (1, 2) loses 12.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            QCOMPARE(grid.Cells(c, r), (r == 0 || c == 0) ? QStringLiteral("%1%2").arg(c).arg(r) : QString());
}

void TestZAVgridRows::headerListsBroughtToSizeOnPaint_data() {
    // clang-format off
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QStringList>("headerColumn");
    QTest::addColumn<QStringList>("expected");
    // The header column list is kept one entry longer than the row count: 3 rows give 4 entries,
    // and surplus entries are dropped from the end.
    QTest::addRow("seven entries cut to four") << 3 << QStringList{"1", "2", "3", "4", "5", "6", "7"} << QStringList{"1", "2", "3", "4"};
    // Four rows need five entries. The missing ones are filled with a single space, not an empty
    // string, so code testing for untitled rows has to trim.
    QTest::addRow("short list padded with blanks") << 4 << QStringList{"1"} << QStringList{"1", " ", " ", " ", " "};
    QTest::addRow("exact size kept") << 2 << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"};
    // clang-format on
}

void TestZAVgridRows::headerListsBroughtToSizeOnPaint() {
    QFETCH(int, rowCount);
    QFETCH(QStringList, headerColumn);
    QFETCH(QStringList, expected);
    ListGrid grid;
    grid.resize(300, 200);
    grid.SetRowCount(rowCount);
    grid.HeaderColumn() = headerColumn;
    // grab() renders the widget without showing it, and that paint brings the lists to size.
    grid.grab();
    QCOMPARE(grid.HeaderColumn(), expected);
    QCOMPARE(grid.HeaderRow().size(), grid.ColCount());
}

void TestZAVgridRows::headerRowGrowsWithTitleOfItsColumn() {
    ListGrid grid;
    grid.resize(300, 200);
    grid.SetColCount(2);
    grid.SetHeaderRow({"A", "B"});
    // The first paint settles the list at two entries, so the next one has to extend an existing
    // list instead of building it from nothing.
    grid.grab();
    grid.SetColCount(3);
    grid.SetCells(2, 0, QStringLiteral("Neu"));
    grid.grab();
    // The added entry takes the text of cell (2, 0). A and B stay as they were set, although their
    // title cells were never written.
    QCOMPARE(grid.HeaderRow(), QStringList({"A", "B", "Neu"}));
}

void TestZAVgridRows::setEditTextKeepsHeaderListsInStep_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("headerRowEntry");    // -1: unchanged
    QTest::addColumn<int>("headerColumnEntry"); // -1: unchanged
    // Header column entries start at the first row below the title row, so row r is entry r - 1,
    // here 3 - 1 = 2. Header row entries use the column number unchanged.
    QTest::addRow("cell (0, 3) is header column entry 2") << 0 << 3 << -1 << 2;
    QTest::addRow("cell (2, 0) is header row entry 2") << 2 << 0 << 2 << -1;
    // The corner cell would be entry -1 of the header column, so only the header row list takes
    // it, as entry 0.
    QTest::addRow("cell (0, 0) belongs to the header row") << 0 << 0 << 0 << -1;
    QTest::addRow("cell (2, 3) belongs to neither") << 2 << 3 << -1 << -1;
}

void TestZAVgridRows::setEditTextKeepsHeaderListsInStep() {
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(int, headerRowEntry);
    QFETCH(int, headerColumnEntry);
    ListGrid grid;
    grid.resize(300, 200);
    grid.grab(); // brings the lists to their working sizes
    // Copies taken before the edit, so that every entry other than the expected one can be checked
    // as unchanged.
    const QStringList headerRow = grid.HeaderRow();
    const QStringList headerColumn = grid.HeaderColumn();
    grid.SetEditText(col, row, QStringLiteral("neu"));
    QCOMPARE(grid.Cells(col, row), QStringLiteral("neu"));
    for (int i = 0; i < headerRow.size(); ++i)
        QCOMPARE(grid.HeaderRow().at(i), i == headerRowEntry ? QStringLiteral("neu") : headerRow.at(i));
    for (int i = 0; i < headerColumn.size(); ++i)
        QCOMPARE(grid.HeaderColumn().at(i), i == headerColumnEntry ? QStringLiteral("neu") : headerColumn.at(i));
}

// Between a size change and the next paint a header list can be shorter than the cell it
// stands for: the edit must still land in the list.
void TestZAVgridRows::setEditTextBeyondShortHeaderList() {
    ListGrid grid;
    grid.SetRowCount(8);
    grid.SetEditText(0, 7, QStringLiteral("sieben"));
    // No paint has happened, so the list was still empty. The edit grows it to the full working
    // size of 8 + 1 = 9, not merely to the 7 entries that index 6 needs.
    QCOMPARE(grid.HeaderColumn().size(), 9);
    QCOMPARE(grid.HeaderColumn().at(6), QStringLiteral("sieben"));
    grid.SetColCount(7);
    grid.SetEditText(6, 0, QStringLiteral("Titel"));
    QCOMPARE(grid.HeaderRow().at(6), QStringLiteral("Titel"));
}

void TestZAVgridRows::synchroTitles() {
    ListGrid grid;
    grid.SetRowCount(3);
    grid.SetColCount(3);
    grid.HeaderColumn() = {" ", "keep", "\t"};
    grid.HeaderRow() = {"", "Titel", " "};
    grid.SetCells(0, 1, QStringLiteral("r1"));
    grid.SetCells(0, 2, QStringLiteral("r2"));
    grid.SetCells(1, 0, QStringLiteral("c1"));
    grid.SetCells(2, 0, QStringLiteral("c2"));
    grid.CopyCellsToBlankHeaders();
    // Entry 0 is blank and takes r1 from row 1; entry 1 has a title and ignores r2. Entry 2 would
    // stand for row 3, which a grid with rows 0 to 2 does not have, so its tab stays.
    QCOMPARE(grid.HeaderColumn(), QStringList({"r1", "keep", "\t"}));
    // Blank entry 2 takes c2. Entry 0 is blank as well, but its cell (0, 0) is empty, so it stays
    // empty, and Titel is not replaced by c1.
    QCOMPARE(grid.HeaderRow(), QStringList({"", "Titel", "c2"}));
}

void TestZAVgridRows::editingHeaderColumnCellThroughEditor() {
    ListGrid grid;
    SetUpEditorGrid(grid);
    grid.SetRowCount(5);
    grid.resize(300, 200);
    grid.show();
    grid.activateWindow();
    // Key events and focus changes depend on the window being active, so the test stops here if
    // that fails.
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    grid.grab(); // the lists at their working sizes
    grid.FocusCell(0, 3);
    grid.setFocus();
    // The keys go to the grid, not the editor. The first one has to open the editor without being
    // lost, hence the check for the complete text below.
    QTest::keyClicks(&grid, QStringLiteral("03.03."));
    InplaceEdit* editor = grid.InplaceEditor();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->text(), QStringLiteral("03.03."));
    // Tab stores the text in the cell, updates header column entry 3 - 1 = 2 and moves on to
    // column 1.
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(grid.Cells(0, 3), QStringLiteral("03.03."));
    QCOMPARE(grid.HeaderColumn().at(2), QStringLiteral("03.03."));
    QCOMPARE(grid.Col(), 1);
}

void TestZAVgridRows::keyboardRowCommands_data() {
    // clang-format off
    QTest::addColumn<int>("functions");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("answer"); // queued message box answer, 0: none expected
    QTest::addColumn<int>("expectedRowCount");
    QTest::addColumn<int>("expectedRow");
    QTest::addColumn<QStringList>("expectedColumn0"); // data rows
    const int none = 0, ctrl = Qt::ControlModifier, shiftCtrl = Qt::ControlModifier | Qt::ShiftModifier;
    const QStringList abc{"A", "B", "C"};
    // Four rows including the titles, current row 3: Down appends a blank row, giving 5, and moves
    // onto it as row 4.
    QTest::addRow("AutoAdd: Down on the last row adds one") << int(AutoAdd) << int(Qt::Key_Down) << none << 3 << 0 << 5 << 4 << QStringList{"A", "B", "C", ""};
    QTest::addRow("AutoAdd: Down elsewhere only moves") << int(AutoAdd) << int(Qt::Key_Down) << none << 1 << 0 << 4 << 2 << abc;
    QTest::addRow("no AutoAdd: Down on the last row stays") << 0 << int(Qt::Key_Down) << none << 3 << 0 << 4 << 3 << abc;
    // The blank row takes the place of B at index 2 and the current row number stays 2, so the
    // cursor stands on the new row.
    QTest::addRow("AutoInsert: Insert inserts at the current row") << int(AutoInsert) << int(Qt::Key_Insert) << none << 2 << 0 << 5 << 2 << QStringList{"A", "", "B", "C"};
    QTest::addRow("no AutoInsert: Insert does nothing") << 0 << int(Qt::Key_Insert) << none << 2 << 0 << 4 << 2 << abc;
    QTest::addRow("AutoDelete: Delete without Ctrl does nothing") << int(AutoDelete) << int(Qt::Key_Delete) << none << 2 << 0 << 4 << 2 << abc;
    // Deleting row 2 leaves 3 rows; the current row stays 2 and now holds C.
    QTest::addRow("AutoDelete: Ctrl+Delete answered OK deletes") << int(AutoDelete) << int(Qt::Key_Delete) << ctrl << 2 << int(QMessageBox::Ok) << 3 << 2 << QStringList{"A", "C"};
    QTest::addRow("AutoDelete: Ctrl+Delete answered Cancel keeps") << int(AutoDelete) << int(Qt::Key_Delete) << ctrl << 2 << int(QMessageBox::Cancel) << 4 << 2 << abc;
    QTest::addRow("AutoDelete: Ctrl+Shift+Delete asks too") << int(AutoDelete) << int(Qt::Key_Delete) << shiftCtrl << 1 << int(QMessageBox::Ok) << 3 << 1 << QStringList{"B", "C"};
    QTest::addRow("no AutoDelete: Ctrl+Delete does nothing") << 0 << int(Qt::Key_Delete) << ctrl << 2 << 0 << 4 << 2 << abc;
    // clang-format on
}

void TestZAVgridRows::keyboardRowCommands() {
    QFETCH(int, functions);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, startRow);
    QFETCH(int, answer);
    QFETCH(int, expectedRowCount);
    QFETCH(int, expectedRow);
    QFETCH(QStringList, expectedColumn0);
    ListGrid grid;
    SetUpEditorGrid(grid);
    grid.resize(300, 300);
    grid.SetFunctions(ListGridFunctions::fromInt(functions));
    FillRows(grid, {{"A", "a"}, {"B", "b"}, {"C", "c"}});
    grid.SetRow(startRow);
    // The answer has to be queued before the key press, because the question is asked while the
    // key is being handled.
    if (answer != 0)
        MessageBox::setNextAnswer(static_cast<QMessageBox::StandardButton>(answer));
    QTest::keyClick(&grid, static_cast<Qt::Key>(key), Qt::KeyboardModifiers::fromInt(modifiers));
    QCOMPARE(grid.RowCount(), expectedRowCount);
    QCOMPARE(grid.Row(), expectedRow);
    QStringList column0;
    // Starts at 1 to leave out the title row.
    for (int r = 1; r < grid.RowCount(); ++r)
        column0.append(grid.Cells(0, r));
    QCOMPARE(column0, expectedColumn0);
    QCOMPARE(MessageBox::shownBoxes().size(), answer != 0 ? 1 : 0);
    if (answer != 0) {
        QCOMPARE(MessageBox::shownBoxes().at(0).text, QStringLiteral("Wollen Sie diese Zeile wirklich löschen?"));
        QCOMPARE(MessageBox::shownBoxes().at(0).buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(MessageBox::shownBoxes().at(0).icon, QMessageBox::Question);
    }
}

void TestZAVgridRows::readOnlyEditorShowsEditorWithoutEditing() {
    ListGrid grid;
    // Editing is switched off first, so that an editor appearing later can only come from the
    // read-only editor setting.
    grid.SetOptions(grid.Options() & ~GridOptions(goEditing));
    grid.SetCells(1, 1, QStringLiteral("Text"));
    grid.SetReadOnlyEditor(true);
    QVERIFY(grid.Options() & goAlwaysShowEditor);
    QVERIFY(!(grid.Options() & goEditing));
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QVERIFY(grid.InplaceEditor());
    QVERIFY(grid.InplaceEditor()->isVisible());
    QCOMPARE(grid.InplaceEditor()->text(), QStringLiteral("Text"));
    QVERIFY(!(grid.Options() & goEditing)); // put back after the question
    grid.SetReadOnlyEditor(false);
    QVERIFY(grid.Options() & goAlwaysShowEditor); // clearing leaves the options alone
}

void TestZAVgridRows::inplaceEvents() {
    ListGrid grid;
    grid.SetCol(2);
    grid.SetRow(3);
    QList<int> seen;
    // The style is passed by reference: the handler sees the caller's value, isPlain here, and its
    // change reaches the caller.
    grid.GetInplaceStyle = [&](ListGrid* sender, int col, int row, InplaceStyle& style) {
        QCOMPARE(sender, &grid);
        seen << col << row << style;
        style = isButton;
    };
    InplaceStyle style = isPlain;
    grid.QueryInplaceStyle(style);
    QCOMPARE(style, isButton);
    grid.GetPickList = [&](ListGrid*, int col, int row, std::optional<QStringList>& list, int& rows) {
        seen << col << row << rows;
        list = QStringList{"x"};
        rows = 7;
    };
    std::optional<QStringList> list;
    // A deliberately odd start value. The handler notes 0 rather than 99, which shows that
    // QueryPickList resets the count before calling it.
    int rows = 99;
    grid.QueryPickList(list, rows);
    QCOMPARE(list, std::optional<QStringList>(QStringList{"x"}));
    QCOMPARE(rows, 7);
    grid.OnEditButtonClick = [&](ListGrid*, int col, int row) { seen << col << row; };
    grid.ClickEditButton();
    // Three events in order: style query (2, 3, isPlain), pick list query (2, 3, 0), button click
    // (2, 3). Each reports the current column and row.
    QCOMPARE(seen, QList<int>({2, 3, isPlain, 2, 3, 0, 2, 3}));
    // Unassigned events are simply not called.
    grid.GetInplaceStyle = nullptr;
    grid.GetPickList = nullptr;
    style = isPickList;
    grid.QueryInplaceStyle(style);
    QCOMPARE(style, isPickList);
    list.reset();
    grid.QueryPickList(list, rows);
    // The 7 from the earlier query is gone: the count is reset even when no handler is assigned,
    // while a style keeps the value it came with.
    QCOMPARE(rows, 0);
    QVERIFY(!list.has_value());
}

void TestZAVgridRows::badIndicesRaiseInsteadOfCrashing_data() {
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("index");
    // The numbers 0 to 5 are the case labels of the switch in the test; a new case needs a higher
    // bound here.
    for (int op = 0; op < 6; ++op) {
        QTest::addRow("op %d at -1", op) << op << -1;
        QTest::addRow("op %d far out", op) << op << 2'000'000'000;
    }
}

void TestZAVgridRows::badIndicesRaiseInsteadOfCrashing() {
    QFETCH(int, operation);
    QFETCH(int, index);
    ListGrid grid;
    SetUpEditorGrid(grid);
    FillRows(grid, {{"A", "a"}});
    const Rows before = DataRows(grid);
    bool raised = false;
    try {
        switch (operation) {
        case 0:
            grid.InsertRow(index);
            break;
        case 1:
            grid.DeleteRow(index);
            break;
        case 2:
            grid.SetCells(index, 1, "x");
            break;
        case 3:
            grid.SetRowHeights(index, 5);
            break;
        case 4:
            grid.SetCol(index);
            break;
        case 5:
            grid.SetEditText(index, index, "x");
            break;
        }
    } catch (const Exception&) {
        raised = true;
    }
    QVERIFY(raised);
    // Reading is lenient where writing is strict: a cell outside the grid gives an empty string
    // and does not raise.
    QCOMPARE(grid.Cells(index, index), QString());
    QCOMPARE(grid.Cells(0, 1), before.at(0).at(0));
}

void TestZAVgridRows::negativeAndHugeCounts() {
    ListGrid grid;
    grid.SetRowCount(-5);
    // Counts below 1 are raised to 1 instead of being refused. The fixed row count drops to 0
    // along with it, since a single row cannot be fixed and still leave a data row.
    QCOMPARE(grid.RowCount(), 1);
    QCOMPARE(grid.FixedRows(), 0);
    grid.SetColCount(0);
    QCOMPARE(grid.ColCount(), 1);
    QVERIFY_THROWS_EXCEPTION(Exception, grid.SetRowCount(2'000'000'000));
    QCOMPARE(grid.RowCount(), 1);
    QVERIFY_THROWS_EXCEPTION(Exception, grid.SetColCount(1'000'000));
    // The maximum row count is accepted while there is just one column. Adding columns is then
    // refused because the number of cells, rows times columns, has its own limit.
    grid.SetRowCount(StringGrid::MaxRowCount);
    QVERIFY_THROWS_EXCEPTION(Exception, grid.SetColCount(100)); // every pass over the grid stays bounded
    QCOMPARE(grid.ColCount(), 1);
    // Back to a small grid, so that the next refusal comes from asking for 5 fixed rows out of 1.
    grid.SetRowCount(1);
    QVERIFY_THROWS_EXCEPTION(Exception, grid.SetFixedRows(5));
    grid.SetDefaultRowHeight(2'000'000'000); // clamped, never an overflow while painting
    grid.SetRowCount(100);
    grid.resize(200, 200);
    grid.grab();
    QVERIFY(grid.DefaultRowHeight() < 100'000);
}

namespace {
// Everything a refused call could have touched: counts, texts (also of the cut rows behind the
// end), both header lists, the current cell and the editor with its text not yet stored.
QStringList StateOf(ListGrid& grid) {
    // Expects the inplace editor to exist already, so the caller must have opened it by typing.
    QStringList state{QString::number(grid.RowCount()),      QString::number(grid.ColCount()),
                      QString::number(grid.Col()),           QString::number(grid.Row()),
                      QString::number(grid.EditorVisible()), grid.InplaceEditor()->text()};
    // Reads two rows past the end to include hidden texts, but at most 8 in total, because the
    // grid at the size limit has 2000 very wide rows. With RowCount 4 it covers rows 0 to 5, and
    // the cut row is row 4.
    const int shown = std::min(grid.RowCount() + 2, 8);
    for (int r = 0; r < shown; ++r)
        state << grid.RowTexts(r).join(QLatin1Char('|'));
    state << grid.HeaderColumn().join(QLatin1Char('|')) << grid.HeaderRow().join(QLatin1Char('|'));
    return state;
}
} // namespace

void TestZAVgridRows::refusedCallChangesNothing_data() {
    // clang-format off
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("message");
    const QString outOfRange = QStringLiteral("Grid index out of range");
    const QString tooLarge = QStringLiteral("Grid too large for operation");
    const Setup three = Setup::ThreeRowsAndACutOne; // RowCount 4
    const int big = 2'000'000'000;
    QTest::addRow("DeleteRow(-1)") << three << Call::DeleteRow << 0 << -1 << outOfRange;
    // Row 4 does hold the hidden text, but it lies behind the end and cannot be deleted.
    QTest::addRow("DeleteRow(RowCount)") << three << Call::DeleteRow << 0 << 4 << outOfRange;
    QTest::addRow("DeleteRow(RowCount + 2)") << three << Call::DeleteRow << 0 << 6 << outOfRange;
    QTest::addRow("DeleteRow(2e9)") << three << Call::DeleteRow << 0 << big << outOfRange;
    // RowCount is 2 here. Blanking the only data row is a separate case in DeleteRow, and it too
    // has to reject a bad index before wiping anything.
    QTest::addRow("DeleteRow(RowCount + 2) of the only row") << Setup::OneRow << Call::DeleteRow << 0 << 4 << outOfRange;
    QTest::addRow("DeleteRow(-1) of the only row") << Setup::OneRow << Call::DeleteRow << 0 << -1 << outOfRange;
    QTest::addRow("InsertRow(-1)") << three << Call::InsertRow << 0 << -1 << outOfRange;
    // Inserting at RowCount itself is allowed and appends, as insertRow shows, so the first
    // refused index is RowCount + 1 = 5.
    QTest::addRow("InsertRow(RowCount + 1)") << three << Call::InsertRow << 0 << 5 << outOfRange;
    QTest::addRow("InsertRow(-2e9)") << three << Call::InsertRow << 0 << -big << outOfRange;
    QTest::addRow("InsertRow(1) at the size limit") << Setup::AtTheSizeLimit << Call::InsertRow << 0 << 1 << tooLarge;
    // 2000 equals RowCount and is a valid place to insert, so the refusal has to name the size and
    // not the index.
    QTest::addRow("InsertRow(RowCount) at the size limit") << Setup::AtTheSizeLimit << Call::InsertRow << 0 << 2000 << tooLarge;
    QTest::addRow("SetEditText(0, 3000000)") << three << Call::SetEditText << 0 << 3'000'000 << outOfRange;
    QTest::addRow("SetEditText(0, 2e9)") << three << Call::SetEditText << 0 << big << outOfRange;
    QTest::addRow("SetEditText(0, -1)") << three << Call::SetEditText << 0 << -1 << outOfRange;
    QTest::addRow("SetEditText(10000, 0)") << three << Call::SetEditText << 10'000 << 0 << outOfRange;
    QTest::addRow("SetEditText(2e9, 0)") << three << Call::SetEditText << big << 0 << outOfRange;
    QTest::addRow("SetEditText(-1, 0)") << three << Call::SetEditText << -1 << 0 << outOfRange;
    QTest::addRow("SetCells(0, MaxRowCount)") << three << Call::SetCells << 0 << StringGrid::MaxRowCount << outOfRange;
    QTest::addRow("SetCells(-1, 1)") << three << Call::SetCells << -1 << 1 << outOfRange;
    // clang-format on
}

// A refused call raises before it changes anything: no row added or dropped from view, no
// header list grown, the editor's typed text neither stored nor lost.
void TestZAVgridRows::refusedCallChangesNothing() {
    QFETCH(Setup, setup);
    QFETCH(Call, call);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, message);
    ListGrid grid;
    SetUpEditorGrid(grid);
    switch (setup) {
    case Setup::ThreeRowsAndACutOne:
        FillRows(grid, {{"A", "a"}, {"B", "b"}, {"C", "c"}, {"cut", "off"}});
        // Five rows were filled including the titles; shrinking to 4 hides the last one while its
        // texts stay stored.
        grid.SetRowCount(4);
        break;
    case Setup::OneRow:
        FillRows(grid, {{"A", "a"}});
        break;
    case Setup::AtTheSizeLimit:
        grid.SetColCount(StringGrid::MaxColCount);
        FillRows(grid, {{"A", "a"}});
        // The largest row count that fits at full width. One more row would exceed the cell limit.
        grid.SetRowCount(static_cast<int>(StringGrid::MaxCellCount / StringGrid::MaxColCount));
        break;
    }
    grid.resize(300, 200);
    grid.show();
    grid.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    grid.FocusCell(1, 1);
    grid.setFocus();
    QTest::keyClicks(&grid, QStringLiteral("typed"));
    QVERIFY(grid.EditorVisible());
    grid.grab(); // the header lists at their working sizes
    // Taken only after the paint, as a later one could resize the header lists and look like a
    // change made by the refused call.
    const QStringList before = StateOf(grid);

    // Stays empty if nothing is raised, so a call that is wrongly accepted fails the message
    // comparison.
    QString raised;
    try {
        switch (call) {
        case Call::InsertRow:
            grid.InsertRow(row);
            break;
        case Call::DeleteRow:
            grid.DeleteRow(row);
            break;
        case Call::SetEditText:
            grid.SetEditText(col, row, QStringLiteral("x"));
            break;
        case Call::SetCells:
            grid.SetCells(col, row, QStringLiteral("x"));
            break;
        }
    } catch (const Exception& e) {
        raised = QString::fromStdString(e.what());
    }
    QCOMPARE(raised, message);
    // Covers the typed but unstored text as well: the editor must still be open with its text, and
    // cell (1, 1) must still hold the old one.
    QCOMPARE(StateOf(grid), before);
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestZAVgridRows)
#include "tst_ListGridRows.moc"
