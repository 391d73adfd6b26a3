// The grid's in-place editor with its three styles and the drop-down pick list, on the offscreen
// platform: styles per cell, the button strip, mouse and keys, the list's rows, selection,
// incremental search and placement.
#include "gui/grid/ListGrid.h"
#include "gui/grid/ListGridInplaceEdit.h"
#include "gui/grid/PickListBox.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

// The data tables store InplaceStyle values in the meta-type system and QFETCH reads them back by
// type, so the type has to be declared to it. The macro must stand outside any namespace and
// before the first addColumn with that type.
Q_DECLARE_METATYPE(InplaceStyle)
Q_DECLARE_METATYPE(Qt::Key)

namespace {

// A grid whose refusal of characters a test can choose.
class TestGrid : public ListGrid {
public:
    using ListGrid::ListGrid;
    // Left empty, the grid's own rule decides. A test that sets it replaces that rule completely,
    // as refusedCharacterIsDropped does to turn away digits.
    std::function<bool(QChar)> AcceptKey;
    bool CanEditAcceptKey(QChar key) override { return AcceptKey ? AcceptKey(key) : ListGrid::CanEditAcceptKey(key); }
};

// Tests address these by row: Apfel is 0, Birne 1, Kirsche 2. Changing the order, or adding
// "Kiwi", which several tests use as a text that is not in the list, breaks their expectations.
const QStringList ThreeFruits{QStringLiteral("Apfel"), QStringLiteral("Birne"), QStringLiteral("Kirsche")};

// The ways an open pick list closes without the user choosing.
enum ListCloser { EditorHidden, PressOutside, FocusLost };

// Delivers the event synchronously and straight to `widget`, with `pos` in its own coordinates, so
// the position may lie outside the widget as it does in a drag. `button` is the one that changed
// and `buttons` those held afterwards: a press is Left/Left, a release Left/NoButton, a drag move
// NoButton/Left.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Types characters as a keyboard layout would deliver them, umlauts included.
void TypeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        // Qt's key codes for letters are the ASCII codes of the capitals, so "b" is sent as 66,
        // Qt::Key_B. "ä" becomes "Ä", code 196, which is not below 128, and goes out as
        // Key_unknown; only the event's text then tells the receiver which character was typed.
        const QChar upper = c.toUpper();
        const int key = upper.unicode() < 128 ? upper.unicode() : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Grey runs from 0 to 255; the limit of 40 lets a slightly lighter black still count as black.
bool IsBlack(QRgb pixel) {
    return qGray(pixel) < 40;
}

} // namespace

// Tests steer the grid through cellStyle, pickList and pickRows, which the handlers installed by
// init() read whenever the editor asks, and then check the counters those handlers keep. A value
// set after the editor was filled takes effect only at the next fill, so tests set them before
// openEditor() or before changing the cell.
class tst_ListGridInplaceEdit : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    // Owned by `window` as its child, like otherButton. Both pointers are good only between init()
    // and cleanup().
    TestGrid* grid = nullptr;
    QPushButton* otherButton = nullptr;

    // What the grid's events answer, and what they saw.
    InplaceStyle cellStyle = isPlain;
    // Copied over the event's list at each call. An unset optional means that no list was
    // supplied, which is distinct from a list with no entries.
    std::optional<QStringList> pickList;
    // Unset leaves the row count as the editor passed it in. Any value replaces it, 0 and negative
    // ones included.
    std::optional<int> pickRows;
    int styleCalls = 0;
    int pickListCalls = 0;
    int clicks = 0;
    // One entry per click, the editor's Pressed() at the moment the handler ran. The length
    // therefore has to agree with `clicks`.
    QList<bool> pressedDuringClick;
    QList<QImage> imagesDuringClick;

    // Gives nullptr while the grid has no editor or one of another class. list() goes through the
    // result directly, so it may be used only once openEditor() has succeeded.
    ListGridInplaceEdit* editor() const { return qobject_cast<ListGridInplaceEdit*>(grid->InplaceEditor()); }
    PickListBox* list() const { return editor()->PickList(); }

    // Shows the editor on cell (1, 1) holding `text`, filled with the style the events give now.
    ListGridInplaceEdit* openEditor(const QString& text = QString()) {
        // The text goes in before the editor is shown, so it is part of the first fill and does
        // not count as a change from outside.
        grid->SetCells(1, 1, text);
        grid->setFocus();
        grid->FocusCell(1, 1);
        grid->ShowEditor();
        ListGridInplaceEdit* ed = editor();
        if (!ed)
            return nullptr;
        // The grid is set to show its editor always, so one may have been filled before the test
        // chose its style. Filling again here makes the events answer with the current members.
        ed->UpdateContents();
        // Keys reach the editor only as they would in use when it holds the focus, and an open
        // list closes when the focus goes elsewhere.
        ed->setFocus();
        return ed;
    }

    // Takes the keyboard route, so what happens depends on the style: a pick list opens, a button
    // fires its click, and a plain editor lets the key move the grid to the next row.
    void dropDownWithAltDown() { QTest::keyClick(editor(), Qt::Key_Down, Qt::AltModifier); }

