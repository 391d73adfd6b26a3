#include "gui/grid/ListGrid.h"

#include "core/errors/Exceptions.h"
#include "core/platform/FileSystem.h"
#include "core/platform/ProgramFile.h"
#include "core/store/IniFile.h"
#include "core/text/Blanks.h"
#include "core/text/Words.h"
#include "gui/grid/GridTextFile.h"
#include "gui/grid/ListGridInplaceEdit.h"
#include "gui/widgets/MessageBox.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Blanks as the grid has always trimmed them: every character up to the space.
QString TrimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && IsBlankOrControl(text.at(start).unicode()))
        ++start;
    while (end > start && IsBlankOrControl(text.at(end - 1).unicode()))
        --end;
    return text.mid(start, end - start);
}

bool IsBlank(const QString& text) {
    return TrimBlanks(text).isEmpty();
}

// The lines of a multi-line cell: the words between the limiters, empty lines dropped.
QStringList CellLines(const QString& text, QChar limiter) {
    if (limiter.unicode() >= 0x80)
        return text.split(limiter, Qt::SkipEmptyParts);
    const std::string utf8 = text.toStdString();
    const std::string delims(1, static_cast<char>(limiter.unicode()));
    QStringList lines;
    const std::size_t count = WordCount(utf8, delims);
    for (std::size_t i = 1; i <= count; ++i)
        lines.append(QString::fromStdString(ExtractWord(i, utf8, delims)));
    return lines;
}

// Where the format cannot hold a text: a CR ends its line, character 26 the file, and half of a
// character has no bytes in either of its encodings.
template <typename Where> void CheckStorable(const QString& text, Where where) {
    if (text.contains(QChar(13)) || text.contains(QChar(26)) || !text.isValidUtf16())
        throw Exception(
            where() +
            " holds a carriage return, character 26 or an unpaired surrogate, which the grid file cannot store");
}

// A number that a reader splits off at the first delimiter: a digit as the delimiter must not
// be part of it, or the file reads back as another grid.
QString Index(int number, QChar delimiter) {
    QString text = QString::number(number);
    if (text.contains(delimiter))
        throw Exception("The delimiter '" + QString(delimiter).toStdString() + "' is part of the number " +
                        text.toStdString() + ", which the grid file cannot store");
    return text;
}

// A line that names a row or column beyond the counts the file declared: following it would
// grow the grid, and its memory, far beyond the file's own size.
void CheckInside(int index, int count, const QString& line) {
    if (index < 0 || index >= count)
        throw EConvertError("'" + line.toStdString() + "' lies outside the grid");
}

// A number between two fixed texts of a line: empty when the bounds do not fit, which then
// reads as a conversion error like any other bad number.
QString Slice(const QString& line, qsizetype start, qsizetype length) {
    if (start < 0 || length < 0 || start > line.size())
        return {};
    return line.mid(start, length);
}

} // namespace

ListGrid::ListGrid(QWidget* parent)
    : StringGrid(parent) {
    setObjectName(QStringLiteral("ZAVStringGrid"));
    SetOptions(Options() | goRowMoving | goColMoving | goEditing | goTabs);
    SetOptions(Options() | goRowSizing | goColSizing);
    SetDefaultRowHeight(16);
    SetColWidths(0, 16);
}

ListGrid::~ListGrid() {
    if (functions_ & AutoSave) {
        // A destructor cannot pass the error on; the file stays as the failed save left it.
        try {
            Save();
        } catch (const std::exception&) {
        }
    }
}

void ListGrid::FinishSetup() {
    CopyHeaderRowToCells();
    CopyHeaderColumnToCells();
    if (!fileName_.isEmpty())
        Load();
}

// ---- properties --------------------------------------------------------------------------

void ListGrid::SetFileName(const QString& value) {
    fileName_ = value;
    Load();
}

void ListGrid::SetMultiLineCells(bool value) {
    if (value == multiLineCells_)
        return;
    multiLineCells_ = value;
    InvalidateGrid();
}

void ListGrid::SetLineLimiter(QChar value) {
    if (value == lineLimiter_)
        return;
    lineLimiter_ = value;
    InvalidateGrid();
}

void ListGrid::SetHeaderRow(const QStringList& value) {
    headerRow_ = value;
    CopyHeaderRowToCells();
    InvalidateGrid();
}

void ListGrid::SetHeaderColumn(const QStringList& value) {
    headerColumn_ = value;
    CopyHeaderColumnToCells();
    InvalidateGrid();
}

