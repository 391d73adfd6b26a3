/*
 * Presents a StringGrid to assistive technology as a table of cells that are no widgets, and its
 * in-place editor as a line edit of that table. Qt asks GridFactory for the interfaces; the table
 * makes its cells on demand and keeps their ids until the rows change. In the other direction the
 * GridAccessibility functions turn grid and editor happenings into events. Both directions share
 * the record of the editor being typed into, which decides whether the editor or the current cell
 * is the focus. FilterUpdate holds back what the line edit reports by itself while nobody types
 * into it.
 */
#include "gui/grid/GridAccessible.h"

#include "gui/grid/InplaceEdit.h"
#include "gui/grid/ListGrid.h"
#include "gui/grid/ListGridInplaceEdit.h"
#include "gui/grid/StringGrid.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <unordered_map>
#include <utility>

namespace {

// An empty function means that no test listens. The reference lets SetEventSinkForTesting replace
// the one instance that Listening, Send and FilterUpdate read.
std::function<void(QAccessibleEvent*)>& TestSink() {
    static std::function<void(QAccessibleEvent*)> sink;
    return sink;
}

// Asked before an event is built, so that a grid costs next to nothing without a screen reader. A
// test sink counts as a listener, so tests need no active accessibility bridge.
bool Listening() {
    return TestSink() || QAccessible::isActive();
}

// The events live on the caller's stack: a sink may read one during the call but must not keep the
// pointer.
void Send(QAccessibleEvent* event) {
    if (TestSink())
        TestSink()(event);
    else
        QAccessible::updateAccessibility(event);
}

// The in-place editor holds the keyboard focus in place of the grid while it is edited, so a
// focused descendant counts as well.
bool FocusWithin(const StringGrid* grid) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == grid || grid->isAncestorOf(focus));
}

// The editor a key was typed into last, and its cell. While it holds text being typed, the editor is
// the focused accessible, so that a screen reader reads what is typed and deleted; otherwise the
// current cell is, and the editor's refills and hidden selection stay unheard.
struct Typing {
    // Clears itself when the editor is destroyed, so a later editor at the same address is not
    // taken for the one typed into.
    QPointer<InplaceEdit> editor;
    // The cell at the first key. EditorFilled compares it with the current cell to tell a refill
    // in place from a move.
    int col = -1;
    int row = -1;
};

Typing& CurrentTyping() {
    static Typing typing;
    return typing;
}

// Without the null test, a null editor would equal the cleared pointer and count as being typed
// into.
bool IsTyping(const QObject* editor) {
    return editor && CurrentTyping().editor == editor;
}

// Typing in the editor of another grid goes on: the record is shared by all grids, so its owner is
// compared first.
void StopTyping(const StringGrid* grid) {
    if (CurrentTyping().editor && CurrentTyping().editor->Grid() == grid)
        CurrentTyping() = {};
}

