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
    , buttonWidth_(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this)) {
    // The cursor follows the pointer over the button strip.
    setMouseTracking(true);
}

ListGridInplaceEdit::~ListGridInplaceEdit() {
    if (listVisible_)
        qApp->removeEventFilter(this);
}

ListGrid* ListGridInplaceEdit::OwnerGrid() const {
    return qobject_cast<ListGrid*>(Grid());
}

QRect ListGridInplaceEdit::ButtonRect() const {
    if (inplaceStyle_ == isPlain)
        return {};
    return {width() - buttonWidth_, 0, buttonWidth_, height()};
}

void ListGridInplaceEdit::UpdateContents() {
    InplaceStyle style = isPlain;
    ListGrid* grid = OwnerGrid();
    if (grid)
        grid->QueryInplaceStyle(style);
    SetStyle(style);
    if (style == isPickList) {
        std::optional<QStringList> list;
        grid->QueryPickList(list, dropDownRows_);
        if (!list || list->isEmpty()) {
            SetStyle(isPlain);
        } else {
            pickList_->clear();
            pickList_->addItems(*list);
        }
    }
    InplaceEdit::UpdateContents();
    // The button and the list are drawn into the editor: the description tells a screen-reader
    // user how to reach them.
    QString keys;
    if (inplaceStyle_ == isButton && grid)
        keys = QStringLiteral("Alt+Nach-unten: %1").arg(grid->EditButtonName());
    else if (inplaceStyle_ == isPickList)
        keys = QStringLiteral("Alt+Nach-unten: Auswahlliste öffnen");
    setAccessibleDescription(keys);
    if (pickList_)
        pickList_->setAccessibleName(QStringLiteral("Auswahl für %1").arg(accessibleName()));
}

void ListGridInplaceEdit::SetStyle(InplaceStyle style) {
    // An open list belongs to the old style: left open, Esc could no longer reach it.
    if (style != inplaceStyle_)
        CloseUp(false);
    inplaceStyle_ = style;
    if (style == isPickList) {
        if (!pickList_) {
            pickList_ = new PickListBox(this);
            connect(pickList_, &PickListBox::MouseUp, this, Guarded(this, &ListGridInplaceEdit::ListMouseUp));
            connect(pickList_, &PickListBox::CloseUpRequested, this, Guarded(this, &ListGridInplaceEdit::CloseUp));
        }
        activeList_ = pickList_;
    } else {
        activeList_ = nullptr;
    }
    BoundsChanged();
    UpdateCursor(mapFromGlobal(QCursor::pos()));
    update();
}

void ListGridInplaceEdit::BoundsChanged() {
    InplaceEdit::BoundsChanged();
    if (inplaceStyle_ == isPlain)
        return;
    // Typed text never runs under the button strip.
    QMargins margins = textMargins();
    margins.setRight(margins.right() + buttonWidth_);
    setTextMargins(margins);
}

bool ListGridInplaceEdit::OwnsWidget(const QWidget* widget) const {
    if (pickList_ && widget && (widget == pickList_ || pickList_->isAncestorOf(widget)))
        return true;
    return InplaceEdit::OwnsWidget(widget);
}

// --- Painting -------------------------------------------------------------------------------

void ListGridInplaceEdit::paintEvent(QPaintEvent* event) {
    InplaceEdit::paintEvent(event);
    if (inplaceStyle_ == isPlain)
        return;
    QPainter painter(this);
    const QRect r = ButtonRect();
    if (inplaceStyle_ == isPickList)
        PaintComboArrow(painter, r);
    else if (inplaceStyle_ == isButton)
        PaintButton(painter, r);
    PaintFocusFrame(painter);
}