private slots:
    // Qt Test calls init() before and cleanup() after each data row, not just once per test
    // function, so each row starts with a new window, grid and editor.
    void init();
    void cleanup();

    void gridCreatesTheStyledEditor();
    void styleAskedEachTimeTheEditorIsFilled();
    void pickListWithoutEntriesLeavesPlainEditor_data();
    void pickListWithoutEntriesLeavesPlainEditor();
    void buttonStripKeepsTypedTextClear_data();
    void buttonStripKeepsTypedTextClear();
    void buttonPressFiresOnceDrawnPressed_data();
    void buttonPressFiresOnceDrawnPressed();
    void buttonShowsThreeSquares();
    void buttonKeys_data();
    void buttonKeys();
    void enterTogglesSelectAll();
    void refusedCharacterIsDropped();
    void cursorIsArrowOverStrip();
    void readOnlyPickListFirstLetter_data();
    void readOnlyPickListFirstLetter();
    void dropDownRows_data();
    void dropDownRows();
    void dropDownSelectsEditorText_data();
    void dropDownSelectsEditorText();
    void listIsAtLeastAsWideAsWidestEntry();
    void incrementalSearch_data();
    void incrementalSearch();
    void incrementalSearchKeepsAtMost32Characters();
    void pickListKeys_data();
    void pickListKeys();
    void pressOnStripTogglesList();
    void clickInListTakesEntry_data();
    void clickInListTakesEntry();
    void dragFromStripIntoListTakesEntry_data();
    void dragFromStripIntoListTakesEntry();
    void readOnlyDoubleClickDropsDown();
    void refillWithAnotherStyleClosesList_data();
    void refillWithAnotherStyleClosesList();
    void listClosesWithoutTakingAnEntry_data();
    void listClosesWithoutTakingAnEntry();
    void editorKeepsFocusWhileListIsOpen();
    void listOpensAboveWhenNoRoomBelow_data();
    void listOpensAboveWhenNoRoomBelow();
};

void tst_ListGridInplaceEdit::init() {
    // The test object lives through all rows, so what an earlier one left in the members has to be
    // cleared by hand.
    cellStyle = isPlain;
    pickList.reset();
    pickRows.reset();
    styleCalls = pickListCalls = clicks = 0;
    pressedDuringClick.clear();
    imagesDuringClick.clear();

    window = std::make_unique<QWidget>();
    window->setGeometry(40, 40, 420, 240);
    grid = new TestGrid(window.get());
    grid->setObjectName(QStringLiteral("Grid1"));
    grid->setGeometry(0, 0, 420, 200);
    otherButton = new QPushButton(QStringLiteral("Anderes"), window.get());
    otherButton->setGeometry(0, 205, 100, 30);
    grid->SetColCount(2);
    grid->SetRowCount(4);
    grid->SetFixedCols(0);
    // Row 0 is the fixed heading, which leaves rows 1 to 3 for editing. Cell (1, 1) is thus in the
    // first editable row and has a row below it for the Down key to reach.
    grid->SetFixedRows(1);
    grid->SetColWidths(0, 150);
    grid->SetColWidths(1, 200);
    // The always-show option makes the editor follow the current cell, so that moving with
    // FocusCell refills it. A test that wants the editor gone must take the option off first.
    grid->SetOptions(grid->Options() | goEditing | goAlwaysShowEditor);
    // The handlers capture `this` and are held by the grid, which is destroyed in cleanup() while
    // the test object still exists.
    grid->GetInplaceStyle = [this](ListGrid*, int, int, InplaceStyle& style) {
        ++styleCalls;
        style = cellStyle;
    };
    grid->GetPickList = [this](ListGrid*, int, int, std::optional<QStringList>& list, int& rows) {
        ++pickListCalls;
        list = pickList;
        if (pickRows)
            rows = *pickRows;
    };
    // State and picture are taken inside the handler because the pressed look lasts only for the
    // duration of the click event; after it the tests expect Pressed() to be false again.
    grid->OnEditButtonClick = [this](ListGrid*, int, int) {
        ++clicks;
        pressedDuringClick << editor()->Pressed();
        imagesDuringClick << editor()->grab().toImage();
    };
    window->show();
    window->activateWindow();
    // The focus checks need an active window. When this fails, Qt Test does not run the test
    // function for that row.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void tst_ListGridInplaceEdit::cleanup() {
    // Deletes the grid, the button and the editor along with the window, so the next row cannot
    // meet a list left open.
    window.reset();
    grid = nullptr;
}

void tst_ListGridInplaceEdit::gridCreatesTheStyledEditor() {
    QVERIFY(openEditor());
    QVERIFY(editor()->isVisible());
    QCOMPARE(editor()->Style(), isPlain);
}

void tst_ListGridInplaceEdit::styleAskedEachTimeTheEditorIsFilled() {
    // Replaces the handler from init() with one that answers by column: 0 is a button, 1 a pick
    // list. styleCalls is still counted here, as the checks below rely on it.
    grid->GetInplaceStyle = [this](ListGrid*, int col, int, InplaceStyle& style) {
        ++styleCalls;
        // A mismatch is recorded as a failure but leaves only this lambda, and the cell then stays
        // plain.
        QCOMPARE(style, isPlain); // the editor presets the plain style
        style = col == 0 ? isButton : isPickList;
    };
    pickList = ThreeFruits;
    pickRows = 2;
    grid->setFocus();
    grid->FocusCell(0, 1);
    grid->ShowEditor();
    QVERIFY(editor());
    QCOMPARE(editor()->Style(), isButton);
    // A button cell must not ask for a list at all, which also makes the count of 1 after the move
    // to column 1 exact.
    QCOMPARE(pickListCalls, 0);

    // How often the style is asked while the editor is first shown is left open; from here on only
    // the differences count. Moving to another cell has to cause exactly one fill.
    const int before = styleCalls;
    grid->FocusCell(1, 1);
    QCOMPARE(editor()->Style(), isPickList);
    QCOMPARE(styleCalls, before + 1);
    QCOMPARE(pickListCalls, 1);
    QCOMPARE(editor()->DropDownRows(), 2);

    // A text changed from outside refills the editor, and the grid resets the rows to 0 first.
    pickRows.reset();
    // A second fill without moving: the style count goes to `before + 2`, the list count to 2. As
    // pickRows is unset now, the handler leaves the rows alone, and the 2 of the fill before must
    // not survive.
    grid->SetCells(1, 1, QStringLiteral("Birne"));
    QCOMPARE(styleCalls, before + 2);
    QCOMPARE(pickListCalls, 2);
    QCOMPARE(editor()->DropDownRows(), 0);
    QCOMPARE(editor()->text(), QStringLiteral("Birne"));
}