// Screen coordinates, as QAccessibleInterface::rect wants them. A cell without a visible rectangle
// gives a null one instead of a mapped point of size zero.
QRect GlobalCellRect(const StringGrid* grid, int col, int row) {
    const QRect rect = grid->CellRect(col, row);
    if (rect.isEmpty())
        return {};
    return QRect(grid->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

// The editor's button when the current cell shows the button style, else null.
ListGridInplaceEdit* ButtonEditor(const StringGrid* grid) {
    // The cast gives null both for a grid without an editor and for an editor of another class;
    // either way there is no button.
    auto* editor = qobject_cast<ListGridInplaceEdit*>(grid->InplaceEditor());
    if (!editor || !editor->isVisible() || editor->Style() != isButton || editor->ButtonRect().isEmpty())
        return nullptr;
    return editor;
}

class GridTableAccessible;

// Common ground of the grid's parts that are no widgets of their own.
class GridPartAccessible : public QAccessibleInterface {
public:
    explicit GridPartAccessible(StringGrid* grid)
        : grid_(grid) {}
    // With no QObject behind a cell, an event about it cannot name it directly: it is sent for the
    // grid, with the cell's child index.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    // Assistive technology may still ask a part after its grid has gone; the pointer is then null
    // and the queries fall back to empty answers.
    QPointer<StringGrid> grid_;
};

// One cell, known only by its absolute column and row, fixed ones included. It holds no text or
// state but reads the grid at each request. It therefore stands for a place and not for a record:
// after an insertion the same object would describe another row, which is why the table drops its
// cells on a model change.
class GridCellAccessible : public GridPartAccessible,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface {
public:
    GridCellAccessible(StringGrid* grid, int col, int row)
        : GridPartAccessible(grid)
        , col_(col)
        , row_(row) {}

    int Col() const { return col_; }
    int Row() const { return row_; }
    const StringGrid* Grid() const { return grid_; }

    // Checked against the present counts, since the grid may have shrunk after the cell was handed
    // out. The private helpers IsFixed and IsCurrent use grid_ untested and rely on this call
    // before them.
    bool isValid() const override {
        return grid_ && col_ >= 0 && row_ >= 0 && col_ < grid_->ColCount() && row_ < grid_->RowCount();
    }
    QAccessibleInterface* parent() const override {
        return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    // The cell's text is its name, and its place is the description. Header cells get no
    // description, since they are themselves what places are named by.
    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return grid_->Cells(col_, row_);
        if (t == QAccessible::Description && !IsFixed())
            return GridAccessibility::CellPlaceName(grid_, col_, row_);
        return {};
    }
    QRect rect() const override { return isValid() ? GlobalCellRect(grid_, col_, row_) : QRect(); }
    // Fixed rows are tested first, so the corner belongs to the column headers: with one fixed row
    // and one fixed column, column 0 of row 0 is a ColumnHeader and column 0 of row 3 a RowHeader.
    QAccessible::Role role() const override {
        if (isValid() && row_ < grid_->FixedRows())
            return QAccessible::ColumnHeader;
        if (isValid() && col_ < grid_->FixedCols())
            return QAccessible::RowHeader;
        return QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        // Has to return here: everything below reads the grid, which may be gone.
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.offscreen = grid_->CellRect(col_, row_).isEmpty();
        s.invisible = !grid_->isVisible();
        if (IsFixed())
            return s;
        s.focusable = s.selectable = true;
        s.editable = (grid_->Options() & goEditing) != 0;
        const bool current = IsCurrent();
        // With goRowSelect every non-fixed cell of the current row is selected, yet only the
        // current one can be focused.
        s.selected = current || ((grid_->Options() & goRowSelect) && row_ == grid_->Row());
        s.focused = current && FocusWithin(grid_);
        return s;
    }
    // The casts matter because of the multiple inheritance: each base lies at its own address in
    // the object, and the caller turns the void pointer back into exactly the interface it asked
    // for.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // The button of the editor's button style is an action of its cell ("Datum auswählen"):
    // as a child it would be read in place of the cell's text.
    QStringList actionNames() const override { return HasButton() ? QStringList{ButtonName()} : QStringList(); }
    QString localizedActionName(const QString& name) const override { return name; }
    QString localizedActionDescription(const QString& name) const override { return name; }
    QStringList keyBindingsForAction(const QString& name) const override {
        // The key is offered only under the name that actionNames gives at this moment, thus only
        // for the current cell with its button shown.
        return HasButton() && name == ButtonName() ? QStringList{QStringLiteral("Alt+Down")} : QStringList();
    }
    void doAction(const QString& name) override {
        auto* grid = qobject_cast<ListGrid*>(grid_.data());
        if (!grid || !HasButton() || name != ButtonName())
            return;
        // Queued: the button opens a modal window, which must not run inside the request of the
        // assistive technology.
        QMetaObject::invokeMethod(
            grid,
            [grid = QPointer<ListGrid>(grid)] {
                // Tested again, because the editor may have been hidden or the grid destroyed
                // between the request and this call.
                if (grid && ButtonEditor(grid))
                    grid->ClickEditButton();
            },
            Qt::QueuedConnection);
    }

    bool isSelected() const override { return state().selected; }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        QList<QAccessibleInterface*> result;
        // The header is taken from row 0 however many rows are fixed, and a cell within the fixed
        // rows has none. rowHeaderCells does the same with column 0.
        if (isValid() && grid_->FixedRows() > 0 && row_ >= grid_->FixedRows())
            if (QAccessibleInterface* header = CellOf(col_, 0))
                result.append(header);
        return result;
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override {
        QList<QAccessibleInterface*> result;
        if (isValid() && grid_->FixedCols() > 0 && col_ >= grid_->FixedCols())
            if (QAccessibleInterface* header = CellOf(0, row_))
                result.append(header);
        return result;
    }
    // Table indexes start at the first non-fixed cell: with one fixed row, grid row 3 is table row
    // 2. A header cell gets a negative index.
    int columnIndex() const override { return grid_ ? col_ - grid_->FixedCols() : -1; }
    int rowIndex() const override { return grid_ ? row_ - grid_->FixedRows() : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    bool IsFixed() const { return row_ < grid_->FixedRows() || col_ < grid_->FixedCols(); }
    bool IsCurrent() const { return col_ == grid_->Col() && row_ == grid_->Row(); }
    bool HasButton() const { return isValid() && IsCurrent() && ButtonEditor(grid_); }
    QString ButtonName() const {
        const auto* grid = qobject_cast<const ListGrid*>(grid_.data());
        return grid ? grid->EditButtonName() : QString();
    }
    // Defined after GridTableAccessible, since it goes through the table's store of cells; a cell
    // made here directly would be a second object for the same place.
    QAccessibleInterface* CellOf(int col, int row) const;

    int col_;
    int row_;
};

// The table numbers its children row by row, fixed cells included, while its table interface
// counts from the first non-fixed cell. With 4 columns and 3 rows, child 6 is column 2 of row 1,
// and a shown editor is child 12. Events carry the same numbers, so child, indexOfChild and the
// setChild calls below must keep one formula.
class GridTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridTableAccessible(StringGrid* grid)
        : QAccessibleWidget(grid, QAccessible::Table) {}
    // The cells are registered with QAccessible on their own and would otherwise stay there after
    // their table.
    ~GridTableAccessible() override { Forget(); }

    StringGrid* Grid() const { return static_cast<StringGrid*>(widget()); }

    // QAccessibleInterface: the cells, then the editor while it is shown. (A screen reader takes a
    // text object that its parent does not list for one that is gone.)
    int childCount() const override { return CellCount() + (ShownEditor() ? 1 : 0); }
    QAccessibleInterface* child(int index) const override {
        const int cols = Grid()->ColCount();
        // The range test also protects the division: a grid without columns has no cells, so no
        // index gets as far as the remainder by zero.
        if (index >= 0 && index < CellCount())
            return Cell(index % cols, index / cols);
        if (index == CellCount() && ShownEditor())
            return QAccessible::queryAccessibleInterface(ShownEditor());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The editor is recognised by its widget, as its interface is no GridCellAccessible and
        // the cast below would reject it.
        if (child && ShownEditor() && child->object() == ShownEditor())
            return CellCount();
        const auto* cell = dynamic_cast<const GridCellAccessible*>(child);
        if (!cell || cell->Grid() != Grid() || !cell->isValid())
            return -1;
        return cell->Row() * Grid()->ColCount() + cell->Col();
    }
    // The point comes in screen coordinates. Where the editor covers a cell, the answer is still
    // the cell.
    QAccessibleInterface* childAt(int x, int y) const override {
        int col = -1;
        int row = -1;
        const QPoint pos = Grid()->viewport()->mapFromGlobal(QPoint(x, y));
        if (!Grid()->MouseToCell(pos, col, row))
            return nullptr;
        return Cell(col, row);
    }
    // Must give the same answer as AnnounceCurrent, or a reader that asks for the focus after an
    // event would find another object than the one announced.
    QAccessibleInterface* focusChild() const override {
        if (!FocusWithin(Grid()))
            return nullptr;
        InplaceEdit* editor = Grid()->InplaceEditor();
        if (editor && IsTyping(editor) && editor->hasFocus())
            return QAccessible::queryAccessibleInterface(editor);
        return Cell(Grid()->Col(), Grid()->Row());
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // QAccessibleTableInterface: rows and columns are the non-fixed ones.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // Takes the row first, unlike Cell, and counts without the fixed cells: with one fixed row and
    // one fixed column, cellAt(0, 0) is Cell(1, 1).
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        return Cell(column + Grid()->FixedCols(), row + Grid()->FixedRows());
    }
    int selectedCellCount() const override { return 1; }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> result;
        if (QAccessibleInterface* cell = Cell(Grid()->Col(), Grid()->Row()))
            result.append(cell);
        return result;
    }
    QString columnDescription(int column) const override {
        if (column < 0 || column >= columnCount() || Grid()->FixedRows() == 0)
            return {};
        return Grid()->Cells(column + Grid()->FixedCols(), 0);
    }
    QString rowDescription(int row) const override {
        if (row < 0 || row >= rowCount() || Grid()->FixedCols() == 0)
            return {};
        return Grid()->Cells(0, row + Grid()->FixedRows());
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return (Grid()->Options() & goRowSelect) ? 1 : 0; }
    int columnCount() const override { return Grid()->ColCount() - Grid()->FixedCols(); }
    int rowCount() const override { return Grid()->RowCount() - Grid()->FixedRows(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        if (Grid()->Options() & goRowSelect)
            return {Grid()->Row() - Grid()->FixedRows()};
        return {};
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override {
        return (Grid()->Options() & goRowSelect) && row == Grid()->Row() - Grid()->FixedRows();
    }
    // The grid has one current cell and no selection of its own beyond it.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Rows shift on every insertion and removal: the cells are made anew when next asked for.
    void modelChange(QAccessibleTableModelChangeEvent*) override { Forget(); }

    // Takes absolute grid positions and hands out one object for each place until Forget.
    QAccessibleInterface* Cell(int col, int row) const {
        if (col < 0 || row < 0 || col >= Grid()->ColCount() || row >= Grid()->RowCount())
            return nullptr;
        // Built with MaxColCount and not the present column count, so a key keeps its meaning when
        // columns are added or removed. It is unique as long as columns stay below MaxColCount.
        // The cast comes before the product, which is thus computed in 64 bits.
        const qint64 key = static_cast<qint64>(row) * StringGrid::MaxColCount + col;
        if (auto found = cells_.find(key); found != cells_.end())
            return QAccessible::accessibleInterface(found->second);
        auto* cell = new GridCellAccessible(Grid(), col, row);
        // Registration hands the cell over to QAccessible, which frees it in
        // deleteAccessibleInterface; only the id is kept here, and nothing else may delete the
        // object.
        cells_.emplace(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }

private:
    int CellCount() const { return Grid()->RowCount() * Grid()->ColCount(); }
    InplaceEdit* ShownEditor() const {
        InplaceEdit* editor = Grid()->InplaceEditor();
        return editor && editor->isVisible() ? editor : nullptr;
    }

    // Deletes the cell objects, so a pointer got from Cell must not be used beyond this call.
    // Clearing the ids makes the next request create fresh cells.
    void Forget() {
        for (const auto& [key, id] : cells_)
            QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    // Mutable because the const queries of the accessibility interfaces fill it on first use.
    mutable std::unordered_map<qint64, QAccessible::Id> cells_;
};

GridTableAccessible* TableOf(const StringGrid* grid) {
    if (!grid)
        return nullptr;
    // Qt's query takes a non-const object, hence the const_cast. The dynamic_cast gives null if
    // the grid is served by some other interface.
    return dynamic_cast<GridTableAccessible*>(QAccessible::queryAccessibleInterface(const_cast<StringGrid*>(grid)));
}

QAccessibleInterface* GridCellAccessible::CellOf(int col, int row) const {
    GridTableAccessible* table = TableOf(grid_);
    return table ? table->Cell(col, row) : nullptr;
}

// The in-place editor as a line edit of the table, named by its cell ("Termin, Zeile 2"). It claims
// the focus only while text is typed into it; otherwise a screen reader that sees a focused text
// object would take it for the place of the focus and read the selection of each refill ("stag
// Anna ausgewählt"). Its parent is the table, not the cell it stands on: a screen reader keeps the
// parent it read first, and the editor moves from cell to cell; a cell's only child would also be
// read in place of the cell.
class InplaceEditAccessible : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
    explicit InplaceEditAccessible(InplaceEdit* editor)
        : QAccessibleWidget(editor, QAccessible::EditableText) {}

    InplaceEdit* Editor() const { return static_cast<InplaceEdit*>(widget()); }

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(Editor()->Grid()); }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? Editor()->text() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // The widget may hold the keyboard focus without being typed into; the table then names
        // the cell as its focus, and two focused objects would contradict each other.
        s.focused = s.focused && IsTyping(Editor());
        s.editable = !Editor()->isReadOnly();
        s.selectableText = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // QAccessibleTextInterface
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        // QLineEdit gives -1 as the start when nothing is selected, so the zeros set above stand
        // for that case and for any index but 0.
        if (index == 0 && Editor()->hasSelectedText()) {
            *start = Editor()->selectionStart();
            *end = *start + Editor()->selectionLength();
        }
    }
    int selectionCount() const override { return Editor()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0)
            Editor()->deselect();
    }
    void setSelection(int index, int start, int end) override {
        // The interface passes an end offset, the line edit wants a length: 2 to 5 becomes start
        // 2, length 3.
        if (index == 0)
            Editor()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return Editor()->cursorPosition(); }
    void setCursorPosition(int position) override { Editor()->setCursorPosition(position); }
    QString text(int start, int end) const override {
        const QString all = Editor()->text();
        // Only the start must lie within the text; mid() cuts an end that is too large. From
        // "Termin", 3 to 99 gives "min", and a start right behind the last character gives an
        // empty text.
        if (start < 0 || end < start || start > all.size())
            return {};
        return all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Editor()->text().size()); }
    QRect characterRect(int offset) const override {
        const QString all = Editor()->text();
        if (offset < 0 || offset >= all.size())
            return {};
        const QFontMetrics metrics = Editor()->fontMetrics();
        const QRect inner = Editor()->contentsRect().marginsRemoved(Editor()->textMargins());
        const QPoint topLeft(inner.left() + metrics.horizontalAdvance(all.left(offset)), inner.top());
        return {Editor()->mapToGlobal(topLeft), QSize(metrics.horizontalAdvance(all.at(offset)), inner.height())};
    }
    int offsetAtPoint(const QPoint& point) const override {
        return Editor()->cursorPositionAt(Editor()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int end) override { Editor()->setCursorPosition(end); }
    // The whole text is reported as a single run without attributes, so a reader need not ask
    // again for each character.
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

    // QAccessibleEditableTextInterface
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override {
        // insert() replaces the selection, which lets one method serve all three edits: an empty
        // range only places the caret and so inserts, and an empty text only deletes.
        Editor()->setSelection(start, end - start);
        Editor()->insert(text);
    }
};

// Qt asks with the class name of the object and then with those of its base classes, so a grid
// derived from StringGrid arrives here too. Null leaves the object to the other factories.
QAccessibleInterface* GridFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("StringGrid") && object && object->isWidgetType())
        return new GridTableAccessible(static_cast<StringGrid*>(object));
    if (className == QLatin1String("InplaceEdit") && object && object->isWidgetType())
        return new InplaceEditAccessible(static_cast<InplaceEdit*>(object));
    return nullptr;
}