void ListGridInplaceEdit::PaintButton(QPainter& painter, const QRect& r) {
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = r;
    option.state |= pressed_ ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);

    // Three black squares; they move by one pixel while the button is down.
    const int s = std::max(1, height() / 8);
    const int d = r.width() / 2 - 1 + (pressed_ ? 1 : 0);
    const int top = r.top() + d + 3;
    for (int left : {r.left() + d - 2 * s, r.left() + d, r.left() + d + 2 * s})
        painter.fillRect(QRect(left, top, s, s), Qt::black);
}

void ListGridInplaceEdit::PaintComboArrow(QPainter& painter, const QRect& r) {
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = r;
    if (!activeList_)
        option.state &= ~QStyle::State_Enabled;
    const bool down = activeList_ && pressed_;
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
        PressButton(pos);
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
    if (event->button() == Qt::LeftButton && inplaceStyle_ != isPlain && isReadOnly()) {
        QPointer<ListGridInplaceEdit> self(this);
        PressButton(pos);
        if (!self)
            return;
    }
    InplaceEdit::mouseDoubleClickEvent(event);
}

void ListGridInplaceEdit::PressButton(const QPoint& pos) {
    if (inplaceStyle_ == isButton) {
        ClickButton();
    } else if (inplaceStyle_ == isPickList) {
        if (listVisible_) {
            CloseUp(false);
        } else {
            tracking_ = true;
            TrackButton(pos);
            if (activeList_)
                DropDown();
        }
    }
}

// The button shows pressed while the grid's handler runs.
void ListGridInplaceEdit::ClickButton() {
    ListGrid* grid = OwnerGrid();
    if (!grid)
        return;
    QPointer<ListGridInplaceEdit> self(this);
    pressed_ = true;
    repaint();
    grid->ClickEditButton();
    if (!self)
        return;
    pressed_ = false;
    repaint();
}

void ListGridInplaceEdit::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    UpdateCursor(pos);
    if (listTracking_) {
        TrackList(event->globalPosition().toPoint());
        return;
    }
    if (tracking_) {
        TrackButton(pos);
        if (listVisible_) {
            QWidget* listArea = activeList_->viewport();
            if (listArea->rect().contains(listArea->mapFromGlobal(event->globalPosition().toPoint()))) {
                // The pointer went on into the list: from here on it drags the list's selection.
                StopTracking();
                listTracking_ = true;
                TrackList(event->globalPosition().toPoint());
                return;
            }
        }
    }
    InplaceEdit::mouseMoveEvent(event);
}

void ListGridInplaceEdit::TrackList(const QPoint& globalPos) {
    if (!listVisible_)
        return;
    QWidget* listArea = activeList_->viewport();
    if (QListWidgetItem* item = activeList_->itemAt(listArea->mapFromGlobal(globalPos)))
        activeList_->setCurrentItem(item);
}

void ListGridInplaceEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (listTracking_) {
        // The release belongs to the list the pointer was dragged into.
        listTracking_ = false;
        if (listVisible_) {
            const QPoint listPos = activeList_->mapFromGlobal(event->globalPosition().toPoint());
            ListMouseUp(event->button(), event->modifiers(), listPos);
            CloseUp(activeList_ && activeList_->rect().contains(listPos));
        }
        event->accept();
        return;
    }
    const bool wasPressed = pressed_;
    StopTracking();
    if (event->button() == Qt::LeftButton && inplaceStyle_ == isButton && wasPressed) {
        QPointer<ListGridInplaceEdit> self(this);
        if (ListGrid* grid = OwnerGrid())
            grid->ClickEditButton();
        if (!self)
            return;
    }
    InplaceEdit::mouseReleaseEvent(event);
}

void ListGridInplaceEdit::TrackButton(const QPoint& pos) {
    const QRect r(width() - buttonWidth_, 0, buttonWidth_, height());
    const bool pressed = r.contains(pos);
    if (pressed != pressed_) {
        pressed_ = pressed;
        update(r);
    }
}

void ListGridInplaceEdit::StopTracking() {
    if (!tracking_)
        return;
    TrackButton(QPoint(-1, -1));
    tracking_ = false;
}

