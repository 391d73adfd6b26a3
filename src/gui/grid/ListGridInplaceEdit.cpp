#include "gui/grid/ListGridInplaceEdit.h"

#include "gui/errors/GuardedCall.h"
#include "gui/grid/PickListBox.h"
#include "gui/platform/WindowSystem.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

bool IsEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Letters a to z match in either case; every other character, umlauts included, only exactly.
QChar UpperAsciiOnly(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 'a' + 'A') : c;
}

} // namespace

ListGridInplaceEdit::ListGridInplaceEdit(ListGrid* grid)
    : InplaceEdit(grid)
    , FButtonWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this)) {
    // The cursor follows the pointer over the button strip.
    setMouseTracking(true);
}

ListGridInplaceEdit::~ListGridInplaceEdit() {
    if (FListVisible)
        qApp->removeEventFilter(this);
}

ListGrid* ListGridInplaceEdit::OwnerGrid() const {
    return qobject_cast<ListGrid*>(Grid());
}

QRect ListGridInplaceEdit::ButtonRect() const {
    if (FInplaceStyle == isPlain)
        return {};
    return {width() - FButtonWidth, 0, FButtonWidth, height()};
}

void ListGridInplaceEdit::UpdateContents() {
    InplaceStyle style = isPlain;
    ListGrid* grid = OwnerGrid();
    if (grid)
        grid->DoGetInplaceStyle(style);
    SetStyle(style);
    if (style == isPickList) {
        std::optional<QStringList> list;
        grid->DoGetPickList(list, FDropDownRows);
        if (!list || list->isEmpty()) {
            SetStyle(isPlain);
        } else {
            FPickListBox->clear();
            FPickListBox->addItems(*list);
        }
    }
    InplaceEdit::UpdateContents();
    // The button and the list are drawn into the editor: the description tells a screen-reader
    // user how to reach them.
    QString keys;
    if (FInplaceStyle == isButton && grid)
        keys = QStringLiteral("Alt+Nach-unten: %1").arg(grid->EditButtonName());
    else if (FInplaceStyle == isPickList)
        keys = QStringLiteral("Alt+Nach-unten: Auswahlliste öffnen");
    setAccessibleDescription(keys);
    if (FPickListBox)
        FPickListBox->setAccessibleName(QStringLiteral("Auswahl für %1").arg(accessibleName()));
}

void ListGridInplaceEdit::SetStyle(InplaceStyle style) {
    // An open list belongs to the old style: left open, Esc could no longer reach it.
    if (style != FInplaceStyle)
        CloseUp(false);
    FInplaceStyle = style;
    if (style == isPickList) {
        if (!FPickListBox) {
            FPickListBox = new PickListBox(this);
            connect(FPickListBox, &PickListBox::MouseUp, this, Guarded(this, &ListGridInplaceEdit::ListMouseUp));
            connect(FPickListBox, &PickListBox::CloseUpRequested, this, Guarded(this, &ListGridInplaceEdit::CloseUp));
        }
        FActiveList = FPickListBox;
    } else {
        FActiveList = nullptr;
    }
    BoundsChanged();
    UpdateCursor(mapFromGlobal(QCursor::pos()));
    update();
}

void ListGridInplaceEdit::BoundsChanged() {
    InplaceEdit::BoundsChanged();
    if (FInplaceStyle == isPlain)
        return;
    // Typed text never runs under the button strip.
    QMargins margins = textMargins();
    margins.setRight(margins.right() + FButtonWidth);
    setTextMargins(margins);
}

bool ListGridInplaceEdit::OwnsWidget(const QWidget* widget) const {
    if (FPickListBox && widget && (widget == FPickListBox || FPickListBox->isAncestorOf(widget)))
        return true;
    return InplaceEdit::OwnsWidget(widget);
}

// --- Painting -------------------------------------------------------------------------------

void ListGridInplaceEdit::paintEvent(QPaintEvent* event) {
    InplaceEdit::paintEvent(event);
    if (FInplaceStyle == isPlain)
        return;
    QPainter painter(this);
    const QRect r = ButtonRect();
    if (FInplaceStyle == isPickList)
        PaintComboArrow(painter, r);
    else if (FInplaceStyle == isButton)
        PaintButton(painter, r);
}