// The line edit reports each refill, caret move and selection of the editor itself. While the
// editor is not typed into, the current cell stands for it, and these reports would only be read
// as noise of a hidden field: they stay here. Everything else goes on to the bridge.
QAccessible::UpdateHandler& BridgeHandler() {
    // The handler that was in place before FilterUpdate, possibly null.
    static QAccessible::UpdateHandler handler = nullptr;
    return handler;
}

bool EditorNoise(const QAccessibleEvent* event) {
    // Events of other objects and those of the editor being typed into pass. So do types not
    // listed below, such as Focus.
    if (!qobject_cast<const InplaceEdit*>(event->object()) || IsTyping(event->object()))
        return false;
    switch (event->type()) {
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::ValueChanged:
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
        return true;
    default:
        return false;
    }
}

void FilterUpdate(QAccessibleEvent* event) {
    if (EditorNoise(event))
        return;
    // Qt's widgets report straight to the update handler and not through Send, so the sink is
    // served here as well, after the filter: a test sees only what a reader would get.
    if (TestSink()) {
        TestSink()(event);
        return;
    }
    // The earlier handler is put back for the duration of the call, since updateAccessibility
    // would otherwise call FilterUpdate again without end. Going through Qt also works when there
    // was no earlier handler.
    QAccessible::installUpdateHandler(BridgeHandler());
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(FilterUpdate);
}

