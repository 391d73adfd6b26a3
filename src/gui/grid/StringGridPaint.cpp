// StringGrid, painting: the canvas handlers draw on, and the loop over the visible cells.
#include "gui/grid/StringGrid.h"

#include "gui/grid/InplaceEdit.h"
#include "gui/widgets/FocusFrame.h"

#include <QFontMetrics>
#include <QPainter>

// ---- GridCanvas -----------------------------------------------------------------------------

void GridCanvas::FillRect(const QRect& rect) {
    // The canvas has a painter only while paintEvent() runs; at other times the drawing calls do
    // nothing. With Qt::NoBrush, text goes over whatever is already there.
    if (painter_ && Brush.style() != Qt::NoBrush)
        painter_->fillRect(rect, Brush);
}

void GridCanvas::TextOut(int x, int y, const QString& text) {
    if (!painter_)
        return;
    // y is the top of the text, while drawText() wants the baseline, hence the ascent: y 10 with
    // an ascent of 12 draws at 22. Only the text's own box is filled. The font and pen stay set on
    // the painter afterwards.
    const QFontMetrics metrics(Font);
    const QRect back(x, y, metrics.horizontalAdvance(text), metrics.height());
    FillRect(back);
    painter_->setFont(Font);
    painter_->setPen(Font.Color);
    painter_->drawText(QPoint(x, y + metrics.ascent()), text);
}

void GridCanvas::TextRect(const QRect& rect, int x, int y, const QString& text) {
    if (!painter_)
        return;
    // The whole rectangle is filled, however short the text.
    FillRect(rect);
    painter_->save();
    // Intersecting keeps any clip already in force, so text can be cut shorter but never reach
    // outside it. The save and restore around it drop the clip, font and pen again.
    painter_->setClipRect(rect, Qt::IntersectClip);
    painter_->setFont(Font);
    painter_->setPen(Font.Color);
    painter_->drawText(QPoint(x, y + QFontMetrics(Font).ascent()), text);
    painter_->restore();
}

// The text is not looked at: the result is the height of one line in the current font, even for
// empty text. Measuring needs no painter, so it also works outside painting.
int GridCanvas::TextHeight(const QString&) const {
    return QFontMetrics(Font).height();
}

int GridCanvas::TextWidth(const QString& text) const {
    return QFontMetrics(Font).horizontalAdvance(text);
}

// ---- painting ----------------------------------------------------------------------------

void StringGrid::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    // The canvas only borrows this local painter. It has to be cleared on both ways out, since a
    // handler may throw and the pointer would otherwise outlive the painter.
    canvas_.painter_ = &painter;
    try {
        Paint();
    } catch (...) {
        canvas_.painter_ = nullptr;
        throw;
    }
    canvas_.painter_ = nullptr;
}

// Lines are drawn just outside the cell, right and below, each longer by the line width so that
// the corner between them is filled. For a 64 by 20 cell at 0,0 and width 1, right() is 63, so the
// vertical line stands at x 64 and is 21 high.
void StringGrid::DrawGridLines(QPainter& painter, const QRect& cell, bool fixed) {
    if (gridLineWidth_ <= 0)
        return;
    const bool vertical = options_ & (fixed ? goFixedVertLine : goVertLine);
    const bool horizontal = options_ & (fixed ? goFixedHorzLine : goHorzLine);
    const QColor color = fixed ? palette().color(QPalette::Shadow) : palette().color(QPalette::Mid);
    if (vertical)
        painter.fillRect(QRect(cell.right() + 1, cell.top(), gridLineWidth_, cell.height() + gridLineWidth_), color);
    if (horizontal)
        painter.fillRect(QRect(cell.left(), cell.bottom() + 1, cell.width() + gridLineWidth_, gridLineWidth_), color);
}