void tst_ListGridInplaceEdit::pickListWithoutEntriesLeavesPlainEditor_data() {
    QTest::addColumn<std::optional<QStringList>>("supplied");
    QTest::addRow("no list") << std::optional<QStringList>();
    QTest::addRow("empty list") << std::optional<QStringList>(QStringList());
}

void tst_ListGridInplaceEdit::pickListWithoutEntriesLeavesPlainEditor() {
    QFETCH(std::optional<QStringList>, supplied);
    cellStyle = isPickList;
    pickList = supplied;
    ListGridInplaceEdit* ed = openEditor(QStringLiteral("Kiwi"));
    QVERIFY(ed);
    // A pick list with nothing to offer falls back to the plain style altogether: no strip, no
    // right margin kept for one, and neither key nor mouse opens a list.
    QCOMPARE(ed->Style(), isPlain);
    QVERIFY(ed->ButtonRect().isEmpty());
    QCOMPARE(ed->textMargins().right(), 0);

    dropDownWithAltDown();
    QVERIFY(!ed->ListVisible());
    // Three pixels from the right edge is where the strip would lie if there were one.
    SendMouse(ed, QEvent::MouseButtonPress, QPoint(ed->width() - 3, ed->height() / 2), Qt::LeftButton, Qt::LeftButton);
    SendMouse(ed, QEvent::MouseButtonRelease, QPoint(ed->width() - 3, ed->height() / 2), Qt::LeftButton, Qt::NoButton);
    QVERIFY(!ed->ListVisible());
}

void tst_ListGridInplaceEdit::buttonStripKeepsTypedTextClear_data() {
    QTest::addColumn<InplaceStyle>("style");
    QTest::addRow("button") << isButton;
    QTest::addRow("pick list") << isPickList;
}

void tst_ListGridInplaceEdit::buttonStripKeepsTypedTextClear() {
    QFETCH(InplaceStyle, style);
    cellStyle = style;
    pickList = ThreeFruits;
    ListGridInplaceEdit* ed = openEditor();
    QVERIFY(ed);
    QCOMPARE(ed->Style(), style);
    // The strip is as wide as a scroll bar of the current style, over the full height at the right
    // edge. With an editor 200 wide and an extent of 16 it would begin at x = 184.
    const int extent = ed->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ed);
    QCOMPARE(ed->ButtonWidth(), extent);
    QCOMPARE(ed->ButtonRect(), QRect(ed->width() - extent, 0, extent, ed->height()));

    // Eighty wide letters do not fit into a column of 200 pixels, so the text has to scroll and
    // the caret ends at the right, just where it would run under the strip if no margin were kept.
    QTest::keyClicks(ed, QString(80, QLatin1Char('W')));
    QCOMPARE(ed->text().size(), 80);
    ed->repaint(); // the line edit scrolls its text while it paints
    const QRect caret = ed->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QVERIFY2(
        caret.center().x() < ed->ButtonRect().left(),
        qPrintable(QStringLiteral("caret at %1, strip from %2").arg(caret.center().x()).arg(ed->ButtonRect().left())));
}

void tst_ListGridInplaceEdit::buttonPressFiresOnceDrawnPressed_data() {
    QTest::addColumn<bool>("doubleClick");
    QTest::addRow("single click") << false;
    QTest::addRow("double click") << true;
}

void tst_ListGridInplaceEdit::buttonPressFiresOnceDrawnPressed() {
    QFETCH(bool, doubleClick);
    cellStyle = isButton;
    ListGridInplaceEdit* ed = openEditor(QStringLiteral("12.03.2004"));
    QVERIFY(ed);
    // The reference picture of the strip at rest. It is compared twice: it must differ from the
    // picture taken during the click and equal the one taken after it.
    const QImage released = ed->grab().toImage();
    const QPoint onStrip = ed->ButtonRect().center();

    SendMouse(ed, QEvent::MouseButtonPress, onStrip, Qt::LeftButton, Qt::LeftButton);
    SendMouse(ed, QEvent::MouseButtonRelease, onStrip, Qt::LeftButton, Qt::NoButton);
    // The second press of a double click arrives as MouseButtonDblClick and not as another press.
    // It must not fire a second click, so the count stays at 1 for both rows.
    if (doubleClick) {
        SendMouse(ed, QEvent::MouseButtonDblClick, onStrip, Qt::LeftButton, Qt::LeftButton);
        SendMouse(ed, QEvent::MouseButtonRelease, onStrip, Qt::LeftButton, Qt::NoButton);
    }
    QCOMPARE(clicks, 1);
    QCOMPARE(pressedDuringClick, QList<bool>{true});
    QVERIFY(!ed->Pressed());
    const QRect strip = ed->ButtonRect();
    // Only the strip is compared, because the text area may change for other reasons, such as a
    // blinking caret.
    QVERIFY(imagesDuringClick.first().copy(strip) != released.copy(strip));
    QCOMPARE(ed->grab().toImage().copy(strip), released.copy(strip));
    QCOMPARE(ed->text(), QStringLiteral("12.03.2004"));
}

void tst_ListGridInplaceEdit::buttonShowsThreeSquares() {
    cellStyle = isButton;
    ListGridInplaceEdit* ed = openEditor();
    QVERIFY(ed);
    const QImage image = ed->grab().toImage();
    const QRect r = ed->ButtonRect();
    // Works out where the squares are drawn. For a strip 16 wide at x = 0 in an editor 24 high: s
    // = 24 / 8 = 3, d = 16 / 2 - 1 = 7, top = 7 + 3 = 10, and the squares start at x = 1, 7 and
    // 13. The lower bound of 1 keeps a square visible in an editor less than 8 pixels high.
    const int s = std::max(1, ed->height() / 8);
    const int d = r.width() / 2 - 1;
    const int top = r.top() + d + 3;
    for (int left : {r.left() + d - 2 * s, r.left() + d, r.left() + d + 2 * s}) {
        QVERIFY2(IsBlack(image.pixel(left, top)), qPrintable(QStringLiteral("square at %1,%2").arg(left).arg(top)));
        // Together with the pixel above this tests two opposite corners, so a square that is too
        // small or shifted is noticed.
        QVERIFY(IsBlack(image.pixel(left + s - 1, top + s - 1)));
    }
    // A point just right of the middle square and one row above it, (10, 9) in the same example.
    // It must be clear, or a strip that is black all over would pass as well.
    QVERIFY(!IsBlack(image.pixel(r.left() + d + s, top - 1)));
}