void ListGridInplaceEdit::PaintButton(QPainter& painter, const QRect& r) {
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = r;
    option.state |= FPressed ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);

    // Three black squares; they move by one pixel while the button is down.
    const int s = std::max(1, height() / 8);
    const int d = r.width() / 2 - 1 + (FPressed ? 1 : 0);
    const int top = r.top() + d + 3;
    for (int left : {r.left() + d - 2 * s, r.left() + d, r.left() + d + 2 * s})
        painter.fillRect(QRect(left, top, s, s), Qt::black);
}

void ListGridInplaceEdit::PaintComboArrow(QPainter& painter, const QRect& r) {
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = r;
    if (!FActiveList)
        option.state &= ~QStyle::State_Enabled;
    const bool down = FActiveList && FPressed;
    option.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);

    QStyleOption arrow(option);
    const int side = std::max(1, std::min(r.width(), r.height()) - 6);
    arrow.rect = QRect(0, 0, side, side);
    arrow.rect.moveCenter(r.center() + (down ? QPoint(1, 1) : QPoint()));
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

void ListGridInplaceEdit::UpdateCursor(const QPoint& pos) {
    const bool overButton = ButtonRect().contains(pos);
    setCursor(overButton || isReadOnly() ? Qt::ArrowCursor : Qt::IBeamCursor);
}

// --- Mouse ----------------------------------------------------------------------------------

void ListGridInplaceEdit::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && ButtonRect().contains(pos)) {
        // A press on the strip is the button's alone: the text's caret and selection stay.
        ButtonPress(pos);
        event->accept();
        return;
    }
    InplaceEdit::mousePressEvent(event);
}

void ListGridInplaceEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // A double click on the button does not press it a second time.
    if (ButtonRect().contains(pos)) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && FInplaceStyle != isPlain && isReadOnly()) {
        QPointer<ListGridInplaceEdit> self(this);
        ButtonPress(pos);
        if (!self)
            return;
    }
    InplaceEdit::mouseDoubleClickEvent(event);
}

void ListGridInplaceEdit::ButtonPress(const QPoint& pos) {
    if (FInplaceStyle == isButton) {
        ClickButtonPressed();
    } else if (FInplaceStyle == isPickList) {
        if (FListVisible) {
            CloseUp(false);
        } else {
            FTracking = true;
            TrackButton(pos);
            if (FActiveList)
                DropDown();
        }
    }
}

// The button shows pressed while the grid's handler runs.
void ListGridInplaceEdit::ClickButtonPressed() {
    ListGrid* grid = OwnerGrid();
    if (!grid)
        return;
    QPointer<ListGridInplaceEdit> self(this);
    FPressed = true;
    repaint();
    grid->DoEditButtonClick();
    if (!self)
        return;
    FPressed = false;
    repaint();
}

void ListGridInplaceEdit::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    UpdateCursor(pos);
    if (FListTracking) {
        TrackList(event->globalPosition().toPoint());
        return;
    }
    if (FTracking) {
        TrackButton(pos);
        if (FListVisible) {
            QWidget* listArea = FActiveList->viewport();
            if (listArea->rect().contains(listArea->mapFromGlobal(event->globalPosition().toPoint()))) {
                // The pointer went on into the list: from here on it drags the list's selection.
                StopTracking();
                FListTracking = true;
                TrackList(event->globalPosition().toPoint());
                return;
            }
        }
    }
    InplaceEdit::mouseMoveEvent(event);
}

void ListGridInplaceEdit::TrackList(const QPoint& globalPos) {
    if (!FListVisible)
        return;
    QWidget* listArea = FActiveList->viewport();
    if (QListWidgetItem* item = FActiveList->itemAt(listArea->mapFromGlobal(globalPos)))
        FActiveList->setCurrentItem(item);
}

void ListGridInplaceEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (FListTracking) {
        // The release belongs to the list the pointer was dragged into.
        FListTracking = false;
        if (FListVisible) {
            const QPoint listPos = FActiveList->mapFromGlobal(event->globalPosition().toPoint());
            ListMouseUp(event->button(), event->modifiers(), listPos);
            CloseUp(FActiveList && FActiveList->rect().contains(listPos));
        }
        event->accept();
        return;
    }
    const bool wasPressed = FPressed;
    StopTracking();
    if (event->button() == Qt::LeftButton && FInplaceStyle == isButton && wasPressed) {
        QPointer<ListGridInplaceEdit> self(this);
        if (ListGrid* grid = OwnerGrid())
            grid->DoEditButtonClick();
        if (!self)
            return;
    }
    InplaceEdit::mouseReleaseEvent(event);
}

void ListGridInplaceEdit::TrackButton(const QPoint& pos) {
    const QRect r(width() - FButtonWidth, 0, FButtonWidth, height());
    const bool pressed = r.contains(pos);
    if (pressed != FPressed) {
        FPressed = pressed;
        update(r);
    }
}

void ListGridInplaceEdit::StopTracking() {
    if (!FTracking)
        return;
    TrackButton(QPoint(-1, -1));
    FTracking = false;
}

void ListGridInplaceEdit::ListMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
    if (button == Qt::LeftButton && FActiveList)
        CloseUp(FActiveList->rect().contains(pos));
}

// --- The list -------------------------------------------------------------------------------

void ListGridInplaceEdit::DropDown() {
    if (FListVisible || !FActiveList)
        return;
    PickListBox* list = FActiveList;
    list->setFont(font());
    QPalette pal = list->palette();
    for (auto role : {QPalette::Base, QPalette::Text})
        pal.setColor(role, palette().color(role));
    list->setPalette(pal);

    const int entries = list->count();
    const int rows = (FDropDownRows > 0 && FDropDownRows <= entries) ? FDropDownRows : entries;
    const int frame = 2 * list->frameWidth();
    const int listHeight = list->ItemHeight() * rows + frame;

    const int found = list->FindStringExact(text());
    list->setCurrentRow(found >= 0 ? found : 0);

    const int scrollBar = rows < entries ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) : 0;
    const int clientWidth = std::max(width() - frame - scrollBar, list->WidestEntryWidth());
    list->resize(clientWidth + frame + scrollBar, listHeight);

    // Where the window system places pop-ups itself, it also turns them upward when there is no
    // room below: only it knows where our window lies on the screen.
    const QPoint p = mapToGlobal(QPoint(0, 0));
    int y = p.y() + height();
    if (QScreen* screen = this->screen(); screen && !CompositorPlacesWindows()) {
        const QRect area = screen->geometry();
        if (y + listHeight > area.y() + area.height())
            y = p.y() - listHeight;
    }
    list->move(p.x(), y);
    list->show(); // a window that is mapped anew lies on top
    list->scrollToItem(list->currentItem());
    FListVisible = true;
    qApp->installEventFilter(this);
    update();
    setFocus();
}

void ListGridInplaceEdit::CloseUp(bool accept) {
    if (!FListVisible)
        return;
    StopTracking();
    FListTracking = false;
    QString chosen;
    bool haveChoice = false;
    if (FPickListBox && !FPickListBox->selectedItems().isEmpty()) {
        chosen = FPickListBox->selectedItems().first()->text();
        haveChoice = true;
    }
    FPickListBox->hide();
    FListVisible = false;
    qApp->removeEventFilter(this);
    update();
    ListGrid* grid = OwnerGrid();
    if (!accept || !haveChoice || !grid || !(grid->CanEditModify() || !isReadOnly()))
        return;
    setText(chosen);
    grid->SetCells(grid->Col(), grid->Row(), chosen);
    setModified(true);
}

// A press anywhere outside the editor and its list closes the list, as a click on another
// control would on the desktop this grid comes from.
bool ListGridInplaceEdit::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (FListVisible && watched->isWidgetType() &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
         type == QEvent::NonClientAreaMouseButtonPress)) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget != this && !OwnsWidget(widget))
            CloseUp(false);
    }
    return InplaceEdit::eventFilter(watched, event);
}

