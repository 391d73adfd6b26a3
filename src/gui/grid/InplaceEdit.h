// The single-line editor a StringGrid places over its current cell.
//
// Contract with the grid:
// - The grid creates it through its virtual CreateEditor(), owns it (child of the viewport) and
//   keeps it for its whole life; it is shown, moved and filled by the grid only.
// - UpdateContents() runs every time the editor is filled for a cell: when it is shown, when it
//   moves to another cell and when its cell's text is changed from outside. The base takes the
//   text from Grid()->GetEditText(col, row), selects it all and clears the modified flag.
//   Derived editors fetch their style there, then call the base.
// - BoundsChanged() runs after every change of the editor's geometry (and after the base's
//   UpdateContents); the base sets the text margins (2 px left and top).
// - The text reaches the cell only through Grid()->SetEditText(col, row, text), done by the
//   grid (Tab, moving the current cell, HideEditor, focus-out). An editor that chooses a text
//   itself (a pick list) may write it with SetEditText or SetCells as well.
// - Keys: keyPressEvent first calls KeyDown(key, modifiers) (key = Qt::Key, 0 = consumed),
//   then KeyPress(ch) with the key's character (KeyChar: Backspace 8, Tab 9, Enter 13, Esc 27,
//   Ctrl+V 22, Ctrl+X 24, else the typed character; 0 = consumed), then the line edit's own
//   handling. The base KeyDown passes Up, Down, Page Up/Down, Escape, Tab/Backtab (without
//   Alt and Ctrl), Insert without modifiers, and Left/Right/Home/End at the text's edges when the
//   grid always shows its editor, on to Grid()->KeyDown; F2 ends the selection with the cursor
//   at the end of the text, and Ctrl+Tab goes on to the grid's parents. The base KeyPress lets
//   Grid()->KeyPress see the key first, drops refused characters with a beep and keys the grid
//   does not allow to modify, and swallows Tab and Escape.
// - Focus moving to a widget for which OwnsWidget() is true (children of the editor, a pop-up
//   list of the editor) is no focus-out; any other focus-out, also a modal window opening over
//   the editor, commits the text once (never re-entrant).
#pragma once

#include <QLineEdit>

class QPainter;
class StringGrid;

class InplaceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit InplaceEdit(StringGrid* grid);
    ~InplaceEdit() override;

    StringGrid* Grid() const { return grid_; }

    virtual void UpdateContents();
    virtual void BoundsChanged();
    virtual void KeyDown(int& key, Qt::KeyboardModifiers shift);
    virtual void KeyPress(QChar& key);
    // Whether `widget` belongs to the editor, so that focus moving to it is no focus-out.
    virtual bool OwnsWidget(const QWidget* widget) const;

    // Selects the whole text with the cursor at its start, so that a text wider than the cell
    // shows its beginning while typing still replaces it.
    void SelectAllFromStart();

    // The character a key event stands for in KeyPress (0 when none).
    static QChar KeyChar(const QKeyEvent* event);
    // A plain Enter belongs to the default button of the dialog around `widget`, as in any
    // dialog; the grid and its editor see Enter only in a window without one. True when the
    // button was pressed (the event is then accepted, and `widget` may be gone).
    static bool PressDefaultButton(const QWidget* widget, QKeyEvent* event);
    // Ctrl+Tab and Ctrl+Shift+Tab, which neither the grid nor its editor keep.
    static bool IsCtrlTab(const QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The focus frame around the whole editor, while it has the focus.
    void PaintFocusFrame(QPainter& painter);
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;

private:
    bool IsWindowCommandKey(const QKeyEvent& key) const;

    StringGrid* grid_;
};