void InstallGridFactory() {
    QAccessible::installFactory(GridFactory);
    // Installing returns the handler replaced, which FilterUpdate needs to pass events on.
    BridgeHandler() = QAccessible::installUpdateHandler(FilterUpdate);
}

// The current cell, or the editor while it is typed into, as the focus.
void AnnounceCurrent(StringGrid* grid) {
    // Asked when the queued call runs: the focus may have left the grid since FocusArrived.
    if (!FocusWithin(grid))
        return;
    InplaceEdit* editor = grid->InplaceEditor();
    if (editor && IsTyping(editor) && editor->hasFocus()) {
        QAccessibleEvent event(editor, QAccessible::Focus);
        Send(&event);
        return;
    }
    QAccessibleEvent event(grid, QAccessible::Focus);
    event.setChild(grid->Row() * grid->ColCount() + grid->Col());
    Send(&event);
}

// One slot for all grids, in which the latest arrival wins. Null means that nothing waits, or that
// the waiting grid has been destroyed.
QPointer<StringGrid>& PendingAnnouncement() {
    static QPointer<StringGrid> grid;
    return grid;
}

// Takes absolute grid rows, both ends included, and converts them to the table's counting: with
// one fixed row, rows 3 to 4 are sent as 2 to 3. The columns span all non-fixed ones, so 5 columns
// with 1 fixed give 0 to 3.
void SendModelChange(StringGrid* grid, QAccessibleTableModelChangeEvent::ModelChangeType type, int first, int last) {
    QAccessibleTableModelChangeEvent event(grid, type);
    event.setFirstRow(first - grid->FixedRows());
    event.setLastRow(last - grid->FixedRows());
    event.setFirstColumn(0);
    event.setLastColumn(grid->ColCount() - grid->FixedCols() - 1);
    Send(&event);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallGridFactory)