void ListGrid::SetReadOnlyEditor(bool value) {
    readOnlyEditor_ = value;
    if (value)
        SetOptions(Options() | goAlwaysShowEditor);
}

// ---- header lists ------------------------------------------------------------------------

void ListGrid::CopyHeaderRowToCells() {
    const qsizetype count = std::min<qsizetype>(headerRow_.size(), ColCount());
    for (qsizetype c = 0; c < count; ++c)
        SetCells(static_cast<int>(c), 0, headerRow_.at(c));
}

void ListGrid::CopyHeaderColumnToCells() {
    const qsizetype count = std::min<qsizetype>(headerColumn_.size(), RowCount() - 1);
    for (qsizetype i = 0; i < count; ++i)
        SetCells(0, static_cast<int>(i) + 1, headerColumn_.at(i));
}

void ListGrid::CopyHeadersToCells() {
    CopyHeaderColumnToCells();
    CopyHeaderRowToCells();
}

void ListGrid::CopyCellsToBlankHeaders() {
    const qsizetype rows = std::min<qsizetype>(RowCount() - 1, headerColumn_.size());
    for (qsizetype i = 0; i < rows; ++i)
        if (IsBlank(headerColumn_.at(i)))
            headerColumn_[i] = Cells(0, static_cast<int>(i) + 1);
    const qsizetype cols = std::min<qsizetype>(ColCount(), headerRow_.size());
    for (qsizetype c = 0; c < cols; ++c)
        if (IsBlank(headerRow_.at(c)))
            headerRow_[c] = Cells(static_cast<int>(c), 0);
}

void ListGrid::AdjustHeaderLists() {
    const qsizetype columnEntries = qsizetype(RowCount()) + 1;
    if (headerColumn_.size() < columnEntries) {
        headerColumn_.reserve(columnEntries);
        const QString blank(QLatin1Char(' '));
        while (headerColumn_.size() < columnEntries)
            headerColumn_.append(blank);
    }
    if (headerColumn_.size() > columnEntries)
        headerColumn_.resize(columnEntries);
    while (headerRow_.size() < ColCount())
        headerRow_.append(Cells(static_cast<int>(headerRow_.size()), 0));
    if (headerRow_.size() > ColCount())
        headerRow_.resize(ColCount());
}

void ListGrid::SetEditText(int col, int row, const QString& value) {
    CheckCellIndex(col, row); // before the header lists grow towards the cell
    // A list shorter than the cell it stands for (possible between a size change and the next
    // paint) is first brought to its working size, so the edit is never lost.
    if ((col == 0 && row > 0 && row - 1 >= headerColumn_.size()) || (row == 0 && col >= headerRow_.size()))
        AdjustHeaderLists();
    if (col == 0 && row > 0) {
        while (headerColumn_.size() <= row - 1)
            headerColumn_.append(QStringLiteral(" "));
        headerColumn_[row - 1] = value;
    }
    if (row == 0 && col >= 0) {
        while (headerRow_.size() <= col)
            headerRow_.append(QString());
        headerRow_[col] = value;
    }
    StringGrid::SetEditText(col, row, value);
}

// ---- row operations ----------------------------------------------------------------------

void ListGrid::InsertRow(int row) {
    if (row < 0 || row > RowCount())
        throw Exception("Grid index out of range");
    CheckSize(ColCount(), RowCount() + 1);
    HideEditor();
    SetRowCount(RowCount() + 1);
    RowMoved(RowCount(), row);
}

void ListGrid::DeleteRow(int row) {
    if (row < 0 || row >= RowCount())
        throw Exception("Grid index out of range");
    DeleteRows({row});
}

void ListGrid::DeleteRows(const std::vector<int>& rows) {
    if (rows.empty())
        return;
    if (rows.front() < 0 || rows.back() >= RowCount() ||
        std::adjacent_find(rows.begin(), rows.end(), std::greater_equal<>()) != rows.end())
        throw Exception("Grid index out of range");
    if (rows.size() == 1 || rows.front() < FixedRows()) {
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
            DeleteOneRow(*row);
        return;
    }
    // The outcome of deleting them one by one from the bottom, in one pass, so that long lists
    // stay linear.
    HideEditor();
    const int count = RowCount();
    const int firstData = FixedRows();
    std::vector<int> removed = rows;
    const bool allData = static_cast<int>(removed.size()) == count - firstData;
    if (allData)
        removed.erase(removed.begin()); // the last data row standing is blanked instead
    DeleteRowsAtOnce(removed);
    if (allData)
        for (int c = 0; c < ColCount(); ++c)
            SetCells(c, firstData, QString());
    if (OnRowMoved)
        for (std::size_t k = 0; k < removed.size(); ++k)
            OnRowMoved(this, removed[removed.size() - 1 - k], count - static_cast<int>(k));
}