void tst_ListGridInplaceEdit::buttonKeys_data() {
    // clang-format off
    QTest::addColumn<InplaceStyle>("style");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("expectedClicks");
    // Whether Pressed() is true while the click handler runs: yes for Alt+Down, no for Ctrl+Enter,
    // though both fire the click.
    QTest::addColumn<bool>("drawnPressed");
    // False where the key moves the grid on to row 2: the editor then stands on another cell, and
    // its text says nothing about the old one.
    QTest::addColumn<bool>("textKept");
    QTest::addColumn<int>("rowAfter"); // the grid's current row; the editor starts on row 1

    QTest::addRow("Ctrl+Enter") << isButton << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << 1 << false << true << 1;
    // The keypad's Enter has its own key code and carries KeypadModifier, which must not count as
    // a further modifier. Shift or Alt added to Ctrl, as in the next two rows, does stop the
    // click.
    QTest::addRow("Ctrl+Enter on the keypad") << isButton << int(Qt::Key_Enter) << (Qt::ControlModifier | Qt::KeypadModifier) << 1 << false << true << 1;
    QTest::addRow("Ctrl+Shift+Enter") << isButton << int(Qt::Key_Return) << (Qt::ControlModifier | Qt::ShiftModifier) << 0 << false << true << 1;
    QTest::addRow("Ctrl+Alt+Enter") << isButton << int(Qt::Key_Return) << (Qt::ControlModifier | Qt::AltModifier) << 0 << false << true << 1;
    // Regression: the key went on to the grid as Down, onto the next row's cell.
    QTest::addRow("Alt+Down") << isButton << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::AltModifier) << 1 << true << true << 1;
    QTest::addRow("Down alone") << isButton << int(Qt::Key_Down) << Qt::KeyboardModifiers() << 0 << false << false << 2;
    QTest::addRow("Ctrl+Enter in a plain editor") << isPlain << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << 0 << false << true << 1;
    QTest::addRow("Alt+Down in a plain editor") << isPlain << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::AltModifier) << 0 << false << false << 2;
    // clang-format on
}

void tst_ListGridInplaceEdit::buttonKeys() {
    QFETCH(InplaceStyle, style);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, expectedClicks);
    QFETCH(bool, drawnPressed);
    QFETCH(bool, textKept);
    QFETCH(int, rowAfter);
    cellStyle = style;
    ListGridInplaceEdit* ed = openEditor(QStringLiteral("12.03.2004"));
    QVERIFY(ed);
    QTest::keyClick(ed, Qt::Key(key), modifiers);
    QCOMPARE(clicks, expectedClicks);
    // Builds a list of `expectedClicks` copies of `drawnPressed`: {true} for 1 and true, empty for
    // 0. The round brackets matter, since braces would make a list of two elements.
    QCOMPARE(pressedDuringClick, QList<bool>(expectedClicks, drawnPressed));
    QVERIFY(!ed->Pressed());
    QCOMPARE(grid->Cells(1, 1), QStringLiteral("12.03.2004"));
    if (textKept)
        QCOMPARE(ed->text(), QStringLiteral("12.03.2004"));
    QCOMPARE(grid->Row(), rowAfter);
    QCOMPARE(grid->Col(), 1);
}

void tst_ListGridInplaceEdit::enterTogglesSelectAll() {
    ListGridInplaceEdit* ed = openEditor(QStringLiteral("Termin"));
    QVERIFY(ed);
    // With the cursor inside the word and nothing selected, the first Enter has to select all of
    // it and the second to drop the selection again, leaving the text as it was.
    ed->setCursorPosition(2);
    QTest::keyClick(ed, Qt::Key_Return);
    QCOMPARE(ed->selectedText(), QStringLiteral("Termin"));
    QTest::keyClick(ed, Qt::Key_Return);
    QVERIFY(!ed->hasSelectedText());
    QCOMPARE(ed->text(), QStringLiteral("Termin"));
    QVERIFY(ed->isVisible());
}

void tst_ListGridInplaceEdit::refusedCharacterIsDropped() {
    grid->AcceptKey = [](QChar key) { return !key.isDigit(); };
    ListGridInplaceEdit* ed = openEditor();
    QVERIFY(ed);
    QTest::keyClicks(ed, QStringLiteral("a1b2"));
    QCOMPARE(ed->text(), QStringLiteral("ab"));
    // These keys can arrive with the control characters 9 and 27 as their text. AcceptKey refuses
    // only digits here, so something other than that rule has to keep them out of the editor.
    QTest::keyClick(ed, Qt::Key_Tab);
    QTest::keyClick(ed, Qt::Key_Escape);
    QVERIFY(!ed->text().contains(QChar(9)));
    QVERIFY(!ed->text().contains(QChar(27)));
}

void tst_ListGridInplaceEdit::cursorIsArrowOverStrip() {
    cellStyle = isButton;
    ListGridInplaceEdit* ed = openEditor();
    QVERIFY(ed);
    SendMouse(ed, QEvent::MouseMove, ed->ButtonRect().center(), Qt::NoButton, Qt::NoButton);
    QCOMPARE(ed->cursor().shape(), Qt::ArrowCursor);
    // Back over the text, to show that the arrow is taken off again and does not stick after the
    // first visit to the strip.
    SendMouse(ed, QEvent::MouseMove, QPoint(5, ed->height() / 2), Qt::NoButton, Qt::NoButton);
    QCOMPARE(ed->cursor().shape(), Qt::IBeamCursor);
}

