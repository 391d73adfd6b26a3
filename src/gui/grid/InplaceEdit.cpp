/*
 * Edits the text of the grid's current cell in a line edit lying on the grid's viewport, and
 * shares each key with the grid. A key press is offered first to a dialog's default button, then
 * to KeyDown, which may hand it to the grid, then as a character to KeyPress, and only what is
 * left reaches QLineEdit. Along this path a key of 0 or a null character means the key is used up.
 * Focus changes and key presses are also reported to GridAccessibility, and losing the focus to a
 * widget outside the editor is passed on to the grid.
 */
#include "gui/grid/InplaceEdit.h"

#include "gui/grid/GridAccessible.h"
#include "gui/grid/StringGrid.h"
#include "gui/platform/SystemBeep.h"
#include "gui/widgets/FocusFrame.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPushButton>
#include <QValidator>

namespace {
// The editor is single-line, and a cell is stored as one line of a file: a line break that
// arrives by paste, drop or code becomes a blank.
class SingleLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        if (input.contains(QLatin1Char('\r')) || input.contains(QLatin1Char('\n'))) {
            // The pair goes first, so that it becomes one blank and not two. This shortens the
            // text, hence the limit on `pos`: "a\r\nb" with the cursor at 4 becomes "a b" with the
            // cursor at 3.
            input.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            input.replace(QLatin1Char('\r'), QLatin1Char(' '));
            input.replace(QLatin1Char('\n'), QLatin1Char(' '));
            pos = std::min(pos, static_cast<int>(input.size()));
        }
        return Acceptable;
    }
};
} // namespace

InplaceEdit::InplaceEdit(StringGrid* grid)
    : QLineEdit(grid->viewport())
    , grid_(grid) {
    setObjectName(QStringLiteral("InplaceEdit"));
    setFrame(false);
    setFocusPolicy(Qt::StrongFocus);
    setValidator(new SingleLineValidator(this));
}

InplaceEdit::~InplaceEdit() = default;

// Col and Row may have moved since the last filling, so the accessible name is renewed together
// with the text.
void InplaceEdit::UpdateContents() {
    GridAccessibility::EditorFilled(this);
    setText(grid_->GetEditText(grid_->Col(), grid_->Row()));
    setModified(false);
    setAccessibleName(GridAccessibility::CellPlaceName(grid_, grid_->Col(), grid_->Row()));
    BoundsChanged();
}

void InplaceEdit::SelectAllFromStart() {
    const int length = static_cast<int>(text().size());
    // A negative length selects backwards and leaves the cursor at 0, so a long text shows its
    // beginning.
    if (length > 0)
        setSelection(length, -length);
    else
        setCursorPosition(0);
}

void InplaceEdit::BoundsChanged() {
    setTextMargins(0, 0, 0, 0);
}

bool InplaceEdit::OwnsWidget(const QWidget* widget) const {
    return widget && (widget == this || isAncestorOf(widget));
}

// Gives the control code or printable character that KeyPress filters: 8 for Backspace, 22 for
// paste, 24 for cut. Keys without one, such as the arrows or Ctrl+C, give a null character, and
// keyPressEvent then skips KeyPress for them.
QChar InplaceEdit::KeyChar(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QChar(9);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Escape:
        return QChar(27);
    default:
        break;
    }
    if (event->matches(QKeySequence::Paste))
        return QChar(22);
    if (event->matches(QKeySequence::Cut))
        return QChar(24);
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).unicode() >= 32 && text.at(0) != QChar(127))
        return text.at(0);
    return {};
}

bool InplaceEdit::IsCtrlTab(const QKeyEvent* event) {
    return (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
           (event->modifiers() & Qt::ControlModifier);
}

bool InplaceEdit::PressDefaultButton(const QWidget* widget, QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the keypad carries KeypadModifier, so that one is left out of the test.
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const auto* dialog = qobject_cast<const QDialog*>(widget->window());
    if (!dialog)
        return false;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isDefault() && button->isVisible() && button->isEnabled()) {
            // Accepted before the click, because click() runs the button's handlers at once. When
            // no button qualifies, Enter goes on through KeyDown and KeyPress.
            event->accept();
            button->click();
            return true;
        }
    }
    return false;
}

// Sets `key` to 0 when the line edit must not act on it. Left, Home, Right and End go to the grid
// only with goAlwaysShowEditor and at the matching edge: in "abc" with the caret at 3, Right
// leaves the editor and Left moves the caret. With everything selected, or with no text, both
// edges count as reached.
void InplaceEdit::KeyDown(int& key, Qt::KeyboardModifiers shift) {
    const bool forwardMovement = grid_->Options() & goAlwaysShowEditor;
    const bool noSelection = !hasSelectedText();
    const int length = static_cast<int>(text().size());
    // At the left edge: the caret at the start, or everything selected.
    const bool leftSide =
        (noSelection && cursorPosition() == 0) || (selectionStart() == 0 && selectedText().size() == length);
    const bool rightSide =
        (noSelection && cursorPosition() == length) || (selectionStart() == 0 && selectedText().size() == length);
    bool toGrid = false;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
        toGrid = true;
        break;
    // Plain Insert belongs to the grid. Shift+Insert is a paste, so it needs CanEditModify; with
    // other modifiers the line edit gets the key.
    case Qt::Key_Insert:
        if (shift == Qt::NoModifier)
            toGrid = true;
        else if (shift == Qt::ShiftModifier && !grid_->CanEditModify())
            key = 0;
        break;
    case Qt::Key_Left:
    case Qt::Key_Home:
        toGrid = forwardMovement && leftSide;
        break;
    case Qt::Key_Right:
    case Qt::Key_End:
        toGrid = forwardMovement && rightSide;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        toGrid = !(shift & (Qt::AltModifier | Qt::ControlModifier));
        break;
    case Qt::Key_Delete:
        if (!grid_->CanEditModify())
            key = 0;
        break;
    case Qt::Key_F2: // as on the grid: editing goes on at the end of the text
        end(false);
        key = 0;
        break;
    default:
        break;
    }
    if (toGrid) {
        grid_->KeyDown(key, shift);
        // Cleared whatever the grid leaves in `key`, otherwise the line edit would act on the same
        // key again.
        key = 0;
    }
}

