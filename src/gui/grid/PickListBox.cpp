#include "gui/grid/PickListBox.h"

#include "gui/platform/WindowSystem.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QStyledItemDelegate>

#include <algorithm>
#include <chrono>

namespace {

std::int64_t SteadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Every entry gets the list's one item height, so that the height of the list shows whole entries.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    explicit FixedHeightDelegate(PickListBox* list)
        : QStyledItemDelegate(list)
        , list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), list_->ItemHeight()};
    }

private:
    PickListBox* list_;
};

} // namespace

PickListBox::PickListBox(QWidget* owner)
    : QListWidget(owner) {
    // Top-most, borderless, never activated and never focused.
    setWindowFlags(DropDownWindowFlags());
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setItemDelegate(new FixedHeightDelegate(this));
    setObjectName(QStringLiteral("PickListBox"));
    ApplyFocusLookToSelection();
    hide();
}

void PickListBox::ApplyFocusLookToSelection() {
    // The list's window is never active; its selection should still look like a focused one.
    QPalette pal = palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    setPalette(pal);
}

int PickListBox::ItemHeight() const {
    return std::max(11, fontMetrics().height() + 2);
}

int PickListBox::WidestEntryWidth() const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int widest = 0;
    for (int row = 0; row < count(); ++row) {
        QModelIndex index = indexFromItem(item(row));
        widest = std::max(widest, itemDelegate()->sizeHint(option, index).width());
    }
    return widest;
}

bool PickListBox::SelectString(const QString& text) {
    for (int row = 0; row < count(); ++row) {
        if (item(row)->text().startsWith(text, Qt::CaseInsensitive)) {
            setCurrentRow(row);
            return true;
        }
    }
    return false;
}

int PickListBox::FindStringExact(const QString& text) const {
    for (int row = 0; row < count(); ++row) {
        if (item(row)->text().compare(text, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

void PickListBox::SetTickSource(TickSource source) {
    tickSource_ = std::move(source);
}

void PickListBox::keyPressEvent(QKeyEvent* event) {
    // A key from the window system itself means a compositor gave the list the keyboard: the
    // editor decides what the list gets, as it does for every other key.
    if (event->spontaneous() && parentWidget()) {
        QCoreApplication::sendEvent(parentWidget(), event);
        return;
    }
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Escape)
        searchText_.clear();
    const QString text = event->text();
    const bool searchChar = text.size() == 1 && text.at(0).unicode() >= 32 && text.at(0).unicode() != 127 &&
                            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!searchChar) {
        QListWidget::keyPressEvent(event);
        return;
    }
    const std::int64_t now = tickSource_ ? tickSource_() : SteadyMilliseconds();
    if (now - searchTime_ > SearchPauseMs)
        searchText_.clear();
    searchTime_ = now;
    if (searchText_.size() < MaxSearchLength)
        searchText_ += text;
    SelectString(searchText_);
    event->accept();
}

void PickListBox::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    // Qt delivers the release in the viewport's coordinates; the list's own rectangle decides.
    const QPoint pos = viewport()->mapTo(this, event->position().toPoint());
    emit MouseUp(event->button(), event->modifiers(), pos);
    emit CloseUpRequested(rect().contains(pos));
}
