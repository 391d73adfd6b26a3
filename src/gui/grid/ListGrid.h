// ListGrid: the string grid of both appointment lists, usable by any Qt program.
//
// It adds to StringGrid the header lists kept in step with row 0 and column 0, optional
// keyboard row commands, the row operations, a per-cell colour event, multi-line cells, an
// in-place editor with three styles, and two persistences (its own text file, an ini section).
//
// In-place editor contract (the editor class lives in ListGridInplaceEdit.h):
// - CreateEditor() returns the grid's editor; the grid owns it and keeps it for its life.
// - Each time the editor is filled for a cell (InplaceEdit::UpdateContents: shown, moved to
//   another cell, its cell's text changed from outside) the editor presets style := isPlain and
//   calls QueryInplaceStyle(style), which fires GetInplaceStyle for the current cell (Col, Row).
//   So any SetCells on the editor's cell (also from within these events, and with the text the
//   cell holds already) asks GetInplaceStyle and GetPickList again and drops text typed into the
//   editor but not yet stored; a change of style closes an open pick list.
// - Only when the style is isPickList: the editor presets list := std::nullopt and calls
//   QueryPickList(list, dropDownRows), which sets dropDownRows to 0 and fires GetPickList. No
//   list, or an empty one, means the plain style. The list is the supplier's; copy it.
// - A press of the button (isButton) calls ClickEditButton(), which fires OnEditButtonClick
//   with the current cell.
// - ReadOnlyEditor() only tells the grid to show the editor permanently; the editor itself is
//   not made read-only by the grid.
// - The editor's text reaches the cell through SetEditText (which also keeps the header lists
//   in step); the life cycle and key routing are described in InplaceEdit.h.
#pragma once

#include "gui/grid/StringGrid.h"

#include <QChar>
#include <QFlags>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class IniFile;

enum CaptionPlacement : quint8 { cpTop, cpBottom };

// One bit per member, in this order (bit 0 AutoBackup ... bit 6 SynchroHeaders).
enum ListGridFunction : quint8 {
    AutoBackup = 1u << 0,
    AutoSave = 1u << 1,
    AutoAdd = 1u << 2,
    AutoDelete = 1u << 3,
    AutoInsert = 1u << 4,
    FixedCellColorEvent = 1u << 5,
    SynchroHeaders = 1u << 6,
};
Q_DECLARE_FLAGS(ListGridFunctions, ListGridFunction)
Q_DECLARE_OPERATORS_FOR_FLAGS(ListGridFunctions)

enum InplaceStyle : quint8 { isPlain = 0, isButton = 1, isPickList = 2 };

class ListGrid;

// Note that the row comes before the column.
using CellColorEvent =
    std::function<void(ListGrid* sender, int row, int col, GridDrawState state, QBrush& brush, CellFont& font)>;
using InplaceStyleEvent = std::function<void(ListGrid* sender, int col, int row, InplaceStyle& style)>;
using EditButtonEvent = std::function<void(ListGrid* sender, int col, int row)>;
// pickList: std::nullopt means "no list".
using PickListEvent =
    std::function<void(ListGrid* sender, int col, int row, std::optional<QStringList>& pickList, int& dropDownRows)>;

class ListGrid : public StringGrid {
    Q_OBJECT
public:
    explicit ListGrid(QWidget* parent = nullptr);
    // Saves the text file first when AutoSave is set.
    ~ListGrid() override;

    // To be called once the owner has set the grid's properties: writes the header lists into
    // the grid and loads the text file when a file name is set.
    void FinishSetup();

    QChar CellDelimiter() const { return cellDelimiter_; }
    void SetCellDelimiter(QChar value) { cellDelimiter_ = value; }
    // Two captions the grid's text file keeps with the cells; the grid itself does not draw them.
    const QString& Title() const { return title_; }
    void SetTitle(const QString& value) { title_ = value; }
    const QString& Subtitle() const { return subtitle_; }
    void SetSubtitle(const QString& value) { subtitle_ = value; }
    CaptionPlacement SubtitlePlacement() const { return subtitlePlacement_; }
    void SetSubtitlePlacement(CaptionPlacement value) { subtitlePlacement_ = value; }
    const QString& FileName() const { return fileName_; }
    // Stores the name, then loads the file.
    void SetFileName(const QString& value);
    bool MultiLineCells() const { return multiLineCells_; }
    void SetMultiLineCells(bool value);
    QChar LineLimiter() const { return lineLimiter_; }
    void SetLineLimiter(QChar value);

    QStringList& HeaderRow() { return headerRow_; }
    const QStringList& HeaderRow() const { return headerRow_; }
    void SetHeaderRow(const QStringList& value);
    QStringList& HeaderColumn() { return headerColumn_; }
    const QStringList& HeaderColumn() const { return headerColumn_; }
    void SetHeaderColumn(const QStringList& value);