// The grid sees the character first and may replace or clear it; the checks below apply to what it
// leaves. CanEditAcceptKey is asked before CanEditModify, so a character refused with a beep never
// gets that far. Characters 9 and 27 end here, while 13 passes on to the line edit.
void InplaceEdit::KeyPress(QChar& key) {
    grid_->KeyPress(key);
    if (key.isNull())
        return;
    const ushort code = key.unicode();
    if (code >= 32 && !grid_->CanEditAcceptKey(key)) {
        key = QChar();
        SystemBeep::Play(SystemBeep::Sound::Refused);
        return;
    }
    if ((code == 8 || code == 22 || code == 24 || code >= 32) && !grid_->CanEditModify()) {
        key = QChar();
        return;
    }
    if (code == 9 || code == 27)
        key = QChar();
}

void InplaceEdit::keyPressEvent(QKeyEvent* event) {
    if (PressDefaultButton(this, event))
        return;
    if (IsCtrlTab(event)) { // for the page or window around the grid, as the grid leaves it
        event->ignore();
        return;
    }
    int key = event->key();
    KeyDown(key, event->modifiers());
    if (key == 0) {
        event->accept();
        return;
    }
    const QChar original = KeyChar(event);
    if (!original.isNull()) {
        QChar ch = original;
        KeyPress(ch);
        if (ch.isNull()) {
            event->accept();
            return;
        }
        // The event still holds the character as typed. If the grid turned "," into ".", passing
        // the event on would insert the comma, so the replacement is inserted directly.
        if (ch != original && ch.unicode() >= 32) {
            GridAccessibility::EditorKey(this, event);
            insert(QString(ch));
            event->accept();
            return;
        }
    }
    GridAccessibility::EditorKey(this, event);
    QLineEdit::keyPressEvent(event);
}

void InplaceEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Entered by Tab, the line edit selects its text with the cursor at the end, which scrolls a
    // long text to its end.
    if (hasSelectedText() && selectedText().size() == text().size())
        SelectAllFromStart();
}

void InplaceEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    // Painted after the line edit has drawn itself, so that the frame lies on top of the text and
    // background.
    QPainter painter(this);
    PaintFocusFrame(painter);
}

void InplaceEdit::PaintFocusFrame(QPainter& painter) {
    if (hasFocus())
        FocusFrame::Paint(painter, rect(), palette());
}

void InplaceEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A popup, such as the context menu, takes the focus only for a while, and a child widget
    // still belongs to the editor; neither ends the editing.
    if (event->reason() == Qt::PopupFocusReason || OwnsWidget(QApplication::focusWidget()))
        return;
    // Only the editor the grid currently holds may report the loss.
    if (grid_->InplaceEditor() == this)
        grid_->EditorFocusLost();
}

void InplaceEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    BoundsChanged();
}

void InplaceEdit::moveEvent(QMoveEvent* event) {
    QLineEdit::moveEvent(event);
    BoundsChanged();
}

bool InplaceEdit::focusNextPrevChild(bool next) {
    // With goTabs, Tab reaches keyPressEvent and so the grid; otherwise the focus leaves the
    // grid as a whole, not just the editor.
    if (grid_->Options() & goTabs)
        return false;
    return grid_->FocusNeighbour(next);
}

// Looks only at actions added to the window itself and compares whole sequences, so a shortcut of
// several strokes does not match its first one.
bool InplaceEdit::IsWindowCommandKey(const QKeyEvent& key) const {
    const QKeySequence pressed(key.keyCombination());
    const QList<QAction*> commands = window()->actions();
    return std::any_of(commands.begin(), commands.end(),
                       [&pressed](const QAction* command) { return command->shortcuts().contains(pressed); });
}

bool InplaceEdit::event(QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        GridAccessibility::FocusArrived(grid_);
    else if (event->type() == QEvent::FocusOut)
        GridAccessibility::EditorFocusLeft(this);
    // Keys the grid handles must not be taken as shortcuts of the window around it.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // An accepted override makes Qt deliver Escape as a key press, which KeyDown hands to
            // the grid.
            event->accept();
            return true;
        }
        // The window's own commands come before the line editing keys that share their key
        // (Ctrl+E is "end of line" on X11).
        if (IsWindowCommandKey(*key)) {
            // Returning without asking QLineEdit keeps it from claiming the key, so the window's
            // shortcut can fire.
            event->ignore();
            return true;
        }
    }
    return QLineEdit::event(event);
}