void tst_ListGridInplaceEdit::readOnlyPickListFirstLetter_data() {
    // clang-format off
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // The cell's starting text, which is also the expected result wherever no entry matches.
    const QString start = QStringLiteral("Zitrone");
    QTest::addRow("lower case letter") << "b" << "birne";
    QTest::addRow("upper case letter") << "B" << "birne";
    QTest::addRow("first match wins") << "a" << "Apfel";
    // Case is ignored for a plain letter but not for an umlaut: "ä" does not find "Äpfel" and the
    // text stays, while "Ä" does. Nor does "a" count as a match for "Äpfel".
    QTest::addRow("umlaut in other case") << QStringLiteral("ä") << start;
    QTest::addRow("umlaut in same case") << QStringLiteral("Ä") << QStringLiteral("Äpfel");
    QTest::addRow("no match") << "x" << start;
    // clang-format on
}

void tst_ListGridInplaceEdit::readOnlyPickListFirstLetter() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    cellStyle = isPickList;
    // "birne" stands before "Banane", so typing "b" also shows that the search runs from the top
    // and stops at the first hit.
    pickList = QStringList{QStringLiteral("Apfel"), QStringLiteral("birne"), QStringLiteral("Äpfel"),
                           QStringLiteral("Zitrone"), QStringLiteral("Banane")};
    ListGridInplaceEdit* ed = openEditor(QStringLiteral("Zitrone"));
    QVERIFY(ed);
    // In a read-only pick list a typed letter chooses an entry instead of being inserted, and the
    // choice goes to the cell at once without the list opening.
    ed->setReadOnly(true);
    TypeText(ed, typed);
    QCOMPARE(ed->text(), expected);
    QCOMPARE(grid->Cells(1, 1), expected);
    // Only a real change marks the editor as modified; a letter without a match leaves the flag
    // alone.
    QCOMPARE(ed->isModified(), expected != QStringLiteral("Zitrone"));
    QVERIFY(!ed->ListVisible());
}

void tst_ListGridInplaceEdit::dropDownRows_data() {
    QTest::addColumn<int>("dropDownRows");
    QTest::addColumn<int>("shownRows");
    QTest::addRow("0 means all") << 0 << 3;
    QTest::addRow("2 of 3") << 2 << 2;
    // A number above the count of entries is cut down to it, so 5 shows 3 rows without blank space
    // below them.
    QTest::addRow("5, more than there are") << 5 << 3;
    QTest::addRow("negative means all") << -1 << 3;
}

void tst_ListGridInplaceEdit::dropDownRows() {
    QFETCH(int, dropDownRows);
    QFETCH(int, shownRows);
    cellStyle = isPickList;
    pickList = ThreeFruits;
    pickRows = dropDownRows;
    QVERIFY(openEditor());
    dropDownWithAltDown();
    QVERIFY(editor()->ListVisible());
    PickListBox* l = list();
    QVERIFY(l->isVisible());
    // Whole rows plus the frame on both sides: 3 rows of 16 pixels with a frame of 1 give 3 * 16 +
    // 2 = 50. The viewport check that follows makes sure no scroll bar takes height away from the
    // rows.
    QCOMPARE(l->height(), shownRows * l->ItemHeight() + 2 * l->frameWidth());
    QCOMPARE(l->viewport()->height(), shownRows * l->ItemHeight());
    // The scroll bar appears only when entries are left out, here with 2 of 3 shown.
    QCOMPARE(l->verticalScrollBar()->isVisible(), shownRows < 3);
    QVERIFY(l->width() >= editor()->width());
}

void tst_ListGridInplaceEdit::dropDownSelectsEditorText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectedRow");
    QTest::addRow("exact") << "Kirsche" << 2;
    QTest::addRow("other case") << "kIRSCHE" << 2;
    QTest::addRow("missing") << "Kiwi" << 0;
    // Opening looks for the whole entry, ignoring case. A mere beginning such as "Kirsch" does not
    // count, and without a hit the first row is selected.
    QTest::addRow("prefix only") << "Kirsch" << 0;
}

void tst_ListGridInplaceEdit::dropDownSelectsEditorText() {
    QFETCH(QString, text);
    QFETCH(int, selectedRow);
    cellStyle = isPickList;
    pickList = ThreeFruits;
    QVERIFY(openEditor(text));
    dropDownWithAltDown();
    QCOMPARE(list()->currentRow(), selectedRow);
    QCOMPARE(list()->selectedItems().size(), 1);
    QCOMPARE(list()->selectedItems().first()->text(), ThreeFruits.at(selectedRow));
}

void tst_ListGridInplaceEdit::listIsAtLeastAsWideAsWidestEntry() {
    cellStyle = isPickList;
    const QString wide = QStringLiteral("Ein sehr langer Eintrag, der breiter ist als die Spalte des Gitters");
    pickList = QStringList{QStringLiteral("kurz"), wide};
    QVERIFY(openEditor());
    dropDownWithAltDown();
    PickListBox* l = list();
    // Measured on the viewport, which excludes the frame, so that the entry itself fits and not
    // just the box around it.
    QVERIFY(l->viewport()->width() >= l->fontMetrics().horizontalAdvance(wide));
    QVERIFY(l->width() > editor()->width());
}

