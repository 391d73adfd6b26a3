// The general string grid underneath: cells, sizes, the current cell, scrolling, the mouse and
// the in-place editor's life cycle.
#include "GridTestUtil.h"

#include "core/errors/Exceptions.h"
#include "gui/grid/InplaceEdit.h"

#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

// Qt Test calls each test slot, once per row where a function of the same name with _data supplies
// rows. The tests of cells, sizes, keys and mouse use a bare StringGrid; those of the editor use
// Window, which puts a KeyGrid next to a line edit so that the focus has somewhere to go. There
// the order matters: options and texts first, then Show(), then key events, because focus checks
// need an active window. An edit lives in the editor until it is committed, so the editor's text
// and the cell's text are compared separately. Cells are addressed column first, then row.
Q_DECLARE_METATYPE(Rows)

namespace {

// A grid that notes the keys reaching its KeyDown and whose CanEditModify a test can choose.
class KeyGrid : public StringGrid {
public:
    // What CanEditModify answers. editorKeys sets it to false only once the editor is open, so
    // that the refusal meets just the key under test.
    bool modify = true;
    QList<int> keysSeen;
    bool CanEditModify() override { return modify; }
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override {
        // Noted before the base class runs, because StringGrid::KeyDown takes the key by reference
        // and sets it to 0 once it has used it.
        keysSeen.append(key);
        StringGrid::KeyDown(key, shift);
    }
};

// A window holding a grid and a line edit to move the focus to.
struct Window {
    QWidget widget;
    // Raw pointers without a delete: the layout makes both widgets children of widget, which
    // destroys them with itself.
    KeyGrid* grid = new KeyGrid;
    QLineEdit* other = new QLineEdit;

    explicit Window(GridOptions extra = {}) {
        auto* layout = new QVBoxLayout(&widget);
        layout->addWidget(grid);
        // Added after the grid, so a Tab that leaves the grid lands here. As there is no third
        // widget to focus, Shift+Tab out of the grid wraps round to it as well.
        layout->addWidget(other);
        grid->setObjectName(QStringLiteral("Grid1"));
        other->setObjectName(QStringLiteral("Other"));
        // The extra options come on top of the grid's defaults and goEditing; replacing the
        // defaults would test a differently behaving grid.
        grid->SetOptions(grid->Options() | goEditing | extra);
        widget.resize(400, 300);
    }

    // False if the window does not become active before Qt's timeout. Callers wrap it in QVERIFY,
    // since hasFocus() stays false in an inactive window and later checks would fail for the wrong
    // reason.
    bool Show() {
        widget.show();
        widget.activateWindow();
        grid->setFocus();
        return QTest::qWaitForWindowActive(&widget);
    }
};

} // namespace

// Every test builds its own grid, so none relies on what another left behind. The clipboard is
// shared by all, which is why editorKeys fills it anew for each row.
class TestStringGrid : public QObject {
    Q_OBJECT

private slots:
    void defaultsAndObjectNames();
    void cutRowsAndColumnsKeepTheirTexts();
    void rowMovedAndColumnMoved_data();
    void rowMovedAndColumnMoved();
    void heights();
    void navigationKeys_data();
    void navigationKeys();
    void mouseSelectsCell();
    void dragging_data();
    void dragging();
    void cellRectAndMouseToCellAgree();

    void typingStartsEditingAndTabCommits();
    void refusedKeyDoesNotBounceBetweenGridAndEditor();
    void escapeReverts();
    void enterTogglesEditor();
    void focusOutCommits();
    void focusMovingWithinEditorIsNoFocusOut();
    void modalWindowFinishesTheEdit();
    void commitIsNeverReentrant();
    void cellChangedFromOutsideRefillsEditor();
    void alwaysShownEditorFollowsCurrentCell();
    void tabLeavesGridWithoutGoTabs();
    void editorKeys_data();
    void editorKeys();
    void tabLeavesTheGridAtItsEnds_data();
    void tabLeavesTheGridAtItsEnds();
    void enteredCellShowsTheBeginningOfItsText();
};

void TestStringGrid::defaultsAndObjectNames() {
    StringGrid grid;
    QCOMPARE(grid.RowCount(), 5);
    QCOMPARE(grid.ColCount(), 5);
    QCOMPARE(grid.FixedRows(), 1);
    QCOMPARE(grid.FixedCols(), 1);
    QCOMPARE(grid.DefaultRowHeight(), 24);
    QCOMPARE(grid.DefaultColWidth(), 64);
    // The current cell starts at the first one that is not fixed: column 1, row 1, after one fixed
    // column and one fixed row.
    QCOMPARE(grid.Col(), 1);
    QCOMPARE(grid.Row(), 1);
    QCOMPARE(grid.Cells(3, 3), QString());
    // Reading outside the grid gives an empty text and does not throw, unlike setting a size with
    // a bad index, see heights().
    QCOMPARE(grid.Cells(-1, 70000), QString());
    QCOMPARE(grid.viewport()->objectName(), QStringLiteral("GridViewport"));
    ListGrid zav;
    QCOMPARE(zav.objectName(), QStringLiteral("ZAVStringGrid"));
}

