#include "gui/grid/GridAccessible.h"

#include "gui/grid/ListGrid.h"
#include "gui/grid/ListGridInplaceEdit.h"
#include "gui/grid/StringGrid.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <unordered_map>

namespace {

std::function<void(QAccessibleEvent*)>& TestSink() {
    static std::function<void(QAccessibleEvent*)> sink;
    return sink;
}

bool Listening() {
    return TestSink() || QAccessible::isActive();
}

void Send(QAccessibleEvent* event) {
    if (TestSink())
        TestSink()(event);
    else
        QAccessible::updateAccessibility(event);
}

bool FocusWithin(const StringGrid* grid) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == grid || grid->isAncestorOf(focus));
}

QRect GlobalCellRect(const StringGrid* grid, int col, int row) {
    const QRect rect = grid->CellRect(col, row);
    if (rect.isEmpty())
        return {};
    return QRect(grid->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

// The editor's button when the current cell shows the button style, else null.
ListGridInplaceEdit* ButtonEditor(const StringGrid* grid) {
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
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    QPointer<StringGrid> grid_;
};

// The button of the in-place editor's button style, a child of the current cell.
class EditButtonAccessible : public GridPartAccessible, public QAccessibleActionInterface {
public:
    EditButtonAccessible(StringGrid* grid, QAccessible::Id cell)
        : GridPartAccessible(grid)
        , cell_(cell) {}
    bool isValid() const override { return grid_ && ButtonEditor(grid_); }
    QAccessibleInterface* parent() const override { return QAccessible::accessibleInterface(cell_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        const auto* grid = qobject_cast<const ListGrid*>(grid_.data());
        if (!grid)
            return {};
        if (t == QAccessible::Name)
            return grid->EditButtonName();
        if (t == QAccessible::Accelerator)
            return QStringLiteral("Alt+Nach-unten");
        return {};
    }
    QRect rect() const override {
        ListGridInplaceEdit* editor = grid_ ? ButtonEditor(grid_) : nullptr;
        if (!editor)
            return {};
        const QRect r = editor->ButtonRect();
        return QRect(editor->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invisible = !isValid();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {QStringLiteral("Alt+Down")}; }
    void doAction(const QString& name) override {
        auto* grid = qobject_cast<ListGrid*>(grid_.data());
        // Queued: the button opens a modal window, which must not run inside the request of
        // the assistive technology.
        if (name == pressAction() && grid && ButtonEditor(grid))
            QMetaObject::invokeMethod(
                grid,
                [grid = QPointer<ListGrid>(grid)] {
                    if (grid && ButtonEditor(grid))
                        grid->ClickEditButton();
                },
                Qt::QueuedConnection);
    }

private:
    QAccessible::Id cell_;
};

class GridCellAccessible : public GridPartAccessible, public QAccessibleTableCellInterface {
public:
    GridCellAccessible(StringGrid* grid, int col, int row)
        : GridPartAccessible(grid)
        , col_(col)
        , row_(row) {}

    int Col() const { return col_; }
    int Row() const { return row_; }
    const StringGrid* Grid() const { return grid_; }

    bool isValid() const override {
        return grid_ && col_ >= 0 && row_ >= 0 && col_ < grid_->ColCount() && row_ < grid_->RowCount();
    }
    QAccessibleInterface* parent() const override {
        return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
    }
    QAccessibleInterface* child(int index) const override;
    int childCount() const override { return HasButton() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->role() == QAccessible::Button && HasButton() ? 0 : -1;
    }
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
    QAccessible::Role role() const override {
        if (isValid() && row_ < grid_->FixedRows())
            return QAccessible::ColumnHeader;
        if (isValid() && col_ < grid_->FixedCols())
            return QAccessible::RowHeader;
        return QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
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
        s.selected = current || ((grid_->Options() & goRowSelect) && row_ == grid_->Row());
        s.focused = current && FocusWithin(grid_);
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override { return state().selected; }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        QList<QAccessibleInterface*> result;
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
    int columnIndex() const override { return grid_ ? col_ - grid_->FixedCols() : -1; }
    int rowIndex() const override { return grid_ ? row_ - grid_->FixedRows() : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    bool IsFixed() const { return row_ < grid_->FixedRows() || col_ < grid_->FixedCols(); }
    bool IsCurrent() const { return col_ == grid_->Col() && row_ == grid_->Row(); }
    bool HasButton() const { return isValid() && IsCurrent() && ButtonEditor(grid_); }
    QAccessibleInterface* CellOf(int col, int row) const;

    int col_;
    int row_;
};

class GridTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridTableAccessible(StringGrid* grid)
        : QAccessibleWidget(grid, QAccessible::Table) {}
    ~GridTableAccessible() override { Forget(); }

    StringGrid* Grid() const { return static_cast<StringGrid*>(widget()); }

    // QAccessibleInterface
    int childCount() const override { return Grid()->RowCount() * Grid()->ColCount(); }
    QAccessibleInterface* child(int index) const override {
        const int cols = Grid()->ColCount();
        if (index < 0 || index >= childCount())
            return nullptr;
        return Cell(index % cols, index / cols);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* cell = dynamic_cast<const GridCellAccessible*>(child);
        if (!cell || cell->Grid() != Grid() || !cell->isValid())
            return -1;
        return cell->Row() * Grid()->ColCount() + cell->Col();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        int col = -1;
        int row = -1;
        const QPoint pos = Grid()->viewport()->mapFromGlobal(QPoint(x, y));
        if (!Grid()->MouseToCell(pos, col, row))
            return nullptr;
        return Cell(col, row);
    }
    QAccessibleInterface* focusChild() const override {
        return FocusWithin(Grid()) ? Cell(Grid()->Col(), Grid()->Row()) : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // QAccessibleTableInterface: rows and columns are the non-fixed ones.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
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

    QAccessibleInterface* Cell(int col, int row) const {
        if (col < 0 || row < 0 || col >= Grid()->ColCount() || row >= Grid()->RowCount())
            return nullptr;
        const qint64 key = static_cast<qint64>(row) * StringGrid::MaxColCount + col;
        if (auto found = cells_.find(key); found != cells_.end())
            return QAccessible::accessibleInterface(found->second);
        auto* cell = new GridCellAccessible(Grid(), col, row);
        cells_.emplace(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    QAccessibleInterface* Button(QAccessible::Id cell) const {
        if (button_ == 0 || buttonCell_ != cell) {
            if (button_ != 0)
                QAccessible::deleteAccessibleInterface(button_);
            buttonCell_ = cell;
            button_ = QAccessible::registerAccessibleInterface(new EditButtonAccessible(Grid(), cell));
        }
        return QAccessible::accessibleInterface(button_);
    }

private:
    void Forget() {
        for (const auto& [key, id] : cells_)
            QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
        if (button_ != 0)
            QAccessible::deleteAccessibleInterface(button_);
        button_ = buttonCell_ = 0;
    }

    mutable std::unordered_map<qint64, QAccessible::Id> cells_;
    mutable QAccessible::Id button_ = 0;
    mutable QAccessible::Id buttonCell_ = 0;
};

GridTableAccessible* TableOf(const StringGrid* grid) {
    if (!grid)
        return nullptr;
    return dynamic_cast<GridTableAccessible*>(QAccessible::queryAccessibleInterface(const_cast<StringGrid*>(grid)));
}

QAccessibleInterface* GridCellAccessible::CellOf(int col, int row) const {
    GridTableAccessible* table = TableOf(grid_);
    return table ? table->Cell(col, row) : nullptr;
}

QAccessibleInterface* GridCellAccessible::child(int index) const {
    GridTableAccessible* table = TableOf(grid_);
    if (index != 0 || !HasButton() || !table)
        return nullptr;
    return table->Button(QAccessible::uniqueId(const_cast<GridCellAccessible*>(this)));
}

QAccessibleInterface* GridFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("StringGrid") && object && object->isWidgetType())
        return new GridTableAccessible(static_cast<StringGrid*>(object));
    return nullptr;
}

void InstallGridFactory() {
    QAccessible::installFactory(GridFactory);
}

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

QString CellPlaceName(const StringGrid* grid, int col, int row) {
    QString column = grid->FixedRows() > 0 ? grid->Cells(col, 0).simplified() : QString();
    if (column.isEmpty())
        column = QStringLiteral("Spalte %1").arg(col - grid->FixedCols() + 1);
    return QStringLiteral("%1, Zeile %2").arg(column).arg(row - grid->FixedRows() + 1);
}

void CurrentCellMoved(StringGrid* grid) {
    if (!Listening() || !FocusWithin(grid))
        return;
    QAccessibleEvent event(grid, QAccessible::Focus);
    event.setChild(grid->Row() * grid->ColCount() + grid->Col());
    Send(&event);
}

void CellTextChanged(StringGrid* grid, int col, int row) {
    if (!Listening() || !grid->isVisible() || col >= grid->ColCount() || row >= grid->RowCount())
        return;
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
    QAccessibleTableModelChangeEvent event(grid, QAccessibleTableModelChangeEvent::ModelReset);
    Send(&event);
}

} // namespace GridAccessibility