    ListGridFunctions Functions() const { return functions_; }
    void SetFunctions(ListGridFunctions value) { functions_ = value; }
    bool ReadOnlyEditor() const { return readOnlyEditor_; }
    void SetReadOnlyEditor(bool value);
    // What the in-place editor's button does, the button's name for assistive technology.
    const QString& EditButtonName() const { return editButtonName_; }
    void SetEditButtonName(const QString& value) { editButtonName_ = value; }

    CellColorEvent OnGetCellColor;
    InplaceStyleEvent GetInplaceStyle;
    EditButtonEvent OnEditButtonClick;
    PickListEvent GetPickList;

    // Row operations. InsertRow takes 0 <= row <= RowCount, DeleteRow 0 <= row < RowCount;
    // another index raises Exception("Grid index out of range"), a row beyond the grid's limits
    // Exception("Grid too large for operation"), both before anything changes.
    void InsertRow(int row);
    // DeleteRows({row}).
    virtual void DeleteRow(int row);
    // Every removal of rows, by DeleteRow and ClearEmptyRows alike, comes here, so a subclass
    // that changes deleting overrides this. `rows` ascending, each once, each < RowCount (else
    // Exception("Grid index out of range"), before anything changes). The outcome is that of
    // deleting them one by one from the bottom: a row is removed (those below move up) while
    // another non-fixed row remains, the last one is blanked instead. OnRowMoved(row, RowCount
    // at that step) fires for each removal in that order; when several data rows go at once,
    // after all of them are gone (one pass instead of one move per row).
    virtual void DeleteRows(const std::vector<int>& rows);
    void Clear();
    void ClearNotFixed();
    void ClearEmptyRows();
    // The header lists into the cells: HeaderRow into row 0, HeaderColumn into column 0 from
    // row 1 on.
    virtual void CopyHeadersToCells();
    void CopyHeaderRowToCells();
    void CopyHeaderColumnToCells();
    // Blank entries of the header lists take the texts of their cells.
    void CopyCellsToBlankHeaders();

    // The in-place editor's side.
    void QueryInplaceStyle(InplaceStyle& style);
    virtual void QueryPickList(std::optional<QStringList>& pickList, int& dropDownRows);
    virtual void ClickEditButton();

    // The grid's own text file (CR LF, Windows-1252). SaveToFile writes it as one atomic
    // replacement after the optional backup rename; a file that cannot be created gets the
    // message "<name> ist kein gültiger Dateiname.". It raises Exception, naming what it
    // refuses, before anything is written: a delimiter, caption or cell that holds a carriage
    // return or character 26 (read as a line end or the file's end) or an unpaired surrogate
    // (no encoding writes it), and a digit as the delimiter where it is part of the row count
    // or of a stored cell's index (read back as another number). LoadFromFile does nothing for
    // a missing file and refuses anything but a regular file (it never blocks on a pipe); a
    // number that does not read, or a height, width or cell line outside the counts the file
    // declares, raises EConvertError, keeping what was read before.
    void SaveToFile(const QString& fileName);
    void LoadFromFile(const QString& fileName);
    void Save();
    void Load();

    // The rows as the keys Row<n> of one section. SaveToIni does not write the file to disk:
    // IniFile::UpdateFile is the caller's, once per user action. With eraseFirst the rows
    // replace the section's earlier rows (IniFile::ReplaceSectionLines), so that the section
    // holds exactly the current rows and keeps its comments and blank lines. LoadFromIni reads
    // every line that ReadSectionLines gives, in every block of its name and whatever the key's
    // name, so that a save after it drops nothing it did not show; the last column takes the
    // rest of a value, delimiters included.
    void SaveToIni(IniFile* iniFile, const QString& section, bool includeFixedRows, bool eraseFirst);
    void LoadFromIni(IniFile* iniFile, const QString& section, bool includeFixedRows);

    void SetEditText(int col, int row, const QString& value) override;
    bool CanEditShow(GridOptions options) override;
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void Paint() override;
    void DrawCell(int col, int row, const QRect& rect, GridDrawState state) override;
    InplaceEdit* CreateEditor() override;

    void DrawCellContent(int col, int row, const QRect& rect);
    void DrawCellText(const QRect& rect, const QString& text);

private:
    void AdjustHeaderLists();
    void DeleteOneRow(int row);
    QString FileText() const;
    void ReadTextFileLine(int number, const QString& line);

    QChar cellDelimiter_ = QLatin1Char('|');
    QString title_;
    QString subtitle_;
    CaptionPlacement subtitlePlacement_ = cpTop;
    QString fileName_;
    bool multiLineCells_ = false;
    QChar lineLimiter_ = QChar(13);
    QStringList headerRow_;
    QStringList headerColumn_;
    ListGridFunctions functions_;
    bool readOnlyEditor_ = false;
    QString editButtonName_ = QStringLiteral("Auswählen");
    bool synchronized_ = false; // the header lists were synchronised in this paint
};