// Lowering the counts only hides cells: the text at 4,4 survives while the grid is 2 by 2 and is
// back once it is 5 by 5 again. ClearRow is what really removes it.
void TestStringGrid::cutRowsAndColumnsKeepTheirTexts() {
    StringGrid grid;
    grid.SetCells(4, 4, QStringLiteral("Ecke"));
    grid.SetRowCount(2);
    grid.SetColCount(2);
    // RowTexts follows the current column count, not the texts still kept beyond it.
    QCOMPARE(grid.RowTexts(1).size(), 2);
    grid.SetRowCount(5);
    grid.SetColCount(5);
    QCOMPARE(grid.Cells(4, 4), QStringLiteral("Ecke"));
    grid.ClearRow(4);
    QCOMPARE(grid.Cells(4, 4), QString());
}

// The moves in all their cases are the cell storage's own tests: here the grid passes them on,
// beyond its counts too, and fires its events.
void TestStringGrid::rowMovedAndColumnMoved_data() {
    QTest::addColumn<bool>("columns");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("expected");
    // The row is taken out and put in again at its target: 0 1 2 3 4 without 1 is 0 2 3 4, and 1
    // back at index 3 gives 0 2 3 1 4.
    QTest::addRow("row down") << false << 1 << 3 << QStringList{"0", "2", "3", "1", "4"};
    // Row 2 goes to index 6, past the five visible rows. Rows 3 and 4 move up, and the empty row 5
    // moves into index 4, hence the empty text at the end.
    QTest::addRow("row beyond the end") << false << 2 << 6 << QStringList{"0", "1", "3", "4", ""};
    QTest::addRow("column left") << true << 4 << 2 << QStringList{"0", "1", "4", "2", "3"};
}

void TestStringGrid::rowMovedAndColumnMoved() {
    QFETCH(bool, columns);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, expected);
    StringGrid grid;
    // Index i gets the text i, along row 0 for columns and down column 0 for rows, so the texts
    // read back spell out the new order.
    for (int i = 0; i < 5; ++i)
        grid.SetCells(columns ? i : 0, columns ? 0 : i, QString::number(i));
    // Both handlers write to one list, with 1 in front for a column and 0 for a row. Comparing the
    // whole list therefore also proves that exactly one event fired, and the right one.
    QList<int> event;
    grid.OnRowMoved = [&](StringGrid*, int f, int t) { event << 0 << f << t; };
    grid.OnColumnMoved = [&](StringGrid*, int f, int t) { event << 1 << f << t; };
    if (columns)
        grid.ColumnMoved(from, to);
    else
        grid.RowMoved(from, to);
    QStringList texts;
    for (int i = 0; i < 5; ++i)
        texts << grid.Cells(columns ? i : 0, columns ? 0 : i);
    QCOMPARE(texts, expected);
    QCOMPARE(event, QList<int>({columns ? 1 : 0, from, to}));
}

void TestStringGrid::heights() {
    StringGrid grid;
    grid.SetRowHeights(2, 40);
    grid.SetColWidths(3, 10);
    QCOMPARE(grid.RowHeights(2), 40);
    QCOMPARE(grid.RowHeights(1), 24);
    QCOMPARE(grid.ColWidths(3), 10);
    grid.RowMoved(2, 1); // texts move, heights stay with their index
    QCOMPARE(grid.RowHeights(2), 40);
    grid.MoveRow(2, 1); // a user's move takes the height along
    // Heights 24 and 40 of rows 1 and 2 have changed places, where RowMoved above left them alone.
    QCOMPARE(grid.RowHeights(1), 40);
    QCOMPARE(grid.RowHeights(2), 24);
    // A new default overwrites heights set singly: row 1 drops from 40 to 18.
    grid.SetDefaultRowHeight(18);
    QCOMPARE(grid.RowHeights(1), 18);
    // A negative height is taken as 0 and is no error; only a bad index throws. With five rows and
    // columns the valid indexes are 0 to 4, so 5 and -1 are the nearest wrong ones.
    grid.SetRowHeights(1, -5);
    QCOMPARE(grid.RowHeights(1), 0);
    QVERIFY_THROWS_EXCEPTION(Exception, grid.SetRowHeights(5, 10));
    QVERIFY_THROWS_EXCEPTION(Exception, grid.SetColWidths(-1, 10));
}