void tst_ListGridInplaceEdit::incrementalSearch_data() {
    // clang-format off
    QTest::addColumn<qint64>("pause");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("searchText");
    QTest::addRow("no pause") << qint64(0) << "Beere" << "be";
    QTest::addRow("short pause") << qint64(500) << "Beere" << "be";
    // The limit is inclusive: after 2000 the second letter still extends the search to "be", and
    // from 2001 on it starts a new one.
    QTest::addRow("exactly 2 seconds") << qint64(2000) << "Beere" << "be";
    // The new search "e" matches none of the entries, so the selection stays on Birne, where "b"
    // had put it.
    QTest::addRow("more than 2 seconds") << qint64(2001) << "Birne" << "e";
    QTest::addRow("long pause") << qint64(60000) << "Birne" << "e";
    // clang-format on
}

void tst_ListGridInplaceEdit::incrementalSearch() {
    QFETCH(qint64, pause);
    QFETCH(QString, selected);
    QFETCH(QString, searchText);
    cellStyle = isPickList;
    pickList = QStringList{QStringLiteral("Apfel"), QStringLiteral("Birne"), QStringLiteral("Beere"),
                           QStringLiteral("Banane")};
    ListGridInplaceEdit* ed = openEditor();
    QVERIFY(ed);
    dropDownWithAltDown();
    std::int64_t now = 1'000'000;
    // The clock has to be set after the list is open and before the first key. It reads the local
    // `now` by reference, so the list must get no keys once this function has returned.
    list()->SetTickSource([&now] { return now; });

    QTest::keyClick(ed, Qt::Key_B);
    QCOMPARE(list()->currentItem()->text(), QStringLiteral("Birne"));
    now += pause;
    QTest::keyClick(ed, Qt::Key_E);
    QCOMPARE(list()->currentItem()->text(), selected);
    QCOMPARE(list()->SearchText(), searchText);
    QVERIFY(ed->ListVisible());
    QCOMPARE(ed->text(), QString()); // the keys went to the list, not into the editor
}

void tst_ListGridInplaceEdit::incrementalSearchKeepsAtMost32Characters() {
    cellStyle = isPickList;
    pickList = ThreeFruits;
    ListGridInplaceEdit* ed = openEditor();
    QVERIFY(ed);
    dropDownWithAltDown();
    std::int64_t now = 5000;
    list()->SetTickSource([&now] { return now; });
    // The clock stands still, so all 40 letters belong to one search. Being alike, they settle
    // only the length of 32 and not which end is dropped. Letters are collected even though no
    // entry starts with "kk".
    QTest::keyClicks(ed, QString(40, QLatin1Char('k')));
    QCOMPARE(list()->SearchText(), QString(32, QLatin1Char('k')));
    // Backspace empties the whole search text and does not just take off the last letter.
    QTest::keyClick(ed, Qt::Key_Backspace);
    QCOMPARE(list()->SearchText(), QString());
}

void tst_ListGridInplaceEdit::pickListKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("stillOpen");
    // Whether the selected entry is written to editor and cell. Enter and the Alt arrows close the
    // list and take it, Esc closes without taking it, and keys that leave the list open take
    // nothing.
    QTest::addColumn<bool>("taken");
    QTest::addRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false << true;
    QTest::addRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << true;
    QTest::addRow("Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << false << false;
    QTest::addRow("Alt+Up") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::AltModifier) << false << true;
    QTest::addRow("Alt+Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::AltModifier) << false << true;
    QTest::addRow("Alt+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier) << true << false;
    QTest::addRow("Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers() << true << false;
    QTest::addRow("Tab stays with the list") << int(Qt::Key_Tab) << Qt::KeyboardModifiers() << true << false;
    QTest::addRow("Page Down stays with the list") << int(Qt::Key_PageDown) << Qt::KeyboardModifiers() << true << false;
}

void tst_ListGridInplaceEdit::pickListKeys() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, stillOpen);
    QFETCH(bool, taken);
    cellStyle = isPickList;
    pickList = ThreeFruits;
    // "Kiwi" is not in the list, so it opens on row 0 and one Down leads to Birne. If the cell
    // then holds Birne, it can only have come from the list.
    ListGridInplaceEdit* ed = openEditor(QStringLiteral("Kiwi"));
    QVERIFY(ed);
    QTest::keyClick(ed, Qt::Key_Up, Qt::AltModifier); // Alt+Up opens as Alt+Down does
    QVERIFY(ed->ListVisible());
    QTest::keyClick(ed, Qt::Key_Down); // passed on to the list: entry 1
    QCOMPARE(list()->currentRow(), 1);

    QTest::keyClick(ed, Qt::Key(key), modifiers);
    QCOMPARE(ed->ListVisible(), stillOpen);
    QCOMPARE(list()->isVisible(), stillOpen);
    const QString expected = taken ? QStringLiteral("Birne") : QStringLiteral("Kiwi");
    QCOMPARE(ed->text(), expected);
    QCOMPARE(grid->Cells(1, 1), expected);
    QCOMPARE(ed->isModified(), taken);
    // While the list is open no key may pass through to the grid, where Down, Tab or Page Down
    // could move to another cell.
    QCOMPARE(grid->Col(), 1);
    QCOMPARE(grid->Row(), 1);
    QVERIFY(ed->isVisible());
}

void tst_ListGridInplaceEdit::pressOnStripTogglesList() {
    cellStyle = isPickList;
    pickList = ThreeFruits;
    ListGridInplaceEdit* ed = openEditor(QStringLiteral("Birne"));
    QVERIFY(ed);
    const QPoint onStrip = ed->ButtonRect().center();
    SendMouse(ed, QEvent::MouseButtonPress, onStrip, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(ed->ListVisible());
    QVERIFY(ed->Tracking());
    QVERIFY(ed->Pressed());
    SendMouse(ed, QEvent::MouseButtonRelease, onStrip, Qt::LeftButton, Qt::NoButton);
    // Letting go of the button on the strip ends the tracking and the pressed look but leaves the
    // list open; otherwise a simple click would close it right away.
    QVERIFY(ed->ListVisible());
    QVERIFY(!ed->Tracking());
    QVERIFY(!ed->Pressed());

    // The second press closes the list without taking the selected entry, and its release must not
    // open it again.
    SendMouse(ed, QEvent::MouseButtonPress, onStrip, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!ed->ListVisible());
    SendMouse(ed, QEvent::MouseButtonRelease, onStrip, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!ed->ListVisible());
    QCOMPARE(ed->text(), QStringLiteral("Birne"));
    QVERIFY(!ed->isModified());
}

void tst_ListGridInplaceEdit::clickInListTakesEntry_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addRow("left button") << Qt::LeftButton;
    QTest::addRow("right button") << Qt::RightButton;
}

