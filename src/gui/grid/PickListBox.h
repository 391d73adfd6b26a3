// The drop-down list of the grid's in-place editor: a borderless, top-most window that never takes
// the keyboard focus. The editor keeps the focus and passes the keys on to the list.
#pragma once

#include <QListWidget>
#include <QString>

#include <cstdint>
#include <functional>

class QKeyEvent;
class QMouseEvent;

class PickListBox : public QListWidget {
    Q_OBJECT
public:
    // Milliseconds of a steady clock; only differences matter.
    using TickSource = std::function<std::int64_t()>;

    static constexpr int MaxSearchLength = 32;
    static constexpr std::int64_t SearchPauseMs = 2000;

    // The owner is the editor that drops the list down; the list lives as long as it does.
    explicit PickListBox(QWidget* owner);

    // Height of one entry, from the font; the list always shows whole entries.
    int ItemHeight() const;
    // Width of the widest entry with the item's text margins, in the list's font.
    int WidestEntryWidth() const;
    // Selects the first entry that begins with `text`, ignoring case; no match keeps the selection.
    bool SelectString(const QString& text);
    // Index of the entry equal to `text`, ignoring case, or -1.
    int FindStringExact(const QString& text) const;

    QString SearchText() const { return searchText_; }
    // Replaces the clock of the incremental search; an empty function restores the steady clock.
    void SetTickSource(TickSource source);

signals:
    // Fired on every mouse release inside the list's window, before the list asks to close.
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    // The list wants to close: `accept` when the release happened inside the list.
    void CloseUpRequested(bool accept);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ApplyFocusLookToSelection();

    QString searchText_;
    std::int64_t searchTime_ = 0;
    TickSource tickSource_;
};