void TestStringGrid::navigationKeys_data() {
    QTest::addColumn<int>("startCol");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("tabs");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    const int none = 0, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    QTest::addRow("Down") << 2 << 2 << int(Qt::Key_Down) << none << false << 2 << 3;
    QTest::addRow("Down on the last row") << 2 << 99 << int(Qt::Key_Down) << none << false << 2 << 99;
    QTest::addRow("Up stops below the fixed row") << 2 << 1 << int(Qt::Key_Up) << none << false << 2 << 1;
    QTest::addRow("Left stops at the fixed column") << 1 << 5 << int(Qt::Key_Left) << none << false << 1 << 5;
    QTest::addRow("Right") << 1 << 5 << int(Qt::Key_Right) << none << false << 2 << 5;
    QTest::addRow("Home") << 4 << 5 << int(Qt::Key_Home) << none << false << 1 << 5;
    QTest::addRow("End") << 2 << 5 << int(Qt::Key_End) << none << false << 4 << 5;
    QTest::addRow("Ctrl+Home") << 4 << 50 << int(Qt::Key_Home) << ctrl << false << 1 << 1;
    QTest::addRow("Ctrl+End") << 2 << 5 << int(Qt::Key_End) << ctrl << false << 4 << 99;
    // The -1 stands for "one page below the start row". The page size depends on the grid's
    // height, so navigationKeys works out the row when it runs.
    QTest::addRow("Page Down") << 2 << 1 << int(Qt::Key_PageDown) << none << false << 2 << -1;
    QTest::addRow("Page Up at the top") << 2 << 3 << int(Qt::Key_PageUp) << none << false << 2 << 1;
    QTest::addRow("Tab with goTabs") << 2 << 5 << int(Qt::Key_Tab) << none << true << 3 << 5;
    QTest::addRow("Tab wraps to the next row") << 4 << 5 << int(Qt::Key_Tab) << none << true << 1 << 6;
    // KeyDown on its own wraps from the last cell to the first. Leaving the grid there is decided
    // before KeyDown, when a real key event arrives, and is tested in tabLeavesTheGridAtItsEnds.
    QTest::addRow("Tab wraps at the end") << 4 << 99 << int(Qt::Key_Tab) << none << true << 1 << 1;
    // Qt reports Shift+Tab as Key_Backtab, not as Key_Tab with a modifier. From the first free
    // column it goes to the last column of the row above.
    QTest::addRow("Shift+Tab wraps back") << 1 << 5 << int(Qt::Key_Backtab) << shift << true << 4 << 4;
}

void TestStringGrid::navigationKeys() {
    QFETCH(int, startCol);
    QFETCH(int, startRow);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, tabs);
    QFETCH(int, col);
    QFETCH(int, row);
    StringGrid grid;
    grid.resize(300, 200);
    grid.SetRowCount(100);
    if (tabs)
        grid.SetOptions(grid.Options() | goTabs);
    grid.FocusCell(startCol, startRow);
    // Measured before the key is handled, as the page that Page Down will use.
    const int page = grid.VisibleRowCount();
    int k = key;
    grid.KeyDown(k, Qt::KeyboardModifiers::fromInt(modifiers));
    // 0 marks the key as used. That holds even where the cell cannot move, as for Down on the last
    // row; otherwise the key would count as unhandled.
    QCOMPARE(k, 0);
    QCOMPARE(grid.Col(), col);
    // For Page Down from row 1 this expects 1 plus the number of visible rows.
    QCOMPARE(grid.Row(), row < 0 ? startRow + page : row);
    QVERIFY(!grid.CellRect(grid.Col(), grid.Row()).isEmpty()); // scrolled into view
}

void TestStringGrid::mouseSelectsCell() {
    StringGrid grid;
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // CellRect gives viewport coordinates, so the mouse events go to the viewport and not to the
    // grid.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(3, 2).center());
    QCOMPARE(grid.Col(), 3);
    QCOMPARE(grid.Row(), 2);
    // A click on a fixed cell must leave the current cell where it was.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(0, 4).center()); // fixed
    QCOMPARE(grid.Col(), 3);
    QCOMPARE(grid.Row(), 2);
}

void TestStringGrid::dragging_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("allowed");
    // Each option also gets a row without it, which proves that the same drag does nothing unless
    // the option is set. The value travels as an int and is cast back to GridOption in dragging().
    for (int option : {int(goColSizing), int(goRowSizing), int(goColMoving), int(goRowMoving)}) {
        QTest::addRow("option %x allowed", option) << option << true;
        QTest::addRow("option %x not set", option) << option << false;
    }
}

