// A general string grid on Qt Widgets: cell texts addressed by column and row, fixed rows and
// columns that stay in place while the rest scrolls, a current cell moved by keys and mouse,
// row/column moving and sizing by dragging, and an in-place editor.
//
// Cost rules: painting touches only the visible cells; cell texts live in GridCells, so filling
// or reading a grid is linear in its size. Texts of rows and columns that a smaller
// RowCount or ColCount cut off are kept until they are overwritten or cleared.
#pragma once

#include "gui/grid/GridAxis.h"
#include "gui/grid/GridCells.h"

#include <QAbstractScrollArea>
#include <QBrush>
#include <QFlags>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPainter;
class QScrollBar;
class InplaceEdit;

enum GridOption : quint32 {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14,
};
Q_DECLARE_FLAGS(GridOptions, GridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(GridOptions)

enum GridDrawStateFlag : quint8 { gdSelected = 1u << 0, gdFocused = 1u << 1, gdFixed = 1u << 2 };
Q_DECLARE_FLAGS(GridDrawState, GridDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(GridDrawState)

// A font with its colour, as cell handlers change it.
class CellFont : public QFont {
public:
    CellFont() = default;
    CellFont(const QFont& font, const QColor& color)
        : QFont(font)
        , Color(color) {}
    QColor Color = Qt::black;
};

// The drawing surface of one paint: the brush fills, the font writes. Handlers change Brush and
// Font; the next text output uses them. Valid only while the grid paints (Painter() non-null).
class GridCanvas {
public:
    QBrush Brush;
    CellFont Font;

    QPainter* Painter() const { return painter_; }
    // Fills `rect` with the brush.
    void FillRect(const QRect& rect);
    // Text with its top-left corner at (x, y); the background behind the characters only is
    // filled with the brush (unless the brush is empty); not clipped.
    void TextOut(int x, int y, const QString& text);
    // Fills `rect` with the brush, then draws the text at (x, y) clipped to `rect`.
    void TextRect(const QRect& rect, int x, int y, const QString& text);
    int TextHeight(const QString& text) const;
    int TextWidth(const QString& text) const;

private:
    friend class StringGrid;
    QPainter* painter_ = nullptr;
};

class StringGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);
    ~StringGrid() override;

    // Largest RowCount / ColCount (and cell index), and largest RowCount x ColCount, the grid
    // accepts; beyond them the setters raise Exception("Grid too large for operation"). The
    // product bounds every whole-grid pass (saving, clearing) to a few seconds at most.
    static constexpr int MaxRowCount = 2'000'000;
    static constexpr int MaxColCount = 10'000;
    static constexpr long long MaxCellCount = 20'000'000;

    // Cells. An unset cell, or one outside the stored range or with a negative index, reads
    // as empty. A cell the grid can hold has 0 <= col < MaxColCount and 0 <= row < MaxRowCount;
    // writing any other raises Exception("Grid index out of range") and changes nothing.
    // Any SetCells on the editor's cell (even with the text it holds; only an empty text on an
    // empty cell is no change), a ClearRow of its row and any row or column move refill a shown editor
    // from its cell: text typed but not yet stored is dropped, and a subclass's editor styles
    // itself anew. Store the editor's text first (CommitEditor) to keep it.
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    // The texts of a row, ColCount entries.
    QStringList RowTexts(int row) const;
    // Empties every stored text of the row (also beyond ColCount).
    void ClearRow(int row);

    int RowCount() const { return rows_.count; }
    void SetRowCount(int value);
    int ColCount() const { return cols_.count; }
    void SetColCount(int value);
    int FixedRows() const { return rows_.fixed; }
    void SetFixedRows(int value);
    int FixedCols() const { return cols_.fixed; }
    void SetFixedCols(int value);

    // The current cell. Setting it commits the editor and moves it along.
    int Col() const { return cols_.current; }
    int Row() const { return rows_.current; }
    void SetCol(int col);
    void SetRow(int row);
    void FocusCell(int col, int row);

    GridOptions Options() const { return options_; }
    void SetOptions(GridOptions options);

    int DefaultRowHeight() const { return rows_.defaultExtent; }
    // Resets every row to the new default, as a row-height change of the whole grid.
    void SetDefaultRowHeight(int value);
    int DefaultColWidth() const { return cols_.defaultExtent; }
    void SetDefaultColWidth(int value);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int value);

    // First non-fixed row / column on screen.
    int TopRow() const { return rows_.first; }
    void SetTopRow(int row);
    int LeftCol() const { return cols_.first; }
    void SetLeftCol(int col);
    int VisibleRowCount() const;
    int VisibleColCount() const;

    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool value);
    QColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(const QColor& color);

    // A cell's rectangle in viewport coordinates; empty when the cell is not on screen.
    QRect CellRect(int col, int row) const;
    // The cell under a viewport point; false when the point lies on no cell.
    bool MouseToCell(const QPoint& pos, int& col, int& row) const;

    // The in-place editor life cycle. The editor's text reaches its cell only through
    // SetEditText: when the current cell moves, when HideEditor runs, on Tab and on a focus-out
    // (the latter never re-entrant); Escape reverts the editor to the cell's text.
    bool EditorMode() const { return editorMode_; }
    void SetEditorMode(bool value);
    void ShowEditor();
    // Writes the editor's text into its cell and hides the editor.
    void HideEditor();
    // Refills a shown editor from its cell, dropping what was typed.
    void RevertEditor();
    // Writes the editor's text into its cell; the editor stays.
    void CommitEditor();
    InplaceEdit* InplaceEditor() const { return editor_; }
    bool EditorVisible() const;
    int InplaceCol() const { return inplaceCol_; }
    int InplaceRow() const { return inplaceRow_; }

    virtual QString GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const QString& value);
    // Whether the editor may show under the given options (the grid's own, or those a subclass
    // asks about without setting them).
    virtual bool CanEditShow(GridOptions options);
    virtual bool CanEditAcceptKey(QChar key);
    virtual bool CanEditModify();

    // Keys as the grid handles them: `key` is a Qt::Key; a handler that consumes it sets 0.
    // The in-place editor passes its navigation keys on to KeyDown.
    virtual void KeyDown(int& key, Qt::KeyboardModifiers shift);
    // A character the grid sees before the editor takes it; 0 when consumed.
    virtual void KeyPress(QChar& key);

    // Moves the texts of one row (column) to another index; those in between shift by one.
    // Fires OnRowMoved / OnColumnMoved. Heights and widths stay with their index.
    virtual void RowMoved(int fromIndex, int toIndex);
    virtual void ColumnMoved(int fromIndex, int toIndex);
    // Moving by the user (drag): the height/width moves too, then RowMoved / ColumnMoved.
    void MoveRow(int fromIndex, int toIndex);
    void MoveColumn(int fromIndex, int toIndex);

    // The canvas of the paint in progress.
    GridCanvas& Canvas() { return canvas_; }

    // Events; an unassigned event is not called. The grid passes itself as sender.
    std::function<void(StringGrid* sender, int col, int row, const QRect& rect, GridDrawState state)> OnDrawCell;
    std::function<void(StringGrid* sender, int fromIndex, int toIndex)> OnRowMoved;
    std::function<void(StringGrid* sender, int fromIndex, int toIndex)> OnColumnMoved;
    std::function<void(StringGrid* sender, int col, int row, bool& canSelect)> OnSelectCell;
    std::function<void(StringGrid* sender, int col, int row, const QString& value)> OnSetEditText;
    std::function<void(StringGrid* sender, QChar& key)> OnKeyPress;

