// StringGrid, input: keys and mouse, moving the current cell, sizing and moving by dragging.
#include "gui/grid/StringGrid.h"

#include "gui/grid/InplaceEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

constexpr int SizingMargin = 3;

} // namespace

// ---- keyboard ----------------------------------------------------------------------------

void StringGrid::KeyDown(int& key, Qt::KeyboardModifiers shift) {
    // Setting key to 0 tells keyPressEvent() that the key is used up. Returning with key unchanged
    // lets it go on to KeyPress() and, if nobody wants it there, to the parent widget.
    const bool ctrl = shift & Qt::ControlModifier;
    int col = cols_.current;
    int row = rows_.current;
    switch (key) {
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    case Qt::Key_Left:
        --col;
        break;
    case Qt::Key_Right:
        ++col;
        break;
    case Qt::Key_PageUp:
        // A page is at least one row, so the key still moves when no row counts as visible. The
        // result may overshoot: from row 5 with 10 visible rows it is -5, and MoveCurrent() gets
        // it like that.
        row -= std::max(1, VisibleRowCount());
        break;
    case Qt::Key_PageDown:
        row += std::max(1, VisibleRowCount());
        break;
    case Qt::Key_Home:
        col = cols_.fixed;
        if (ctrl)
            row = rows_.fixed;
        break;
    case Qt::Key_End:
        col = cols_.count - 1;
        if (ctrl)
            row = rows_.count - 1;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Ctrl+Tab belongs to the page or window around the grid (a tab widget turns its pages).
        if (!(options_ & goTabs) || (shift & (Qt::AltModifier | Qt::ControlModifier)))
            return;
        // False means the focus has left the grid: the key is used up and the current cell stays
        // where it was.
        if (!TabStep(key == Qt::Key_Backtab || (shift & Qt::ShiftModifier), col, row)) {
            key = 0;
            return;
        }
        break;
    case Qt::Key_F2:
        if (options_ & goEditing) {
            ShowEditor();
            if (EditorVisible())
                editor_->end(false); // editing goes on at the end of the text
        }
        key = 0;
        return;
    case Qt::Key_Escape:
        // Without an open editor, Escape keeps its value, so that the window around the grid can
        // still react to it.
        if (!EditorVisible())
            return;
        // The order matters: RevertEditor() needs the editor's cell, which DetachEditor() clears.
        // HideEditor() would be wrong here, since it stores the typed text. With
        // goAlwaysShowEditor the editor stays open and shows the cell's text again.
        RevertEditor();
        if (!(options_ & goAlwaysShowEditor)) {
            editorMode_ = false;
            DetachEditor();
        }
        key = 0;
        return;
    default:
        return;
    }
    MoveCurrent(col, row, true);
    key = 0;
}

// Steps through the cells outside the fixed area in reading order. With one fixed column and five
// in all, Tab on column 4 of row 2 goes to column 1 of row 3. Past the last cell, or before the
// first when going back, FocusNeighbour() is asked first; if it declines, the step wraps to the
// opposite end. When the result is false, col and row are already wrapped and the caller must drop
// them.
bool StringGrid::TabStep(bool back, int& col, int& row) {
    if (back) {
        if (--col < cols_.fixed) {
            col = cols_.count - 1;
            if (--row < rows_.fixed) {
                row = rows_.count - 1;
                if (FocusNeighbour(false))
                    return false;
            }
        }
    } else if (++col >= cols_.count) {
        col = cols_.fixed;
        if (++row >= rows_.count) {
            row = rows_.fixed;
            if (FocusNeighbour(true))
                return false;
        }
    }
    return true;
}

void StringGrid::KeyPress(QChar& key) {
    if (OnKeyPress)
        OnKeyPress(this, key);
    // OnKeyPress ran first, so a handler that clears or replaces the character also stops Enter
    // from toggling the editor. Closing it this way stores the text, unlike Escape.
    if (!(options_ & goAlwaysShowEditor) && key == QChar(13)) {
        if (EditorVisible())
            HideEditor();
        else
            ShowEditor();
        key = QChar();
    }
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
    // Qt offers an ignored key event to the parent widget, so the forwarded character can arrive
    // here while sendEvent() is still running. Without this check it would be sent to the editor
    // again, without end.
    if (forwardingKey_) { // the editor refused the key we handed it: it ends here
        event->accept();
        return;
    }
    if (InplaceEdit::PressDefaultButton(this, event))
        return;
    int key = event->key();
    KeyDown(key, event->modifiers());
    if (key == 0) {
        event->accept();
        return;
    }
    QChar ch = InplaceEdit::KeyChar(event);
    if (!ch.isNull()) {
        KeyPress(ch);
        if (ch.isNull()) {
            event->accept();
            return;
        }
        if (ch.unicode() >= 32 && (options_ & goEditing)) {
            // Typing on a cell starts editing it; the character replaces the selected text.
            ShowEditor();
            if (EditorVisible()) {
                // The copy carries ch and not the event's own text, because OnKeyPress may have
                // replaced the character.
                QKeyEvent copy(event->type(), event->key(), event->modifiers(), QString(ch));
                QScopedValueRollback forwarding(forwardingKey_, true);
                QApplication::sendEvent(editor_, &copy);
                event->accept();
                return;
            }
        }
    }
    event->ignore();
}

// ---- mouse -------------------------------------------------------------------------------