void StringGrid::Paint() {
    QPainter& painter = *canvas_.painter_;
    const QColor background = palette().color(QPalette::Base);
    painter.fillRect(viewport()->rect(), background);
    const bool active = hasFocus() || (editor_ && editor_->hasFocus());
    const bool editorShown = EditorVisible();

    // Rows on screen: the fixed ones, then from TopRow on; columns likewise.
    std::vector<int> rows;
    std::vector<int> rowTops;
    Layout(rows_).ForEachOnScreen([&](int row, int top) {
        rows.push_back(row);
        rowTops.push_back(top);
    });
    std::vector<int> cols;
    std::vector<int> colLefts;
    Layout(cols_).ForEachOnScreen([&](int col, int left) {
        cols.push_back(col);
        colLefts.push_back(left);
    });

    for (size_t ri = 0; ri < rows.size(); ++ri) {
        const int r = rows[ri];
        for (size_t ci = 0; ci < cols.size(); ++ci) {
            const int c = cols[ci];
            const QRect rect(colLefts[ci], rowTops[ri], ColWidths(c), RowHeights(r));
            const bool fixed = r < rows_.fixed || c < cols_.fixed;
            // The lines come before the checks below, so a cell of zero size and the cell under
            // the editor get theirs as well.
            DrawGridLines(painter, rect, fixed);
            if (rect.width() <= 0 || rect.height() <= 0)
                continue;
            // The editor covers this cell, so OnDrawCell is not called for it while the editor
            // shows.
            if (editorShown && c == inplaceCol_ && r == inplaceRow_)
                continue;
            GridDrawState state;
            if (fixed) {
                state |= gdFixed;
            } else {
                // With goRowSelect the whole current row is selected, but the focus still belongs
                // to the one current cell.
                const bool current = (r == rows_.current) && (c == cols_.current || (options_ & goRowSelect));
                if (current)
                    state |= gdSelected;
                if (r == rows_.current && c == cols_.current && active)
                    state |= gdFocused;
            }
            // Font and brush are set anew for every cell, because an OnDrawCell handler may have
            // changed them for the one before.
            canvas_.Font = CellFont(font(), palette().color(QPalette::Text));
            if (defaultDrawing_) {
                if (fixed) {
                    canvas_.Brush = QBrush(fixedColor_);
                    canvas_.Font.Color = palette().color(QPalette::ButtonText);
                } else if ((state & gdSelected) &&
                           (!(state & gdFocused) || (options_ & (goDrawFocusSelected | goRowSelect)))) {
                    // A selected cell is highlighted when it lacks the focus, or when
                    // goDrawFocusSelected or goRowSelect is set. Otherwise the focused cell keeps
                    // the plain background and is marked by its frame alone, and turns highlighted
                    // once the grid loses the focus.
                    canvas_.Brush = QBrush(palette().color(QPalette::Highlight));
                    canvas_.Font.Color = palette().color(QPalette::HighlightedText);
                } else {
                    canvas_.Brush = QBrush(background);
                }
                canvas_.FillRect(rect);
            } else {
                // Without default drawing the brush is only prepared for the handler; the cell
                // itself is not filled.
                canvas_.Brush = QBrush(background);
            }
            // A clip or transform that a handler leaves on the painter ends with its cell. The
            // focus frame follows after the restore, on top of what the handler drew.
            painter.save();
            DrawCell(c, r, rect, state);
            painter.restore();
            // The style's focus rectangle is faint or, until a key moved the focus, missing.
            if (defaultDrawing_ && (state & gdFocused) && !(options_ & goRowSelect))
                FocusFrame::Paint(painter, rect, palette());
        }
    }
}

// The handler draws after the default text and so over it. Without default drawing the cell shows
// only what the handler draws.
void StringGrid::DrawCell(int col, int row, const QRect& rect, GridDrawState state) {
    if (defaultDrawing_)
        canvas_.TextRect(rect, rect.left() + 2, rect.top() + 2, Cells(col, row));
    if (OnDrawCell)
        OnDrawCell(this, col, row, rect, state);
}

bool StringGrid::viewportEvent(QEvent* event) {
    return QAbstractScrollArea::viewportEvent(event);
}