void ListGrid::DeleteOneRow(int row) {
    HideEditor();
    if (FixedRows() + 1 < RowCount()) {
        RowMoved(row, RowCount());
        ClearRow(RowCount());
        SetRowCount(RowCount() - 1);
    } else {
        for (int c = 0; c < ColCount(); ++c)
            SetCells(c, row, QString());
    }
}

void ListGrid::Clear() {
    for (QString& entry : headerColumn_)
        entry.clear();
    for (QString& entry : headerRow_)
        entry.clear();
    CopyHeadersToCells();
    ClearNotFixed();
}

void ListGrid::ClearNotFixed() {
    for (int r = FixedRows(); r < RowCount(); ++r)
        for (int c = FixedCols(); c < ColCount(); ++c)
            SetCells(c, r, QString());
}

void ListGrid::ClearEmptyRows() {
    std::vector<int> blank;
    for (int r = FixedRows(); r < RowCount(); ++r)
        if (IsBlank(Cells(0, r)))
            blank.push_back(r);
    DeleteRows(blank);
}

// ---- keys and the editor -----------------------------------------------------------------

void ListGrid::KeyDown(int& key, Qt::KeyboardModifiers shift) {
    if (key == Qt::Key_Down && (functions_ & AutoAdd) && Row() == RowCount() - 1) {
        SetRowCount(RowCount() + 1);
    } else if (key == Qt::Key_Insert && (functions_ & AutoInsert)) {
        InsertRow(Row());
    } else if (key == Qt::Key_Delete && (functions_ & AutoDelete) && (shift & Qt::ControlModifier) && RowCount() >= 2) {
        if (MessageBox::show(this, QMessageBox::Question, QStringLiteral("Bestätigen"),
                             QStringLiteral("Wollen Sie diese Zeile wirklich löschen?"),
                             QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok)
            DeleteRow(Row());
    }
    StringGrid::KeyDown(key, shift);
}

bool ListGrid::CanEditShow(GridOptions options) {
    // A read-only editor shows as if editing were allowed.
    if (readOnlyEditor_)
        options |= goEditing;
    return StringGrid::CanEditShow(options);
}

InplaceEdit* ListGrid::CreateEditor() {
    return new ListGridInplaceEdit(this);
}

void ListGrid::QueryInplaceStyle(InplaceStyle& style) {
    if (GetInplaceStyle)
        GetInplaceStyle(this, Col(), Row(), style);
}

void ListGrid::QueryPickList(std::optional<QStringList>& pickList, int& dropDownRows) {
    dropDownRows = 0;
    if (GetPickList)
        GetPickList(this, Col(), Row(), pickList, dropDownRows);
}

void ListGrid::ClickEditButton() {
    if (OnEditButtonClick)
        OnEditButtonClick(this, Col(), Row());
}

// ---- painting ----------------------------------------------------------------------------

void ListGrid::Paint() {
    AdjustHeaderLists();
    synchronized_ = false;
    StringGrid::Paint();
}

void ListGrid::DrawCell(int col, int row, const QRect& rect, GridDrawState state) {
    // The titles depend on the cells only, which a paint does not change: once per paint
    // gives what every cell's call would, at a cost independent of the number of rows drawn.
    if ((functions_ & SynchroHeaders) && !synchronized_) {
        CopyCellsToBlankHeaders();
        synchronized_ = true;
    }
    if (OnGetCellColor && ((functions_ & FixedCellColorEvent) || (row >= FixedRows() && col >= FixedCols())))
        OnGetCellColor(this, row, col, state, Canvas().Brush, Canvas().Font);
    if (DefaultDrawing())
        DrawCellContent(col, row, rect);
    if (OnDrawCell)
        OnDrawCell(this, col, row, rect, state);
}

void ListGrid::DrawCellContent(int col, int row, const QRect& rect) {
    const QString text = Cells(col, row);
    if (!multiLineCells_) {
        DrawCellText(rect, text);
        return;
    }
    if (lineLimiter_.isNull())
        lineLimiter_ = QChar(13);
    GridCanvas& canvas = Canvas();
    const QStringList lines = CellLines(text, lineLimiter_);
    if (lines.isEmpty()) {
        const int height = canvas.TextHeight(text);
        canvas.TextOut(rect.left() + 2, rect.top() + (rect.height() - height) / 2, text);
        return;
    }
    int y = rect.top();
    for (const QString& line : lines) {
        canvas.TextOut(rect.left() + 2, y, line);
        y += canvas.TextHeight(line);
    }
}

void ListGrid::DrawCellText(const QRect& rect, const QString& text) {
    Canvas().TextRect(rect, rect.left() + 2, rect.top() + 2, text);
}

// ---- text file ---------------------------------------------------------------------------

void ListGrid::Save() {
    if (!fileName_.isEmpty())
        SaveToFile(fileName_);
}

void ListGrid::Load() {
    if (!fileName_.isEmpty())
        LoadFromFile(fileName_);
}

// The whole file as text. Only stored texts are looked at: a few bytes of a file may declare
// millions of empty cells.
QString ListGrid::FileText() const {
    CheckStorable(QString(cellDelimiter_), [] { return std::string("The delimiter"); });
    CheckStorable(title_, [] { return std::string("Caption 1"); });
    CheckStorable(subtitle_, [] { return std::string("Caption 2"); });
    const int rows = RowCount();
    const int cols = ColCount();
    const int defaultHeight = DefaultRowHeight();
    const int defaultWidth = DefaultColWidth();
    const QString delimiter(cellDelimiter_);
    const QString crlf = QStringLiteral("\r\n");

    QString text;
    text += delimiter + crlf;
    text += Index(rows, cellDelimiter_) + delimiter + QString::number(cols) + crlf;
    text += QString::number(defaultHeight) + crlf;
    text += title_ + crlf;
    text += subtitle_ + crlf;
    text += (subtitlePlacement_ == cpTop ? QStringLiteral("Top") : QStringLiteral("Bottom")) + crlf;
    for (int r = 0; r < rows; ++r)
        if (RowHeights(r) != defaultHeight)
            text += QStringLiteral("Row %1 Height: %2").arg(r).arg(RowHeights(r)) + crlf;
    for (int c = 0; c < cols; ++c)
        if (ColWidths(c) != defaultWidth)
            text += QStringLiteral("Column %1 Width: %2").arg(c).arg(ColWidths(c)) + crlf;
    CellTexts().ForEachText(cols, rows, [&](int c, int r, const QString& cell) {
        CheckStorable(cell, [c, r] { return "Cell " + std::to_string(c) + "|" + std::to_string(r); });
        text += Index(c, cellDelimiter_) + delimiter + Index(r, cellDelimiter_) + delimiter + cell + crlf;
    });
    text += crlf;
    return text;
}

void ListGrid::SaveToFile(const QString& fileName) {
    CommitEditor(); // what the editor shows is the cell's text
    const QString text = FileText();
    if ((functions_ & AutoBackup) && QFileInfo::exists(fileName))
        QFile::rename(fileName, fileName + QStringLiteral("BAK")); // an older backup stays; the file is replaced
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        MessageBox::show(this, QMessageBox::Critical, QStringLiteral("Fehler"),
                         fileName + QStringLiteral(" ist kein gültiger Dateiname."), QMessageBox::Ok);
        return;
    }
    const QByteArray bytes = GridText::Encode(text);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw Exception("Unable to write to " + fileName.toStdString());
}