void ListGridInplaceEdit::ListMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
    if (button == Qt::LeftButton && activeList_)
        CloseUp(activeList_->rect().contains(pos));
}

// --- The list -------------------------------------------------------------------------------

void ListGridInplaceEdit::DropDown() {
    if (listVisible_ || !activeList_)
        return;
    PickListBox* list = activeList_;
    list->setFont(font());
    QPalette pal = list->palette();
    for (auto role : {QPalette::Base, QPalette::Text})
        pal.setColor(role, palette().color(role));
    list->setPalette(pal);

    const int entries = list->count();
    const int rows = (dropDownRows_ > 0 && dropDownRows_ <= entries) ? dropDownRows_ : entries;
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
    listVisible_ = true;
    qApp->installEventFilter(this);
    update();
    setFocus();
}

void ListGridInplaceEdit::CloseUp(bool accept) {
    if (!listVisible_)
        return;
    StopTracking();
    listTracking_ = false;
    QString chosen;
    bool haveChoice = false;
    if (pickList_ && !pickList_->selectedItems().isEmpty()) {
        chosen = pickList_->selectedItems().first()->text();
        haveChoice = true;
    }
    pickList_->hide();
    listVisible_ = false;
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
    if (listVisible_ && watched->isWidgetType() &&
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
    if (listVisible_ && QGuiApplication::focusWindow() && QGuiApplication::focusWindow() == activeList_->windowHandle())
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
    if (inplaceStyle_ == isPickList) {
        int key = event->key();
        HandleDropDownKeys(key, event->modifiers());
        if (key == 0) {
            event->accept();
            return;
        }
        if (listVisible_) {
            // The open list has the key; it must not travel on to the grid, which would move the
            // editor to another cell under the open list.
            QCoreApplication::sendEvent(activeList_, event);
            event->accept();
            return;
        }
    } else if (inplaceStyle_ == isButton && event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        // The key is the button's alone: passed on, the grid would take it for Down and move the
        // cursor off the cell whose button it pressed.
        event->accept();
        ClickButton();
        return;
    }
    InplaceEdit::keyPressEvent(event);
    // A read-only editor eats the characters it refuses, as the grid would otherwise take them
    // as the start of an edit and hand them straight back.
    if (isReadOnly() && !event->text().isEmpty() && event->text().at(0).isPrint())
        event->accept();
}

void ListGridInplaceEdit::HandleDropDownKeys(int& key, Qt::KeyboardModifiers shift) {
    const bool alt = shift & Qt::AltModifier;
    if ((IsEnterKey(key) || key == Qt::Key_Escape) && listVisible_ && !alt) {
        CloseUp(IsEnterKey(key));
        key = 0;
    } else if ((key == Qt::Key_Up || key == Qt::Key_Down) && alt) {
        if (listVisible_)
            CloseUp(true);
        else
            DropDown();
        key = 0;
    }
}

void ListGridInplaceEdit::KeyDown(int& key, Qt::KeyboardModifiers shift) {
    const Qt::KeyboardModifiers mods = shift & ~Qt::KeypadModifier;
    if (inplaceStyle_ == isButton && IsEnterKey(key) && mods == Qt::ControlModifier) {
        // Consumed here, the key never reaches KeyPress: its character is not processed.
        key = 0;
        if (ListGrid* grid = OwnerGrid())
            grid->ClickEditButton();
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
        SelectAllFromStart();
}

// A read-only pick list takes the first entry that begins with the typed letter.
bool ListGridInplaceEdit::FirstLetterChoice(QChar key) {
    if (inplaceStyle_ != isPickList || !isReadOnly() || listVisible_ || !activeList_)
        return false;
    const QChar wanted = UpperAsciiOnly(key);
    for (int row = 0; row < activeList_->count(); ++row) {
        const QString entry = activeList_->item(row)->text();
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