void ListGridInplaceEdit::focusOutEvent(QFocusEvent* event) {
    InplaceEdit::focusOutEvent(event);
    // A compositor may hand the keyboard to the list's own pop-up when it appears; the list
    // sends such keys back here.
    if (FListVisible && QGuiApplication::focusWindow() && QGuiApplication::focusWindow() == FActiveList->windowHandle())
        return;
    CloseUp(false);
}

void ListGridInplaceEdit::hideEvent(QHideEvent* event) {
    CloseUp(false);
    StopTracking();
    InplaceEdit::hideEvent(event);
}

// --- Keys -----------------------------------------------------------------------------------

void ListGridInplaceEdit::keyPressEvent(QKeyEvent* event) {
    if (FInplaceStyle == isPickList) {
        int key = event->key();
        DoDropDownKeys(key, event->modifiers());
        if (key == 0) {
            event->accept();
            return;
        }
        if (FListVisible) {
            // The open list has the key; it must not travel on to the grid, which would move the
            // editor to another cell under the open list.
            QCoreApplication::sendEvent(FActiveList, event);
            event->accept();
            return;
        }
    } else if (FInplaceStyle == isButton && event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        // The key is the button's alone: passed on, the grid would take it for Down and move the
        // cursor off the cell whose button it pressed.
        event->accept();
        ClickButtonPressed();
        return;
    }
    InplaceEdit::keyPressEvent(event);
    // A read-only editor eats the characters it refuses, as the grid would otherwise take them
    // as the start of an edit and hand them straight back.
    if (isReadOnly() && !event->text().isEmpty() && event->text().at(0).isPrint())
        event->accept();
}

void ListGridInplaceEdit::DoDropDownKeys(int& key, Qt::KeyboardModifiers shift) {
    const bool alt = shift & Qt::AltModifier;
    if ((IsEnterKey(key) || key == Qt::Key_Escape) && FListVisible && !alt) {
        CloseUp(IsEnterKey(key));
        key = 0;
    } else if ((key == Qt::Key_Up || key == Qt::Key_Down) && alt) {
        if (FListVisible)
            CloseUp(true);
        else
            DropDown();
        key = 0;
    }
}

void ListGridInplaceEdit::KeyDown(int& key, Qt::KeyboardModifiers shift) {
    const Qt::KeyboardModifiers mods = shift & ~Qt::KeypadModifier;
    if (FInplaceStyle == isButton && IsEnterKey(key) && mods == Qt::ControlModifier) {
        // Consumed here, the key never reaches KeyPress: its character is not processed.
        key = 0;
        if (ListGrid* grid = OwnerGrid())
            grid->DoEditButtonClick();
        return;
    }
    InplaceEdit::KeyDown(key, shift);
}

void ListGridInplaceEdit::KeyPress(QChar& key) {
    // The grid sees the key first; refused keys are dropped (with a beep), Tab and Esc swallowed.
    InplaceEdit::KeyPress(key);
    if (key.isNull())
        return;
    if (key.unicode() == 13) {
        ToggleSelectAll();
        key = QChar(0);
        return;
    }
    if (FirstLetterChoice(key))
        key = QChar(0);
}

void ListGridInplaceEdit::ToggleSelectAll() {
    const bool allSelected = hasSelectedText() && selectionStart() == 0 && selectionEnd() == text().size();
    if (allSelected)
        deselect();
    else
        selectAll();
}

// A read-only pick list takes the first entry that begins with the typed letter.
bool ListGridInplaceEdit::FirstLetterChoice(QChar key) {
    if (FInplaceStyle != isPickList || !isReadOnly() || FListVisible || !FActiveList)
        return false;
    const QChar wanted = UpperAsciiOnly(key);
    for (int row = 0; row < FActiveList->count(); ++row) {
        const QString entry = FActiveList->item(row)->text();
        if (entry.isEmpty() || UpperAsciiOnly(entry.at(0)) != wanted)
            continue;
        setText(entry);
        if (ListGrid* grid = OwnerGrid())
            grid->SetEditText(grid->Col(), grid->Row(), entry);
        setModified(true);
        return true;
    }
    return false;
}