void ListGrid::LoadFromFile(const QString& fileName) {
    if (fileName.isEmpty())
        return;
    std::string bytes;
    const FileReadResult read = ReadWholeFile(QFile::encodeName(fileName).toStdString(), bytes);
    if (read == FileReadResult::Failed)
        throw Exception("Cannot open file \"" + fileName.toStdString() + "\"");
    if (bytes.empty())
        return;
    const QStringList lines =
        GridText::SplitLines(GridText::Decode(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()))));
    for (qsizetype i = 0; i < lines.size(); ++i)
        ReadTextFileLine(static_cast<int>(i) + 1, lines.at(i));
}

void ListGrid::ReadTextFileLine(int number, const QString& line) {
    using GridText::StrToInt;
    switch (number) {
    case 1:
        // An empty first line names no delimiter: the grid keeps its own.
        if (!line.isEmpty())
            cellDelimiter_ = line.at(0);
        return;
    case 2: {
        const qsizetype p = line.indexOf(cellDelimiter_);
        SetRowCount(StrToInt(p < 0 ? QString() : line.left(p)));
        SetColCount(StrToInt(p < 0 ? QString() : line.mid(p + 1)));
        return;
    }
    case 3:
        SetDefaultRowHeight(StrToInt(line));
        return;
    case 4:
        title_ = line;
        return;
    case 5:
        subtitle_ = line;
        return;
    case 6:
        subtitlePlacement_ = line == QStringLiteral("Top") ? cpTop : cpBottom;
        return;
    default:
        break;
    }
    if (line.startsWith(QStringLiteral("Row"))) {
        const qsizetype p = line.indexOf(QStringLiteral("Height: "));
        const int row = StrToInt(Slice(line, 4, p - 5));
        const int height = StrToInt(p < 0 ? QString() : line.mid(p + 8));
        CheckInside(row, RowCount(), line);
        SetRowHeights(row, height);
    } else if (line.startsWith(QStringLiteral("Column"))) {
        const qsizetype p = line.indexOf(QStringLiteral("Width: "));
        const int col = StrToInt(Slice(line, 7, p - 8));
        const int width = StrToInt(p < 0 ? QString() : line.mid(p + 7));
        CheckInside(col, ColCount(), line);
        SetColWidths(col, width);
    } else if (const qsizetype p = line.indexOf(cellDelimiter_); p >= 0) {
        const int col = StrToInt(line.left(p));
        const QString rest = line.mid(p + 1);
        const qsizetype q = rest.indexOf(cellDelimiter_);
        const int row = StrToInt(q < 0 ? QString() : rest.left(q));
        CheckInside(col, ColCount(), line);
        CheckInside(row, RowCount(), line);
        SetCells(col, row, rest.mid(q + 1));
    }
}

