/*
 * Paints a focus frame as nested one-pixel rings, and gives the tab widget a bar that draws this
 * frame over its normal painting.
 */
#include "gui/widgets/FocusFrame.h"

#include <QPainter>
#include <QPalette>
#include <QTabBar>

QColor FocusFrame::Color(const QPalette& palette) {
    // The Active group keeps the colour the same in an inactive window; 125 divides the brightness
    // by 1.25, so 200 becomes 160.
    return palette.color(QPalette::Active, QPalette::Highlight).darker(125);
}

void FocusFrame::Paint(QPainter& painter, const QRect& rect, const QPalette& palette) {
    const QColor color = Color(palette);
    for (int i = 0; i < Width; ++i) {
        const QRect r = rect.adjusted(i, i, -i, -i);
        // A ring needs two pixels each way, so tiny rectangles get fewer rings.
        if (r.width() < 2 || r.height() < 2)
            break;
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), color);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), color);
    }
}

namespace {
class FocusTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    void paintEvent(QPaintEvent* event) override {
        QTabBar::paintEvent(event);
        if (!hasFocus() || currentIndex() < 0)
            return;
        QPainter painter(this);
        FocusFrame::Paint(painter, tabRect(currentIndex()).adjusted(3, 3, -3, -2), palette());
    }
};
} // namespace

FocusTabWidget::FocusTabWidget(QWidget* parent)
    : QTabWidget(parent) {
    // Qt wants the bar replaced before any page is added.
    setTabBar(new FocusTabBar(this));
}
