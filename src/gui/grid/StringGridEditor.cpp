// StringGrid, the in-place editor's life cycle: when it shows, where, how its text is stored.
#include "gui/grid/StringGrid.h"

#include "gui/grid/InplaceEdit.h"

#include <QApplication>
#include <QScopedValueRollback>

// ---- the in-place editor -----------------------------------------------------------------

InplaceEdit* StringGrid::CreateEditor() {
    return new InplaceEdit(this);
}

bool StringGrid::EditorVisible() const {
    return editor_ && inplaceCol_ >= 0 && editor_->isVisible();
}

bool StringGrid::CanEditShow(GridOptions options) {
    const bool active = hasFocus() || (editor_ && editor_->hasFocus());
    return (options & (goRowSelect | goEditing)) == goEditing && editorMode_ &&
           ((options & goAlwaysShowEditor) || active);
}

bool StringGrid::CanEditAcceptKey(QChar) {
    return true;
}

bool StringGrid::CanEditModify() {
    return true;
}

QString StringGrid::GetEditText(int col, int row) {
    return Cells(col, row);
}

void StringGrid::SetEditText(int col, int row, const QString& value) {
    CheckCellIndex(col, row);
    ++editUpdateLock_;
    try {
        if (value != Cells(col, row))
            SetCells(col, row, value);
    } catch (...) {
        --editUpdateLock_;
        throw;
    }
    --editUpdateLock_;
    if (OnSetEditText)
        OnSetEditText(this, col, row, value);
}

void StringGrid::SetEditorMode(bool value) {
    if (value)
        ShowEditor();
    else
        HideEditor();
}

void StringGrid::ShowEditor() {
    editorMode_ = true;
    UpdateEdit();
}

void StringGrid::HideEditor() {
    editorMode_ = (options_ & goAlwaysShowEditor) != 0;
    if (!editor_ || inplaceCol_ < 0)
        return;
    CommitEditor();
    DetachEditor();
}

void StringGrid::CommitEditor() {
    if (!editor_ || inplaceCol_ < 0 || committing_)
        return;
    const QScopedValueRollback guard(committing_, true);
    SetEditText(inplaceCol_, inplaceRow_, editor_->text());
}

void StringGrid::RevertEditor() {
    if (!editor_ || inplaceCol_ < 0)
        return;
    editor_->UpdateContents();
    editor_->SelectAllFromStart();
}

void StringGrid::EditorFocusLost() {
    if (!editor_ || inplaceCol_ < 0 || committing_)
        return;
    CommitEditor();
    QWidget* focus = QApplication::focusWidget();
    if (!(options_ & goAlwaysShowEditor) && focus != this && editor_ && inplaceCol_ >= 0) {
        editorMode_ = false;
        DetachEditor();
    }
}

void StringGrid::DetachEditor() {
    inplaceCol_ = inplaceRow_ = -1;
    HideEditorWidget();
    InvalidateGrid(); // the cell under the editor is drawn by the grid again
}

void StringGrid::HideEditorWidget() {
    // The focus stays with the grid, not with whatever Qt would pick next.
    if (editor_->hasFocus())
        setFocus(Qt::OtherFocusReason);
    editor_->hide();
}

void StringGrid::UpdateEdit() {
    if (!CanEditShow(options_))
        return;
    if (!editor_) {
        editor_ = CreateEditor();
        editor_->hide();
    }
    // A hidden grid fills its editor when it is shown: by then its owner has set the events
    // that style the editor, which a grid still under construction cannot ask yet. (The
    // editor itself is created at once, so that it keeps its place in the focus chain.)
    if (!isVisible())
        return;
    if (cols_.current != inplaceCol_ || rows_.current != inplaceRow_) {
        inplaceCol_ = cols_.current;
        inplaceRow_ = rows_.current;
        editor_->UpdateContents();
        editor_->SelectAllFromStart();
    }
    PlaceEditor();
}

void StringGrid::InvalidateEditor() {
    if (inplaceCol_ < 0 || editUpdateLock_ > 0 || !editor_)
        return;
    inplaceCol_ = inplaceRow_ = -1;
    if (CanEditShow(options_)) {
        UpdateEdit();
        return;
    }
    DetachEditor();
}

void StringGrid::PlaceEditor() {
    if (!editor_ || inplaceCol_ < 0)
        return;
    const QRect rect = CellRect(inplaceCol_, inplaceRow_);
    if (rect.isEmpty() || !isVisible()) {
        HideEditorWidget(); // scrolled away: the editor keeps its cell and comes back with it
        return;
    }
    const bool hadFocus = hasFocus();
    editor_->setGeometry(rect);
    if (!editor_->isVisible()) {
        editor_->show();
        InvalidateCell(inplaceCol_, inplaceRow_);
    }
    if (hadFocus)
        editor_->setFocus(Qt::OtherFocusReason);
}

void StringGrid::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    UpdateScrollBars();
    UpdateEdit();
}