void tst_ListGridInplaceEdit::clickInListTakesEntry() {
    QFETCH(Qt::MouseButton, button);
    cellStyle = isPickList;
    pickList = ThreeFruits;
    ListGridInplaceEdit* ed = openEditor(QStringLiteral("Apfel"));
    QVERIFY(ed);
    dropDownWithAltDown();
    PickListBox* l = list();
    // visualItemRect() gives viewport coordinates, which is why the click below goes to the
    // viewport and not to the list itself.
    const QPoint onKirsche = l->visualItemRect(l->item(2)).center();
    // For the right button the row is set beforehand, so the test asks only that the click takes
    // the current entry and not that it also selects the one under the mouse.
    if (button != Qt::LeftButton)
        l->setCurrentRow(2);
    QTest::mouseClick(l->viewport(), button, Qt::NoModifier, onKirsche);
    QVERIFY(!ed->ListVisible());
    QVERIFY(!l->isVisible());
    QCOMPARE(ed->text(), QStringLiteral("Kirsche"));
    QCOMPARE(grid->Cells(1, 1), QStringLiteral("Kirsche"));
    QVERIFY(ed->isModified());
}

void tst_ListGridInplaceEdit::dragFromStripIntoListTakesEntry_data() {
    QTest::addColumn<bool>("releaseInList");
    QTest::addRow("released over an entry") << true;
    QTest::addRow("dragged out again and released outside") << false;
}

void tst_ListGridInplaceEdit::dragFromStripIntoListTakesEntry() {
    QFETCH(bool, releaseInList);
    cellStyle = isPickList;
    pickList = ThreeFruits;
    ListGridInplaceEdit* ed = openEditor(QStringLiteral("Apfel"));
    QVERIFY(ed);
    SendMouse(ed, QEvent::MouseButtonPress, ed->ButtonRect().center(), Qt::LeftButton, Qt::LeftButton);
    QVERIFY(ed->ListVisible());
    PickListBox* l = list();
    // During a drag the widget that got the press keeps getting the mouse events, so they are sent
    // to the editor. The entry's centre is therefore taken from the list's viewport to the screen
    // and from there into the editor's coordinates.
    const QPoint overBirne = ed->mapFromGlobal(l->viewport()->mapToGlobal(l->visualItemRect(l->item(1)).center()));
    SendMouse(ed, QEvent::MouseMove, overBirne, Qt::NoButton, Qt::LeftButton);
    // Once the mouse is over the list, the list takes over the drag: the strip is let go and the
    // entry under the mouse becomes current.
    QVERIFY(!ed->Tracking());
    QVERIFY(!ed->Pressed());
    QCOMPARE(l->currentRow(), 1);
    // Far above and to the left of the editor, outside the list as well. Letting go there closes
    // the list and leaves Apfel in place, although Birne had been selected on the way.
    const QPoint release = releaseInList ? overBirne : QPoint(-150, -150);
    if (!releaseInList)
        SendMouse(ed, QEvent::MouseMove, release, Qt::NoButton, Qt::LeftButton);
    SendMouse(ed, QEvent::MouseButtonRelease, release, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!ed->ListVisible());
    const QString expected = releaseInList ? QStringLiteral("Birne") : QStringLiteral("Apfel");
    QCOMPARE(ed->text(), expected);
    QCOMPARE(grid->Cells(1, 1), expected);
}

void tst_ListGridInplaceEdit::readOnlyDoubleClickDropsDown() {
    cellStyle = isPickList;
    pickList = ThreeFruits;
    ListGridInplaceEdit* ed = openEditor(QStringLiteral("Birne"));
    QVERIFY(ed);
    const QPoint onText(5, ed->height() / 2);
    SendMouse(ed, QEvent::MouseButtonDblClick, onText, Qt::LeftButton, Qt::LeftButton);
    SendMouse(ed, QEvent::MouseButtonRelease, onText, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!ed->ListVisible()); // an editable text takes a double click as a word selection

    ed->setReadOnly(true);
    SendMouse(ed, QEvent::MouseButtonDblClick, onText, Qt::LeftButton, Qt::LeftButton);
    SendMouse(ed, QEvent::MouseButtonRelease, onText, Qt::LeftButton, Qt::NoButton);
    QVERIFY(ed->ListVisible());
    // The list opens on the row that matches the text, as it does by keyboard: Birne is row 1.
    QCOMPARE(list()->currentRow(), 1);
}

void tst_ListGridInplaceEdit::refillWithAnotherStyleClosesList_data() {
    QTest::addColumn<InplaceStyle>("askedStyle");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<InplaceStyle>("style");
    QTest::addRow("button") << isButton << QStringList() << isButton;
    QTest::addRow("plain") << isPlain << QStringList() << isPlain;
    // The style asked for and the one that results differ only here, because a pick list without
    // entries becomes plain.
    QTest::addRow("pick list without entries") << isPickList << QStringList() << isPlain;
}

