// The in-place editor of ListGrid, with three styles chosen per cell by the grid's
// GetInplaceStyle each time the editor is filled:
// - isPlain: the grid's plain editor;
// - isButton: a push button with three dots at the right edge; a press fires the grid's
//   OnEditButtonClick (also Alt+Down and Ctrl+Enter), the button drawn pressed meanwhile;
// - isPickList: a combo arrow at the right edge that drops down a list of texts supplied by the
//   grid's GetPickList; the chosen entry goes into the editor and the cell.
// The button strip is as wide as the style's vertical scroll bar, and the text stays left of it.
// The dropped-down list never takes the focus: the editor keeps it and passes keys on.
#pragma once

#include "gui/grid/InplaceEdit.h"
#include "gui/grid/ListGrid.h"

#include <QRect>

class PickListBox;

class ListGridInplaceEdit : public InplaceEdit {
    Q_OBJECT
public:
    explicit ListGridInplaceEdit(ListGrid* grid);
    ~ListGridInplaceEdit() override;

    InplaceStyle Style() const { return inplaceStyle_; }
    void SetStyle(InplaceStyle style);

    // Opens the list below the editor (above when the screen ends first); nothing when it is open
    // already or the cell has no list.
    void DropDown();
    // Closes the list; with `accept` the selected entry becomes the editor's and the cell's text.
    // Nothing when the list is closed.
    void CloseUp(bool accept);

    bool ListVisible() const { return listVisible_; }
    bool Pressed() const { return pressed_; }
    bool Tracking() const { return tracking_; }
    int ButtonWidth() const { return buttonWidth_; }
    int DropDownRows() const { return dropDownRows_; }
    // The button strip in the editor's coordinates; empty in the plain style.
    QRect ButtonRect() const;
    // Created on the first use of the pick-list style, then kept; null before.
    PickListBox* PickList() const { return pickList_; }

    void UpdateContents() override;
    void BoundsChanged() override;
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void KeyPress(QChar& key) override;
    bool OwnsWidget(const QWidget* widget) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ListGrid* OwnerGrid() const;
    void PressButton(const QPoint& pos);
    void ClickButton();
    void HandleDropDownKeys(int& key, Qt::KeyboardModifiers shift);
    void ListMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    void TrackButton(const QPoint& pos);
    void StopTracking();
    void TrackList(const QPoint& globalPos);
    bool FirstLetterChoice(QChar key);
    void ToggleSelectAll();
    void UpdateCursor(const QPoint& pos);
    void PaintButton(QPainter& painter, const QRect& r);
    void PaintComboArrow(QPainter& painter, const QRect& r);

    int buttonWidth_ = 0;
    PickListBox* pickList_ = nullptr;
    PickListBox* activeList_ = nullptr;
    InplaceStyle inplaceStyle_ = isPlain;
    bool listVisible_ = false;
    bool tracking_ = false;
    bool pressed_ = false;
    int dropDownRows_ = 0;
    // The mouse went on from the button into the dropped-down list and now drags its selection.
    bool listTracking_ = false;
};