protected:
    // The whole paint: the loop over the visible cells, grid lines and cell fills.
    virtual void Paint();
    // Draws one cell; the base writes the text at (left + 2, top + 2) clipped to the cell, then
    // calls OnDrawCell.
    virtual void DrawCell(int col, int row, const QRect& rect, GridDrawState state);
    virtual InplaceEdit* CreateEditor();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent* event) override;

    void InvalidateCell(int col, int row);
    void InvalidateGrid();
    // Raise, before anything changes, when a cell lies outside what the grid can hold, or when
    // the grid would grow beyond its limits.
    static void CheckCellIndex(int col, int row);
    static void CheckSize(int cols, int rows);
    // Moves the focus to the widget before or after the grid in the focus chain.
    bool FocusNeighbour(bool next);
    // The cell Tab (Shift+Tab when `back`) goes to, row by row. Past the last cell (before the
    // first) the focus leaves for the next (previous) widget and the result is false; a grid
    // alone in its window wraps around instead.
    bool TabStep(bool back, int& col, int& row);
    // Removes the given rows (ascending, non-fixed, fewer than the non-fixed rows) in one pass.
    // The outcome equals deleting them one by one from the bottom, each with
    // RowMoved(row, RowCount), a cleared row at the old end and RowCount - 1, but without the
    // row-move events; heights stay with their index.
    void DeleteRowsAtOnce(const std::vector<int>& rows);
    const GridCells& CellTexts() const { return cells_; }