// The cell's text changes from outside while the list is open, and the refill gives the cell
// another style: the list must not outlive its style.
void tst_ListGridInplaceEdit::refillWithAnotherStyleClosesList() {
    QFETCH(InplaceStyle, askedStyle);
    QFETCH(QStringList, entries);
    QFETCH(InplaceStyle, style);
    cellStyle = isPickList;
    pickList = ThreeFruits;
    ListGridInplaceEdit* ed = openEditor(QStringLiteral("Apfel"));
    QVERIFY(ed);
    dropDownWithAltDown();
    QVERIFY(ed->ListVisible());
    // Both members have to change before SetCells, since that call refills the editor and asks the
    // events at once.
    cellStyle = askedStyle;
    pickList = entries;
    grid->SetCells(1, 1, QStringLiteral("Birne"));
    QCOMPARE(ed->Style(), style);
    QVERIFY(!ed->ListVisible());
    QVERIFY(!list()->isVisible());
    QCOMPARE(ed->text(), QStringLiteral("Birne"));
    // The key now acts by the new style: it fires one click in a button cell and none in a plain
    // one, and the list stays closed in either case.
    QTest::keyClick(ed, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(!list()->isVisible());
    QCOMPARE(clicks, style == isButton ? 1 : 0);
}

void tst_ListGridInplaceEdit::listClosesWithoutTakingAnEntry_data() {
    QTest::addColumn<int>("closer");
    QTest::addRow("editor hidden") << int(EditorHidden);
    QTest::addRow("press outside") << int(PressOutside);
    QTest::addRow("focus lost") << int(FocusLost);
}

// However the editor loses its list, the entry moved to in it is not taken.
void tst_ListGridInplaceEdit::listClosesWithoutTakingAnEntry() {
    QFETCH(int, closer);
    cellStyle = isPickList;
    pickList = ThreeFruits;
    ListGridInplaceEdit* ed = openEditor(QStringLiteral("Apfel"));
    QVERIFY(ed);
    dropDownWithAltDown();
    // Moves from Apfel to Birne, so an entry wrongly taken on closing would show up in the cell.
    QTest::keyClick(ed, Qt::Key_Down);
    // A press into the editor's own text keeps the list open.
    SendMouse(ed, QEvent::MouseButtonPress, QPoint(3, ed->height() / 2), Qt::LeftButton, Qt::LeftButton);
    SendMouse(ed, QEvent::MouseButtonRelease, QPoint(3, ed->height() / 2), Qt::LeftButton, Qt::NoButton);
    QVERIFY(ed->ListVisible());
    switch (closer) {
    case EditorHidden:
        // The option asks for an editor at all times, so it has to go before the editor can be
        // expected to stay hidden.
        grid->SetOptions(grid->Options() & ~goAlwaysShowEditor);
        grid->HideEditor();
        QVERIFY(!ed->isVisible());
        break;
    case PressOutside:
        // The press goes to another widget altogether; the editor has to notice it although the
        // event is not addressed to it.
        SendMouse(otherButton, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
        SendMouse(otherButton, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
        break;
    case FocusLost:
        otherButton->setFocus();
        break;
    }
    QVERIFY(!ed->ListVisible());
    QVERIFY(!list()->isVisible());
    QCOMPARE(grid->Cells(1, 1), QStringLiteral("Apfel"));
}

void tst_ListGridInplaceEdit::editorKeepsFocusWhileListIsOpen() {
    cellStyle = isPickList;
    pickList = ThreeFruits;
    ListGridInplaceEdit* ed = openEditor();
    QVERIFY(ed);
    QVERIFY(ed->hasFocus());
    dropDownWithAltDown();
    QVERIFY(list()->isVisible());
    // The list is a window of its own, and a new window would normally be activated. The flags and
    // the focus policy prevent that, so keys keep arriving at the editor, which passes them on.
    QVERIFY(list()->isWindow());
    QCOMPARE(list()->focusPolicy(), Qt::NoFocus);
    QVERIFY(list()->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    QVERIFY(list()->windowFlags() & Qt::WindowStaysOnTopHint);
    // QCOMPARE wants both sides to be of the same type, hence the cast to QWidget*.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ed));
    QCOMPARE(QApplication::activeWindow(), window.get());
}

void tst_ListGridInplaceEdit::listOpensAboveWhenNoRoomBelow_data() {
    QTest::addColumn<bool>("atBottom");
    QTest::addRow("room below") << false;
    QTest::addRow("at the bottom of the screen") << true;
}

void tst_ListGridInplaceEdit::listOpensAboveWhenNoRoomBelow() {
    QFETCH(bool, atBottom);
    const QRect screen = window->screen()->geometry();
    if (atBottom)
        window->move(screen.left() + 40, screen.bottom() + 1 - window->frameGeometry().height());
    // A window may be moved with some delay, so the test waits until the frame has reached the
    // last screen line. QRect::bottom() is top + height - 1, which explains the + 1 above: on a
    // screen 800 high a frame of 240 goes to y = 560 and ends at 799. With room below the
    // condition holds at once.
    QTRY_VERIFY(!atBottom || window->frameGeometry().bottom() == screen.bottom());
    cellStyle = isPickList;
    pickList = ThreeFruits;
    ListGridInplaceEdit* ed = openEditor();
    QVERIFY(ed);
    if (atBottom) { // the editor's row must sit low enough that the list cannot fit below
        // Shrinks the grid to the lowest 40 pixels of the window; focusing the cell again makes
        // sure its row is the one in view there.
        grid->setGeometry(0, window->height() - 40, 420, 40);
        grid->FocusCell(1, 1);
    }
    dropDownWithAltDown();
    PickListBox* l = list();
    QVERIFY(l->isVisible());
    // Taken in screen coordinates, as the geometry of the list is that of a window. The list has
    // to line up with the editor's left edge and touch it without a gap, above or below.
    const QPoint editorTop = ed->mapToGlobal(QPoint(0, 0));
    QCOMPARE(l->geometry().x(), editorTop.x());
    if (atBottom)
        QCOMPARE(l->geometry().y(), editorTop.y() - l->height());
    else
        QCOMPARE(l->geometry().y(), editorTop.y() + ed->height());
}

// Supplies main() with a QApplication and runs the test slots. The moc file has to be included
// after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(tst_ListGridInplaceEdit)
#include "tst_ListGridInplaceEdit.moc"