namespace GridAccessibility {

void SetEventSinkForTesting(std::function<void(QAccessibleEvent*)> sink) {
    TestSink() = std::move(sink);
}

// Counts from 1 without the fixed cells: with one fixed row, row 3 under the title "Termin" is
// "Termin, Zeile 3". A title of blanks alone counts as missing after simplified(), and the
// column's number takes its place.
QString CellPlaceName(const StringGrid* grid, int col, int row) {
    QString column = grid->FixedRows() > 0 ? grid->Cells(col, 0).simplified() : QString();
    if (column.isEmpty())
        column = QStringLiteral("Spalte %1").arg(col - grid->FixedCols() + 1);
    return QStringLiteral("%1, Zeile %2").arg(column).arg(row - grid->FixedRows() + 1);
}

void CurrentCellMoved(StringGrid* grid) {
    // Comes before the tests, so that the record is right even if a screen reader starts later.
    StopTyping(grid);
    if (!Listening() || !FocusWithin(grid))
        return;
    QAccessibleEvent event(grid, QAccessible::Focus);
    event.setChild(grid->Row() * grid->ColCount() + grid->Col());
    Send(&event);
}

void FocusArrived(StringGrid* grid) {
    if (!Listening())
        return;
    // Read before the slot is overwritten: a call already on its way will pick up the new grid,
    // and a second one would announce it twice.
    const bool queued = !PendingAnnouncement().isNull();
    PendingAnnouncement() = grid;
    if (queued)
        return;
    // Queued: the widget that received the focus reports it when its focus-in handler has
    // returned, and the announcement must come after that report.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            // Empties the slot before announcing, so that a focus arriving from then on queues a
            // call of its own.
            if (QPointer<StringGrid> target = std::exchange(PendingAnnouncement(), nullptr))
                AnnounceCurrent(target);
        },
        Qt::QueuedConnection);
}