// Sizing drags a line in the fixed area by 30 pixels; moving drags the fixed cell of row or
// column 1 onto row or column 3.
void TestStringGrid::dragging() {
    QFETCH(int, option);
    QFETCH(bool, allowed);
    StringGrid grid;
    grid.resize(400, 300);
    if (allowed)
        grid.SetOptions(grid.Options() | GridOption(option));
    // The two marked lines meet in cell 4,4, which ends up as "c4"; the checks below look only at
    // indexes 1 and 3.
    for (int i = 0; i < 5; ++i) {
        grid.SetCells(4, i, QStringLiteral("r%1").arg(i)); // rows marked in column 4
        grid.SetCells(i, 4, QStringLiteral("c%1").arg(i)); // columns marked in row 4
    }
    QList<int> moved;
    grid.OnRowMoved = [&](StringGrid*, int from, int to) { moved << 0 << from << to; };
    grid.OnColumnMoved = [&](StringGrid*, int from, int to) { moved << 1 << from << to; };
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QPoint from;
    QPoint to;
    switch (option) {
    case goColSizing:
        // right() is the last pixel inside the cell, so one more is the grid line, the place where
        // sizing takes hold. The row case does the same with bottom().
        from = QPoint(grid.CellRect(1, 0).right() + 1, grid.CellRect(1, 0).center().y());
        to = from + QPoint(30, 0);
        break;
    case goRowSizing:
        from = QPoint(grid.CellRect(0, 1).center().x(), grid.CellRect(0, 1).bottom() + 1);
        to = from + QPoint(0, 30);
        break;
    case goColMoving:
        from = grid.CellRect(1, 0).center();
        to = grid.CellRect(3, 0).center();
        break;
    // Only goRowMoving is left for this branch.
    default:
        from = grid.CellRect(0, 1).center();
        to = grid.CellRect(0, 3).center();
        break;
    }
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(grid.viewport(), to);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, to);
    // Dragging the line by 30 pixels makes column 1 94 wide, and likewise row 1 54 high. The
    // neighbours at index 2 must keep their size, so the drag does not just shift space between
    // them.
    QCOMPARE(grid.ColWidths(1), allowed && option == goColSizing ? 64 + 30 : 64);
    QCOMPARE(grid.RowHeights(1), allowed && option == goRowSizing ? 24 + 30 : 24);
    QCOMPARE(grid.ColWidths(2), 64);
    QCOMPARE(grid.RowHeights(2), 24);
    const bool rows = option == goRowMoving;
    const bool moves = allowed && (option == goColMoving || rows);
    QCOMPARE(moved, moves ? QList<int>({rows ? 0 : 1, 1, 3}) : QList<int>());
    if (moves) {
        // Moving 1 to 3 turns the order 0 1 2 3 4 into 0 2 3 1 4: index 3 now holds the old 1 and
        // index 1 the old 2.
        QCOMPARE(rows ? grid.Cells(4, 3) : grid.Cells(3, 4), rows ? QStringLiteral("r1") : QStringLiteral("c1"));
        QCOMPARE(rows ? grid.Cells(4, 1) : grid.Cells(1, 4), rows ? QStringLiteral("r2") : QStringLiteral("c2"));
    }
}

void TestStringGrid::cellRectAndMouseToCellAgree() {
    StringGrid grid;
    grid.resize(400, 300);
    grid.SetRowCount(50);
    grid.SetRowHeights(3, 50);
    // Row 1 scrolls out of view while the fixed row 0 stays, so row 2 lies directly below row 0.
    // The taller row 3 shifts the rows after it, which catches code that counts in default
    // heights.
    grid.SetTopRow(2);
    for (int r : {0, 2, 3, 4, 6}) {
        for (int c : {0, 1, 4}) {
            const QRect rect = grid.CellRect(c, r);
            QVERIFY2(!rect.isEmpty(), qPrintable(QStringLiteral("%1,%2").arg(c).arg(r)));
            int col = -1;
            int row = -1;
            // Both corners are tried because a cell's first and last pixel row must belong to that
            // cell and not to its neighbour.
            QVERIFY(grid.MouseToCell(rect.topLeft(), col, row));
            QCOMPARE(col, c);
            QCOMPARE(row, r);
            QVERIFY(grid.MouseToCell(rect.bottomRight(), col, row));
            QCOMPARE(row, r);
        }
    }
    QVERIFY(grid.CellRect(1, 1).isEmpty()); // scrolled away
}

