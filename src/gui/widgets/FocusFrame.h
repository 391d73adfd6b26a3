// The mark of the keyboard focus inside a control: a frame as clear as the outline of a focused
// button, drawn where the style's own focus mark is faint or missing (a list's current cell,
// a page tab).
#pragma once

#include <QTabWidget>

class QColor;
class QPainter;
class QPalette;
class QRect;

namespace FocusFrame {
inline constexpr int Width = 2;
// The highlight colour a shade darker, as a focused button's outline, so that the frame shows
// also around selected text.
QColor Color(const QPalette& palette);
// Draws the frame just inside `rect`.
void Paint(QPainter& painter, const QRect& rect, const QPalette& palette);
} // namespace FocusFrame

// A tab widget whose tab bar frames the current tab while the bar has the focus.
class FocusTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit FocusTabWidget(QWidget* parent = nullptr);
};