bool StringGrid::HitSizingLine(const QPoint& pos, Drag& kind, int& index) const {
    // Columns are sized in the fixed rows, rows in the fixed columns.
    if ((options_ & goColSizing) && pos.y() < Layout(rows_).FixedLength()) {
        // Columns are tried first, so in the corner where fixed rows and fixed columns meet, a
        // column's edge wins over a row's. On a miss, kind and index keep the caller's values.
        if (const int col = Layout(cols_).EdgeAt(pos.x(), SizingMargin); col >= 0) {
            kind = Drag::ColSize;
            index = col;
            return true;
        }
    }
    if ((options_ & goRowSizing) && pos.x() < Layout(cols_).FixedLength()) {
        if (const int row = Layout(rows_).EdgeAt(pos.y(), SizingMargin); row >= 0) {
            kind = Drag::RowSize;
            index = row;
            return true;
        }
    }
    return false;
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // An editor with the focus counts as the grid having it, so a click does not pull the focus
    // out of it at this point.
    if (!hasFocus() && !(editor_ && editor_->hasFocus()))
        setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    Drag kind = Drag::None;
    int index = -1;
    // Lines are tested before cells, because a point within the margin of a line usually lies in a
    // cell too and would otherwise start a move or be ignored.
    if (HitSizingLine(pos, kind, index)) {
        drag_ = kind;
        dragIndex_ = index;
        dragStart_ = kind == Drag::ColSize ? pos.x() : pos.y();
        dragOrigin_ = kind == Drag::ColSize ? ColWidths(index) : RowHeights(index);
        return;
    }
    int col = -1;
    int row = -1;
    if (!MouseToCell(pos, col, row))
        return;
    if (row < rows_.fixed && col >= cols_.fixed && (options_ & goColMoving)) {
        drag_ = Drag::ColMove;
        // The target starts as the dragged column itself, so a plain click on a heading moves
        // nothing on release.
        dragIndex_ = dragTarget_ = col;
        return;
    }
    if (col < cols_.fixed && row >= rows_.fixed && (options_ & goRowMoving)) {
        drag_ = Drag::RowMove;
        dragIndex_ = dragTarget_ = row;
        return;
    }
    if (row < rows_.fixed || col < cols_.fixed)
        return;
    // This has to be read before MoveCurrent() changes the current cell. The first click on a cell
    // only selects it; a click on the cell that is already current opens the editor.
    const bool wasCurrent = col == cols_.current && row == rows_.current;
    MoveCurrent(col, row, true);
    drag_ = Drag::Select;
    if (wasCurrent && (options_ & goEditing))
        ShowEditor();
}

void StringGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    switch (drag_) {
    case Drag::ColSize:
        // The size is worked out from the values stored at the press, not from the last move: a
        // column 80 wide, grabbed at x 200 and dragged to 230, becomes 110. Dragging far past zero
        // and back therefore gives the right width again.
        SetColWidths(dragIndex_, std::max(0, dragOrigin_ + pos.x() - dragStart_));
        return;
    case Drag::RowSize:
        SetRowHeights(dragIndex_, std::max(0, dragOrigin_ + pos.y() - dragStart_));
        return;
    case Drag::ColMove:
    case Drag::RowMove: {
        int col = -1;
        int row = -1;
        // The result is ignored on purpose: a column drag needs only col, even when the pointer is
        // below the last row. A miss gives -1, which fails the test against the fixed count, so
        // the last good target is kept.
        MouseToCell(pos, col, row);
        if (drag_ == Drag::ColMove && col >= cols_.fixed)
            dragTarget_ = col;
        if (drag_ == Drag::RowMove && row >= rows_.fixed)
            dragTarget_ = row;
        return;
    }
    case Drag::Select: {
        int col = -1;
        int row = -1;
        if (MouseToCell(pos, col, row) && col >= cols_.fixed && row >= rows_.fixed)
            MoveCurrent(col, row, true);
        return;
    }
    case Drag::None:
        break;
    }
    // With no drag under way, the pointer's shape shows whether a press here would size something.
    // The drags return earlier, so the split cursor stays during sizing even when the pointer
    // leaves the line.
    Drag kind = Drag::None;
    int index = -1;
    if (HitSizingLine(pos, kind, index))
        viewport()->setCursor(kind == Drag::ColSize ? Qt::SplitHCursor : Qt::SplitVCursor);
    else
        viewport()->unsetCursor();
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event) {
    // The drag is cleared before the move is carried out, so code run by MoveColumn() or MoveRow()
    // finds no drag in progress. Releasing another button ends the drag too, without moving
    // anything.
    const Drag drag = drag_;
    drag_ = Drag::None;
    if (event->button() != Qt::LeftButton)
        return;
    if (drag == Drag::ColMove && dragTarget_ != dragIndex_)
        MoveColumn(dragIndex_, dragTarget_);
    else if (drag == Drag::RowMove && dragTarget_ != dragIndex_)
        MoveRow(dragIndex_, dragTarget_);
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The cell hit only serves to rule out the fixed area. ShowEditor() opens on the current cell,
    // which the press before the double click has already set.
    int col = -1;
    int row = -1;
    if (event->button() == Qt::LeftButton && MouseToCell(event->position().toPoint(), col, row) && col >= cols_.fixed &&
        row >= rows_.fixed && (options_ & goEditing))
        ShowEditor();
}