// ---- the in-place editor -----------------------------------------------------------------

void TestStringGrid::typingStartsEditingAndTabCommits() {
    Window window(goTabs);
    window.grid->SetCells(1, 1, QStringLiteral("alt"));
    QVERIFY(window.Show());
    // keyClicks sends all three keys to the grid itself, even after "n" has opened the editor and
    // given it the focus. The grid has to pass "e" and "u" on.
    QTest::keyClicks(window.grid, QStringLiteral("neu"));
    InplaceEdit* editor = window.grid->InplaceEditor();
    QVERIFY(editor && editor->isVisible());
    QVERIFY(editor->hasFocus());
    QCOMPARE(editor->text(), QStringLiteral("neu")); // the first character replaced the text
    QCOMPARE(window.grid->Cells(1, 1), QStringLiteral("alt"));
    // One key does three things: it commits the text, moves from column 1 to 2 and takes the same
    // editor object along.
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(window.grid->Cells(1, 1), QStringLiteral("neu"));
    QCOMPARE(window.grid->Col(), 2);
    QVERIFY(editor->isVisible()); // the editor goes along
    QCOMPARE(window.grid->InplaceCol(), 2);
}

// A read-only editor ignores a typed character; it used to travel back to the grid, which handed
// it to the editor again, until the stack overflowed.
void TestStringGrid::refusedKeyDoesNotBounceBetweenGridAndEditor() {
    Window window;
    window.grid->SetCells(1, 1, QStringLiteral("alt"));
    QVERIFY(window.Show());
    // F2 opens the editor first, so that there is one to make read-only. The focus then goes back
    // to the grid to let the next key start there.
    QTest::keyClick(window.grid, Qt::Key_F2);
    InplaceEdit* editor = window.grid->InplaceEditor();
    QVERIFY(editor && editor->isVisible());
    editor->setReadOnly(true);
    window.grid->setFocus();
    QTest::keyClick(window.grid, Qt::Key_X);
    QCOMPARE(editor->text(), QStringLiteral("alt"));
    QCOMPARE(window.grid->Cells(1, 1), QStringLiteral("alt"));
}

void TestStringGrid::escapeReverts() {
    Window window;
    window.grid->SetCells(1, 1, QStringLiteral("alt"));
    QVERIFY(window.Show());
    QTest::keyClick(window.grid, Qt::Key_F2);
    InplaceEdit* editor = window.grid->InplaceEditor();
    QVERIFY(editor && editor->isVisible());
    QTest::keyClicks(editor, QStringLiteral("xyz"));
    // F2 keeps the text and puts the cursor at its end, so typing appends, while typing on the
    // grid replaces.
    QCOMPARE(editor->text(), QStringLiteral("altxyz"));
    // Escape drops the text instead of committing it, hides the editor and gives the focus back to
    // the grid.
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(window.grid->Cells(1, 1), QStringLiteral("alt"));
    QVERIFY(!editor->isVisible());
    QVERIFY(window.grid->hasFocus());
}

void TestStringGrid::enterTogglesEditor() {
    Window window;
    QVERIFY(window.Show());
    QTest::keyClick(window.grid, Qt::Key_Return);
    InplaceEdit* editor = window.grid->InplaceEditor();
    QVERIFY(editor && editor->isVisible());
    QTest::keyClicks(editor, QStringLiteral("Text"));
    // The second Return goes to the editor, which commits and closes; the first one, on the grid,
    // opened it.
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(!editor->isVisible());
    QCOMPARE(window.grid->Cells(1, 1), QStringLiteral("Text"));
}

void TestStringGrid::focusOutCommits() {
    Window window;
    QVERIFY(window.Show());
    QTest::keyClicks(window.grid, QStringLiteral("getippt"));
    QVERIFY(window.grid->InplaceEditor()->hasFocus());
    // setFocus delivers the focus change at once, so the commit is done before the next line and
    // needs no waiting.
    window.other->setFocus(Qt::MouseFocusReason);
    QCOMPARE(window.grid->Cells(1, 1), QStringLiteral("getippt"));
    QVERIFY(!window.grid->InplaceEditor()->isVisible());
}

void TestStringGrid::focusMovingWithinEditorIsNoFocusOut() {
    Window window;
    QVERIFY(window.Show());
    QTest::keyClicks(window.grid, QStringLiteral("halb"));
    InplaceEdit* editor = window.grid->InplaceEditor();
    auto* inner = new QLineEdit(editor); // stands for a part of the editor, as its button
    inner->show();
    inner->setFocus(Qt::MouseFocusReason);
    QVERIFY(inner->hasFocus());
    // The editor itself did lose the focus, but to its own child, so the half-typed text must not
    // reach the cell yet.
    QCOMPARE(window.grid->Cells(1, 1), QString());
    QVERIFY(editor->isVisible());
}