private:
    friend class InplaceEdit;
    enum class Drag { None, RowSize, ColSize, RowMove, ColMove, Select };

    void MoveCurrent(int col, int row, bool scrollIntoView);
    void ScrollIntoView(int col, int row);
    void UpdateScrollBars();
    void UpdateEdit();
    // Fills a shown editor anew from its cell (its cell's text changed from outside).
    void InvalidateEditor();
    // The editor leaves its cell and hides, the focus going back to the grid.
    void DetachEditor();
    // Hides the editor widget only; it keeps its cell.
    void HideEditorWidget();
    void PlaceEditor();
    void EditorFocusLost();
    // The axis as it lies on the viewport now (rows down its height, columns across its width).
    AxisLayout Layout(const GridAxis& axis) const;
    void SetFirst(GridAxis& axis, int first);
    void FitScrollBar(QScrollBar* bar, const GridAxis& axis);
    void SetDefaultExtent(GridAxis& axis, int value);
    void SetExtent(GridAxis& axis, int index, int extent);
    // After a change of count or of fixed rows / columns: scrolling, the current cell and the
    // editor follow.
    void FollowCountChange(GridAxis& axis);
    void SetFixed(GridAxis& axis, int value, const char* tooMany);
    // A move by the user before RowMoved / ColumnMoved: the extent and the current cell go along.
    void MoveExtentAndCurrent(GridAxis& axis, int fromIndex, int toIndex);
    bool HitSizingLine(const QPoint& pos, Drag& kind, int& index) const;
    void DrawGridLines(QPainter& painter, const QRect& cell, bool fixed);

    GridCells cells_;
    GridAxis rows_{.count = 5, .fixed = 1, .first = 1, .current = 1, .defaultExtent = 24, .extents = {}};
    GridAxis cols_{.count = 5, .fixed = 1, .first = 1, .current = 1, .defaultExtent = 64, .extents = {}};
    int gridLineWidth_ = 1;
    GridOptions options_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    bool defaultDrawing_ = true;
    QColor fixedColor_;
    GridCanvas canvas_;

    InplaceEdit* editor_ = nullptr; // a child of the viewport, kept for the grid's life
    bool editorMode_ = false;
    int inplaceCol_ = -1;
    int inplaceRow_ = -1;
    int editUpdateLock_ = 0;
    bool committing_ = false;
    bool forwardingKey_ = false; // a key handed to the editor that it refused comes back here

    Drag drag_ = Drag::None;
    int dragIndex_ = -1;
    int dragStart_ = 0;
    int dragOrigin_ = 0;
    int dragTarget_ = -1;
};