void EditorKey(InplaceEdit* editor, const QKeyEvent* event) {
    // A modifier or lock key alone changes no text and must not move the focus from the cell to
    // the editor.
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return;
    default:
        break;
    }
    // Only the first key after a fill or a move goes further, so the editor is announced once and
    // not at each key.
    if (IsTyping(editor) || !editor->hasFocus())
        return;
    StringGrid* grid = editor->Grid();
    // Set before the event is sent, because the editor reports itself as focused only while
    // IsTyping holds, and a reader may ask at once.
    CurrentTyping() = {editor, grid->Col(), grid->Row()};
    if (!Listening())
        return;
    QAccessibleEvent focus(editor, QAccessible::Focus);
    Send(&focus);
}

void EditorFilled(InplaceEdit* editor) {
    if (!IsTyping(editor))
        return;
    StringGrid* grid = editor->Grid();
    // Compared before the record is cleared. Typing begun in column 2 of row 5 and a refill with
    // the grid still there sends the reader back to the cell; if the grid stands on row 6, nothing
    // is queued here, since CurrentCellMoved announces moves.
    const bool sameCell = CurrentTyping().col == grid->Col() && CurrentTyping().row == grid->Row();
    // Must precede FocusArrived, whose announcement would otherwise find the editor still typed
    // into and name it instead of the cell.
    CurrentTyping() = {};
    // Refilled in place (Esc): the reader goes back from the editor to the cell.
    if (sameCell)
        FocusArrived(grid);
}