// A modal window opening over the editor ends the edit: its text is in the cell while the
// window is open.
void TestStringGrid::modalWindowFinishesTheEdit() {
    Window window(goAlwaysShowEditor);
    QVERIFY(window.Show());
    InplaceEdit* editor = window.grid->InplaceEditor();
    QVERIFY(editor && editor->isVisible());
    QTRY_VERIFY(editor->hasFocus());
    QTest::keyClicks(editor, QStringLiteral("vor dem Dialog"));
    QDialog dialog(&window.widget);
    QString seen;
    QTimer poll;
    // exec() blocks, so the cell can only be read from a timer running in the dialog's own event
    // loop. It waits until the dialog is active, because by then the focus has left the editor.
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (dialog.isActiveWindow()) {
            seen = window.grid->Cells(1, 1);
            dialog.accept();
        }
    });
    poll.start(10);
    // If the dialog never becomes active, this closes it after five seconds and the comparison
    // with Accepted fails, instead of the test hanging.
    QTimer::singleShot(5000, &dialog, &QDialog::reject);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(seen, QStringLiteral("vor dem Dialog"));
    QVERIFY(editor->isVisible()); // always shown
}

void TestStringGrid::commitIsNeverReentrant() {
    Window window;
    QVERIFY(window.Show());
    QTest::keyClicks(window.grid, QStringLiteral("einmal"));
    int commits = 0;
    window.grid->OnSetEditText = [&](StringGrid*, int, int, const QString&) {
        ++commits;
        // Losing the focus commits too, as focusOutCommits shows, so this would start a second
        // commit inside the first. The count of 1 proves that the inner one is held off.
        window.other->setFocus(Qt::OtherFocusReason); // a handler that moves the focus away
    };
    QTest::keyClick(window.grid->InplaceEditor(), Qt::Key_Down);
    QCOMPARE(commits, 1);
    QCOMPARE(window.grid->Cells(1, 1), QStringLiteral("einmal"));
}

void TestStringGrid::cellChangedFromOutsideRefillsEditor() {
    Window window(goAlwaysShowEditor);
    QVERIFY(window.Show());
    InplaceEdit* editor = window.grid->InplaceEditor();
    QVERIFY(editor && editor->isVisible());
    window.grid->SetCells(1, 1, QStringLiteral("von außen"));
    QCOMPARE(editor->text(), QStringLiteral("von außen"));
    // Only the cell being edited refills the editor; a change to its neighbour must not.
    window.grid->SetCells(2, 1, QStringLiteral("andere Zelle"));
    QCOMPARE(editor->text(), QStringLiteral("von außen"));
}

void TestStringGrid::alwaysShownEditorFollowsCurrentCell() {
    Window window(goAlwaysShowEditor);
    window.grid->SetCells(2, 3, QStringLiteral("Ziel"));
    QVERIFY(window.Show());
    window.grid->FocusCell(2, 3);
    InplaceEdit* editor = window.grid->InplaceEditor();
    QCOMPARE(editor->text(), QStringLiteral("Ziel"));
    // The editor covers its cell exactly, in the same coordinates that CellRect uses.
    QCOMPARE(editor->geometry(), window.grid->CellRect(2, 3));
    window.other->setFocus();
    // With goAlwaysShowEditor a lost focus does not hide the editor, unlike in focusOutCommits.
    QVERIFY(editor->isVisible());
}