// ---- ini section -------------------------------------------------------------------------

void ListGrid::SaveToIni(IniFile* iniFile, const QString& section, bool includeFixedRows, bool eraseFirst) {
    if (!iniFile)
        return;
    CommitEditor(); // what the editor shows is the cell's text
    const std::string name = section.toStdString();
    const int first = includeFixedRows ? 0 : FixedRows();
    ClearEmptyRows();
    // One buffer for every row: a save of thousands of rows spent more on allocating texts
    // than on writing them.
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    std::string value;
    auto append = [&](QStringView text) {
        std::size_t used = value.size();
        value.resize(used + std::size_t(utf8.requiredSpace(text.size())));
        value.resize(std::size_t(utf8.appendToBuffer(value.data() + used, text) - value.data()));
    };
    std::vector<std::pair<std::string, std::string>> rows;
    for (int r = first; r < RowCount(); ++r) {
        if (cellDelimiter_.isNull())
            cellDelimiter_ = QLatin1Char(',');
        value.clear();
        for (int c = 0; c < ColCount(); ++c) {
            if (c > 0)
                append(QStringView(&cellDelimiter_, 1));
            append(Cells(c, r));
        }
        if (eraseFirst)
            rows.emplace_back("Row" + std::to_string(r), value);
        else
            iniFile->WriteString(name, "Row" + std::to_string(r), value);
    }
    // The rows take the places of the section's earlier rows, so that the comments and blank
    // lines written between them by hand stay where they are.
    if (eraseFirst)
        iniFile->ReplaceSectionLines(name, rows);
}

void ListGrid::LoadFromIni(IniFile* iniFile, const QString& section, bool includeFixedRows) {
    if (!iniFile)
        return;
    const std::string name = section.toStdString();
    const std::vector<std::pair<std::string, std::string>> entries = iniFile->ReadSectionLines(name);
    if (entries.empty()) {
        SetRowCount(2);
        return;
    }
    if (entries.size() >= static_cast<std::size_t>(MaxRowCount))
        throw Exception("Grid too large for operation");
    SetRowCount(static_cast<int>(entries.size()) + 1);
    const int first = includeFixedRows ? 0 : FixedRows();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        QString value = QString::fromStdString(entries[i].second);
        const int row = first + static_cast<int>(i);
        int col = 0;
        // The last column takes the rest of the value, delimiters included.
        for (qsizetype p = value.indexOf(cellDelimiter_); p >= 0 && col < ColCount() - 1;
             p = value.indexOf(cellDelimiter_)) {
            SetCells(col++, row, value.left(p));
            value.remove(0, p + 1);
        }
        SetCells(col, row, value);
    }
}