// Sends nothing: the widget that takes the focus reports it.
void EditorFocusLeft(InplaceEdit* editor) {
    if (IsTyping(editor))
        CurrentTyping() = {};
}

void CellTextChanged(StringGrid* grid, int col, int row) {
    // The bounds keep the child number honest: in a grid of 4 columns, column 4 of row 1 would
    // give child 8, which is column 0 of row 2.
    if (!Listening() || !grid->isVisible() || col >= grid->ColCount() || row >= grid->RowCount())
        return;
    // A cell's text is its accessible name, so a change of text is a change of name.
    QAccessibleEvent event(grid, QAccessible::NameChanged);
    event.setChild(row * grid->ColCount() + col);
    Send(&event);
}

void RowsInserted(StringGrid* grid, int first, int last) {
    if (Listening())
        SendModelChange(grid, QAccessibleTableModelChangeEvent::RowsInserted, first, last);
}

void RowsRemoved(StringGrid* grid, int first, int last) {
    if (Listening())
        SendModelChange(grid, QAccessibleTableModelChangeEvent::RowsRemoved, first, last);
}

void RowsChanged(StringGrid* grid, int first, int last) {
    if (Listening())
        SendModelChange(grid, QAccessibleTableModelChangeEvent::DataChanged, first, last);
}

void TableReset(StringGrid* grid) {
    if (!Listening())
        return;
    // Carries no range, since after a reset no earlier row or column can be relied on.
    QAccessibleTableModelChangeEvent event(grid, QAccessibleTableModelChangeEvent::ModelReset);
    Send(&event);
}

} // namespace GridAccessibility