void TestStringGrid::tabLeavesGridWithoutGoTabs() {
    Window window(goAlwaysShowEditor);
    QVERIFY(window.Show());
    InplaceEdit* editor = window.grid->InplaceEditor();
    QTRY_VERIFY(editor->hasFocus());
    QTest::keyClicks(editor, QStringLiteral("weg"));
    // Without goTabs, Tab leaves the grid from any cell, even one with others after it, and the
    // text is committed on the way out.
    QTest::keyClick(editor, Qt::Key_Tab);
    QVERIFY(window.other->hasFocus());
    QCOMPARE(window.grid->Cells(1, 1), QStringLiteral("weg"));
    QTest::keyClick(window.other, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(editor->hasFocus()); // back into the grid, and so into its editor
}

void TestStringGrid::editorKeys_data() {
    // clang-format off
    QTest::addColumn<bool>("alwaysShown"); // the editor follows the cursor (goAlwaysShowEditor)
    QTest::addColumn<bool>("modify");      // CanEditModify's answer
    QTest::addColumn<int>("caret");        // -1: all selected
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("toGrid");
    QTest::addColumn<QString>("text"); // the editor's text afterwards ("abc" before)
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::addRow("Delete edits") << true << true << 0 << int(Qt::Key_Delete) << none << false << "bc";
    // Ctrl+Delete removes from the cursor to the end of the word, here all of "abc".
    QTest::addRow("Ctrl+Delete edits") << true << true << 0 << int(Qt::Key_Delete) << ctrl << false << "";
    // A refused key is swallowed: it changes nothing and is not handed to the grid either.
    QTest::addRow("Delete refused") << true << false << 0 << int(Qt::Key_Delete) << none << false << "abc";
    QTest::addRow("Insert to the grid") << true << true << 1 << int(Qt::Key_Insert) << none << true << "abc";
    QTest::addRow("Shift+Insert pastes") << true << true << 3 << int(Qt::Key_Insert) << shift << false << "abcP";
    QTest::addRow("Shift+Insert refused") << true << false << 3 << int(Qt::Key_Insert) << shift << false << "abc";
    // Copying changes no text, so it does not depend on CanEditModify.
    QTest::addRow("Ctrl+Insert copies") << true << false << -1 << int(Qt::Key_Insert) << ctrl << false << "abc";
    QTest::addRow("Backspace refused") << true << false << 3 << int(Qt::Key_Backspace) << none << false << "abc";
    QTest::addRow("Backspace edits") << true << true << 3 << int(Qt::Key_Backspace) << none << false << "ab";
    // In an editor that is always shown, Left, Right, Home and End go to the grid only where the
    // cursor can go no further or all is selected. Inside the text they move the cursor.
    QTest::addRow("Left at the start") << true << true << 0 << int(Qt::Key_Left) << none << true << "abc";
    QTest::addRow("Left inside") << true << true << 1 << int(Qt::Key_Left) << none << false << "abc";
    QTest::addRow("Left, all selected") << true << true << -1 << int(Qt::Key_Left) << none << true << "abc";
    QTest::addRow("Home at the start") << true << true << 0 << int(Qt::Key_Home) << none << true << "abc";
    QTest::addRow("Home inside") << true << true << 2 << int(Qt::Key_Home) << none << false << "abc";
    QTest::addRow("Right at the end") << true << true << 3 << int(Qt::Key_Right) << none << true << "abc";
    QTest::addRow("Right inside") << true << true << 2 << int(Qt::Key_Right) << none << false << "abc";
    QTest::addRow("Right, all selected") << true << true << -1 << int(Qt::Key_Right) << none << true << "abc";
    QTest::addRow("End at the end") << true << true << 3 << int(Qt::Key_End) << none << true << "abc";
    QTest::addRow("End inside") << true << true << 0 << int(Qt::Key_End) << none << false << "abc";
    // An editor opened on demand keeps these keys even at the ends of its text; Up and Down go to
    // the grid in both modes.
    QTest::addRow("Left at the start, editor on demand") << false << true << 0 << int(Qt::Key_Left) << none << false << "abc";
    QTest::addRow("End at the end, editor on demand") << false << true << 3 << int(Qt::Key_End) << none << false << "abc";
    QTest::addRow("Up") << false << true << 1 << int(Qt::Key_Up) << none << true << "abc";
    QTest::addRow("Down") << true << true << 1 << int(Qt::Key_Down) << none << true << "abc";
    // clang-format on
}

// Which keys the editor keeps and which it hands to the grid, and what CanEditModify guards.
void TestStringGrid::editorKeys() {
    QFETCH(bool, alwaysShown);
    QFETCH(bool, modify);
    QFETCH(int, caret);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, toGrid);
    QFETCH(QString, text);
    // Set for every row, because the Ctrl+Insert row replaces the clipboard's content.
    QGuiApplication::clipboard()->setText(QStringLiteral("P"));
    Window window(alwaysShown ? goAlwaysShowEditor : GridOptions());
    window.grid->SetCells(2, 2, QStringLiteral("abc"));
    QVERIFY(window.Show());
    // Cell 2,2 has free cells on all sides, so a key handed to the grid can really move.
    window.grid->FocusCell(2, 2);
    window.grid->ShowEditor();
    InplaceEdit* editor = window.grid->InplaceEditor();
    QVERIFY(editor && editor->isVisible());
    QTRY_VERIFY(editor->hasFocus());
    if (caret < 0)
        editor->selectAll();
    else
        editor->setCursorPosition(caret);
    window.grid->modify = modify;
    window.grid->keysSeen.clear();
    QTest::keyClick(editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(window.grid->keysSeen.contains(key), toGrid);
    // If the key moved the current cell, as Down to 2,3, the edit is already committed and the
    // editor belongs to another cell. Otherwise commit now, so that both cases can be compared
    // through the cell.
    if (window.grid->InplaceCol() == 2 && window.grid->InplaceRow() == 2)
        window.grid->CommitEditor(); // what the editor holds now, whether it stayed or not
    QCOMPARE(window.grid->Cells(2, 2), text);
}

// Regression: Tab and Shift+Tab wrapped round inside a grid with goTabs and Ctrl+Tab moved
// between its cells, so that nothing after the grid could be reached by keys.
void TestStringGrid::tabLeavesTheGridAtItsEnds_data() {
    QTest::addColumn<bool>("alwaysShown");
    QTest::addColumn<int>("startCol");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<int>("col"); // the current cell afterwards
    QTest::addColumn<int>("row");
    const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    for (bool shown : {false, true}) {
        const char* how = shown ? "editor shown" : "no editor";
        // Last column, but not the last row: Tab goes on to the first free column of row 4 and the
        // focus stays in the grid.
        QTest::addRow("%s: Tab inside", how) << shown << 4 << 3 << int(Qt::Key_Tab) << none << false << 1 << 4;
        // 4,4 is the last of the 5 by 5 cells. The focus goes to the line edit and the current
        // cell stays, so coming back finds it unchanged.
        QTest::addRow("%s: Tab after the last cell", how)
            << shown << 4 << 4 << int(Qt::Key_Tab) << none << true << 4 << 4;
        QTest::addRow("%s: Shift+Tab inside", how)
            << shown << 1 << 2 << int(Qt::Key_Backtab) << shift << false << 4 << 1;
        QTest::addRow("%s: Shift+Tab before the first cell", how)
            << shown << 1 << 1 << int(Qt::Key_Backtab) << shift << true << 1 << 1;
        // Ctrl+Tab must neither move the current cell nor, as Qt changes the focus by Tab only
        // without Ctrl, reach the line edit.
        QTest::addRow("%s: Ctrl+Tab is not kept", how)
            << shown << 2 << 2 << int(Qt::Key_Tab) << ctrl << false << 2 << 2;
    }
}

void TestStringGrid::tabLeavesTheGridAtItsEnds() {
    QFETCH(bool, alwaysShown);
    QFETCH(int, startCol);
    QFETCH(int, startRow);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, leaves);
    QFETCH(int, col);
    QFETCH(int, row);
    Window window(goTabs | (alwaysShown ? goAlwaysShowEditor : GridOptions()));
    QVERIFY(window.Show());
    window.grid->FocusCell(startCol, startRow);
    // The key goes to the widget that would get it from a user: the editor if it is shown, else
    // the grid.
    QWidget* focus = alwaysShown ? static_cast<QWidget*>(window.grid->InplaceEditor()) : window.grid;
    QVERIFY(focus);
    QTRY_VERIFY(focus->hasFocus());
    QTest::keyClick(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(window.other->hasFocus(), leaves);
    QCOMPARE(window.grid->Col(), col);
    QCOMPARE(window.grid->Row(), row);
}

// Regression: a text wider than its cell was shown scrolled to its end when the cell was entered.
void TestStringGrid::enteredCellShowsTheBeginningOfItsText() {
    Window window(goTabs | goAlwaysShowEditor);
    const QString text = QStringLiteral("Geburtstag von Jürgen Größmann und der ganzen Familie");
    window.grid->SetCells(2, 1, text);
    QVERIFY(window.Show());
    InplaceEdit* editor = window.grid->InplaceEditor();
    QTRY_VERIFY(editor->hasFocus());
    // Guards the test itself: a text that fits would never scroll, and the checks below would pass
    // without proving anything.
    QVERIFY(editor->fontMetrics().horizontalAdvance(text) > editor->width()); // wider than its cell
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(window.grid->Col(), 2);
    QCOMPARE(editor->text(), text);
    QCOMPARE(editor->selectedText(), text); // typing replaces it
    // All is selected with the cursor at the start. A line edit scrolls to keep its cursor
    // visible, so a cursor at the end would show the end of the text.
    QCOMPARE(editor->cursorPosition(), 0);
    // The cursor lies within 5 pixels of the left edge, so the text is not scrolled.
    QVERIFY(editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < 5);
    QTest::keyClick(editor, Qt::Key_F2); // F2 goes on editing at the end
    QVERIFY(!editor->hasSelectedText());
    QCOMPARE(editor->cursorPosition(), text.size());
}

QTEST_MAIN(TestStringGrid)
#include "tst_StringGrid.moc"
