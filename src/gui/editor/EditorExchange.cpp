/*
 * Carries appointments between the editor's two grids and files. Import asks for a name, reads the
 * file, compares its rows with those in the grids and appends what the merge returns; Export
 * collects the same rows, brings their dates into stored form and writes them out. Both stop
 * silently on an empty file name and otherwise report the result or the failure in a message box.
 * Import changes the grids alone, and Export works on copies.
 */
#include "gui/editor/EditorExchange.h"

#include "core/editor/DateChecking.h"
#include "core/exchange/ExchangeFiles.h"
#include "core/exchange/ImportMerge.h"
#include "core/platform/Clock.h"
#include "gui/editor/EditorWindow.h"
#include "gui/errors/GuardedCall.h"
#include "gui/grid/ListGrid.h"
#include "gui/widgets/MessageBox.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QSpinBox>

namespace {
// One queue for open and save dialogs alike, used up in the order they are asked for.
QStringList nextFileNames;

// An empty result means cancelled, for a queued name as for a real dialog.
QString AskFileName(QWidget* parent, bool forSaving) {
    if (!nextFileNames.isEmpty())
        return nextFileNames.takeFirst();
    if (forSaving)
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Exportieren"),
                                            QDir::home().filePath(QStringLiteral("Ruduroz.ics")),
                                            QStringLiteral("iCalendar (*.ics)"));
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Importieren"), QDir::homePath(),
                                        QStringLiteral("Adressbücher und Kalender (*.vcf *.ics);;Alle Dateien (*)"));
}

ListGrid* GridOf(EditorWindow& window, DateList list) {
    return list == DateList::Recurring ? window.recurringGrid : window.oneTimeGrid;
}

bool IsBlankRow(const ListGrid* grid, int row) {
    // Both cells must be blank: a row with only a date or only a text still counts as filled.
    return grid->Cells(0, row).trimmed().isEmpty() && grid->Cells(1, row).trimmed().isEmpty();
}

// The rows as the lists hold them, the header row left out.
std::vector<ImportedRow> RowsOf(EditorWindow& window) {
    std::vector<ImportedRow> rows;
    // Recurring rows come first, and the export passes them on in this order.
    for (DateList list : {DateList::Recurring, DateList::OneTime}) {
        const ListGrid* grid = GridOf(window, list);
        for (int row = 1; row < grid->RowCount(); ++row)
            if (!IsBlankRow(grid, row))
                rows.push_back({list, grid->Cells(0, row).toStdString(), grid->Cells(1, row).toStdString()});
    }
    return rows;
}

// Into the blank last row a new list keeps, else a row of its own.
void AddRow(ListGrid* grid, const ImportedRow& row) {
    // With the header and one blank row the count stays 2 and row 1 is filled; with a filled last
    // row in a grid of 3 it becomes 4 and row 3 is written. A count below 2 means there is no row
    // but the header, which must not be taken for a free one.
    if (grid->RowCount() < 2 || !IsBlankRow(grid, grid->RowCount() - 1))
        grid->SetRowCount(grid->RowCount() + 1);
    const int last = grid->RowCount() - 1;
    grid->SetCells(0, last, QString::fromStdString(row.date));
    grid->SetCells(1, last, QString::fromStdString(row.text));
}

void Tell(QWidget* parent, QMessageBox::Icon icon, const QString& title, const std::string& text) {
    MessageBox::show(parent, icon, title, QString::fromStdString(text), QMessageBox::Ok);
}
} // namespace

// The window is the parent of this object and of both actions, so they end with it and the stored
// reference stays valid.
EditorExchange::EditorExchange(EditorWindow& window)
    : QObject(&window)
    , window_(window) {
    importAction = new QAction(QStringLiteral("&Importieren…"), &window);
    importAction->setObjectName(QStringLiteral("ImportAction"));
    importAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    exportAction = new QAction(QStringLiteral("E&xportieren…"), &window);
    exportAction->setObjectName(QStringLiteral("ExportAction"));
    exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // Adding the actions to the window makes their shortcuts work there and gives the context menu
    // its entries.
    window.addAction(importAction);
    window.addAction(exportAction);
    // The mouse reaches both through the window's context menu.
    window.setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(importAction, &QAction::triggered, this, Guarded(this, &EditorExchange::Import));
    connect(exportAction, &QAction::triggered, this, Guarded(this, &EditorExchange::Export));
}

void EditorExchange::Import() {
    const QString fileName = AskFileName(&window_, false);
    if (fileName.isEmpty())
        return;
    ImportResult imported;
    // The file is read completely before a grid is touched, so a failed import leaves the lists as
    // they were. Errors of other types pass on to the caller.
    try {
        imported = ImportFile(fileName.toStdString());
    } catch (const EImportError& e) {
        Tell(&window_, QMessageBox::Warning, QStringLiteral("Importieren"), e.what());
        return;
    }
    // The present rows are collected once, before the first one is added.
    const MergeOutcome outcome = RowsToAdd(RowsOf(window_), imported.rows);
    for (const ImportedRow& row : outcome.toAdd)
        AddRow(GridOf(window_, row.list), row);
    Tell(&window_, QMessageBox::Information, QStringLiteral("Importieren"),
         ImportSummary(fileName.toStdString(), outcome, imported.skipped));
}

void EditorExchange::Export() {
    const QString fileName = AskFileName(&window_, true);
    if (fileName.isEmpty())
        return;
    std::vector<ImportedRow> rows;
    std::vector<std::string> skipped;
    // A copy, because the date is overwritten and the row moved on; the grid keeps what the user
    // typed.
    for (ImportedRow row : RowsOf(window_)) {
        try {
            if (std::optional<std::string> date = NormalizeDateCell(row.date, row.list, Today())) {
                row.date = *date;
                rows.push_back(std::move(row));
            }
        } catch (const EConvertError& e) {
            // A date that cannot be read costs only its own row, which is named in the closing
            // message with the reason.
            skipped.push_back(std::string(e.what()) + ": " + row.text);
        }
    }
    // Starts from the rows handed to the writer and drops by one for each it reports back: 5 rows
    // with 2 reported give 3.
    std::size_t exported = rows.size();
    try {
        for (std::string& s : ExportCalendarFile(fileName.toStdString(), rows, window_.warningDaysEdit->value())) {
            skipped.push_back(std::move(s));
            --exported;
        }
    } catch (const Exception& e) {
        // A failed write ends here, without the summary and its list of skipped rows.
        Tell(&window_, QMessageBox::Warning, QStringLiteral("Exportieren"), e.what());
        return;
    }
    // The escapes are the UTF-8 bytes of the German quotation marks. A count of 1 reads "1
    // Termin.", while 0 and 2 take "Termine."
    std::string text = "Nach \xE2\x80\x9E" + fileName.toStdString() +
                       "\xE2\x80\x9C exportiert: " + std::to_string(exported) +
                       (exported == 1 ? " Termin." : " Termine.");
    // Lists rows dropped for their date first, then those the writer left out.
    for (const std::string& s : skipped)
        text += "\nNicht exportiert: " + s;
    Tell(&window_, QMessageBox::Information, QStringLiteral("Exportieren"), text);
}

void EditorExchange::SetNextFileNamesForTesting(const QStringList& names) {
    // Replaces names still waiting instead of adding to them; an empty list brings the real
    // dialogs back.
    nextFileNames = names;
}
