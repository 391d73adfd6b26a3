// The grid's two persistences: its own text file and an ini section.
#include "GridTestUtil.h"
#include "HeapUse.h"

#include "core/errors/Exceptions.h"
#include "core/store/IniFile.h"
#include "gui/grid/GridTextFile.h"
#include "gui/grid/InplaceEdit.h"
#include "gui/widgets/MessageBox.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// A file that cannot be opened gives a marker, so that a comparison can tell it from an empty
// file.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// The Qt Test checks return from this helper alone; a test goes on after a failed write, though it
// is already marked as failed.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The grid of the text file's example: 3 rows, 2 columns, row height 18, one text.
void SetUpExample(ListGrid& grid) {
    grid.SetRowCount(3);
    grid.SetColCount(2);
    grid.SetDefaultRowHeight(18);
    // A new grid gives column 0 a width of its own, which would add a width line to the file.
    // Setting it to the default keeps that line out of ExampleBytes.
    grid.SetColWidths(0, grid.DefaultColWidth());
    // Cells are addressed column first: this is column 1, row 2, written as "1|2|Zahnarzt".
    grid.SetCells(1, 2, QStringLiteral("Zahnarzt"));
}

// Bytes of a literal that may hold NUL characters.
template <std::size_t N> QByteArray Bytes(const char (&literal)[N]) {
    // N counts the literal's closing NUL, hence N - 1. Without the length, QByteArray would stop
    // at the first NUL inside the data.
    return QByteArray(literal, N - 1);
}

// In order: the delimiter, rows and columns, the default row height, title, subtitle, the
// subtitle's placement, then column, row and text of each filled cell. An empty line closes the
// file.
const QByteArray ExampleBytes = "|\r\n3|2\r\n18\r\n\r\n\r\nTop\r\n1|2|Zahnarzt\r\n\r\n";

// Refuses writes beyond `bytes` for the life of the object (root ignores file modes).
class FileSizeLimit {
public:
    // Lowers the limit for the whole process, test log included if it goes to a file, so the
    // object should live no longer than the save under test.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error the
        // save can report. It stays ignored after the object is gone.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Just the soft limit goes down. A process without privileges could not raise a lowered
        // hard limit again, and the destructor would fail to restore it.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    // A copy would restore the limit a second time, possibly while the other object still needs it
    // lowered.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

} // namespace

// Qt Test runs the private slots in order. A slot ending in _data fills the table for the test of
// the same name, which then runs once for each row.
class TestZAVgridFiles : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row, so they all start with an empty folder. Assigning
    // the new folder deletes the one before it.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }
    // The message boxes are set up and read through static calls, so without the reset one test's
    // answers and boxes could reach the next.
    void cleanup() { MessageBox::reset(); }

    // text file
    void exampleBytes();
    void heightsWidthsCaptionsAndRoundTrip();
    void cellTextHoldingDelimiterRoundTrips_data();
    void cellTextHoldingDelimiterRoundTrips();
    void firstLineNamesTheDelimiter_data();
    void firstLineNamesTheDelimiter();
    void placementLine_data();
    void placementLine();
    void loadKeepsCellsNotInFile();
    void autoBackupTwice();
    void emptyFileNameDoesNothing();
    void fileNameSetterLoadsAndAutoSaveOnDestruction();
    void invalidFileNameShowsMessage_data();
    void invalidFileNameShowsMessage();
    void failedWriteLeavesPreviousFile();
    void cellTextRoundTrips_data();
    void cellTextRoundTrips();
    void badNumberRaisesAndKeepsWhatWasRead_data();
    void badNumberRaisesAndKeepsWhatWasRead();
    void garbageFilesNeverCrash_data();
    void garbageFilesNeverCrash();
    void textsTheFormatCannotHoldAreRefused_data();
    void textsTheFormatCannotHoldAreRefused();
    void onlyRegularFilesLoad_data();
    void onlyRegularFilesLoad();
    void everyPrefixLoadsOrRaises();
    void missingFileOrFolderInItsPlace();
    void lineSplitting_data();
    void lineSplitting();
    void strToInt_data();
    void strToInt();

    // ini section
    void editorSectionsExactly();
    void loneCommaOfAnEmptyList();
    void includeFixedRows();
    void loadFillsRowsInFileOrder();
    void lastColumnTakesRestOfValue();
    void emptySectionAndNoFile();
    void withoutEraseFirstOldKeysStay();
    void saveDoesNotWriteTheFile();
    void nulDelimiterBecomesComma();
    void garbageSectionsNeverCrash();
    void saveTakesTheEditorsText();

private:
    // Usable in tests alone: a _data function runs before init() has made the folder for its rows.
    QString Path(const QString& name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

// ---- text file ---------------------------------------------------------------------------

void TestZAVgridFiles::exampleBytes() {
    ListGrid grid;
    SetUpExample(grid);
    grid.SaveToFile(Path("liste.txt"));
    QCOMPARE(ReadAll(Path("liste.txt")), ExampleBytes);
}

void TestZAVgridFiles::heightsWidthsCaptionsAndRoundTrip() {
    ListGrid grid;
    SetUpExample(grid);
    // Row 0 and column 0 get sizes other than the defaults, so each must appear in the file as a
    // line of its own.
    grid.SetRowHeights(0, 30);
    grid.SetColWidths(0, 84);
    grid.SetTitle(QStringLiteral("Liste"));
    grid.SetSubtitle(QStringLiteral("Unten"));
    grid.SetSubtitlePlacement(cpBottom);
    grid.SetCells(0, 0, QStringLiteral("Kopf"));
    grid.SaveToFile(Path("liste.txt"));
    // Size lines come before the cells, and cells go row by row: "0|0|Kopf" before "1|2|Zahnarzt".
    QCOMPARE(ReadAll(Path("liste.txt")), QByteArray("|\r\n3|2\r\n18\r\nListe\r\nUnten\r\nBottom\r\nRow 0 Height: 30\r\n"
                                                    "Column 0 Width: 84\r\n0|0|Kopf\r\n1|2|Zahnarzt\r\n\r\n"));
    // This grid skips SetUpExample, so the counts, sizes and captions checked below have to come
    // from the file.
    ListGrid loaded;
    loaded.LoadFromFile(Path("liste.txt"));
    QCOMPARE(loaded.RowCount(), 3);
    QCOMPARE(loaded.ColCount(), 2);
    QCOMPARE(loaded.DefaultRowHeight(), 18);
    QCOMPARE(loaded.RowHeights(0), 30);
    QCOMPARE(loaded.RowHeights(1), 18);
    QCOMPARE(loaded.ColWidths(0), 84);
    QCOMPARE(loaded.Title(), QStringLiteral("Liste"));
    QCOMPARE(loaded.Subtitle(), QStringLiteral("Unten"));
    QCOMPARE(loaded.SubtitlePlacement(), cpBottom);
    QCOMPARE(loaded.Cells(0, 0), QStringLiteral("Kopf"));
    QCOMPARE(loaded.Cells(1, 2), QStringLiteral("Zahnarzt"));
}

void TestZAVgridFiles::cellTextHoldingDelimiterRoundTrips_data() {
    QTest::addColumn<QChar>("delimiter");
    QTest::addRow("the usual one") << QChar('|');
    // The numbers in this file are 3, 2, 18 and cell indexes from 0 to 2. None holds a 7, so the
    // lines still split in the right places.
    QTest::addRow("a digit no number holds") << QChar('7');
}

void TestZAVgridFiles::cellTextHoldingDelimiterRoundTrips() {
    QFETCH(QChar, delimiter);
    const QString d(delimiter);
    ListGrid grid;
    SetUpExample(grid);
    grid.SetCellDelimiter(delimiter);
    // Just the first two delimiters of a cell line split it: "1|1|a|b" gives column 1, row 1 and
    // the text "a|b".
    grid.SetCells(1, 1, "a" + d + "b");
    // Delimiters at both ends of the text: the line is "0|2||x||", and all after the second
    // delimiter is text.
    grid.SetCells(0, 2, d + "x" + d + d);
    grid.SaveToFile(Path("d.txt"));
    ListGrid loaded;
    loaded.LoadFromFile(Path("d.txt"));
    QCOMPARE(loaded.Cells(1, 1), "a" + d + "b");
    QCOMPARE(loaded.Cells(0, 2), d + "x" + d + d);
    QCOMPARE(loaded.Cells(1, 2), QStringLiteral("Zahnarzt"));
}

void TestZAVgridFiles::firstLineNamesTheDelimiter_data() {
    QTest::addColumn<QChar>("gridDelimiter");
    QTest::addColumn<QByteArray>("bytes"); // "D" stands for the delimiter
    QTest::addColumn<QChar>("delimiter");  // the grid's afterwards
    // No other capital D may appear in this text, as each one is replaced. The one in "ZahnDarzt"
    // puts the delimiter into a cell's text. The width line is there because a plain grid writes
    // one for its column 0.
    const QByteArray text = "D\r\n3D2\r\n18\r\n\r\n\r\nTop\r\nColumn 0 Width: 16\r\n0D0DKopf\r\n1D2DZahnDarzt\r\n\r\n";
    for (char d : {';', ',', '\t', '#', '|'}) {
        // replace() changes the array in place, so each row of the table needs its own copy.
        QByteArray bytes = text;
        QTest::addRow("'%c' in the file", d) << QChar('|') << bytes.replace('D', d) << QChar(d);
    }
    QByteArray own = text;
    own.replace('D', ';');
    QTest::addRow("empty first line: the grid's own") << QChar(';') << own.replace(0, 1, "") << QChar(';');
}

// Line 1 of the file names the delimiter of every line after it; the grid takes it over.
void TestZAVgridFiles::firstLineNamesTheDelimiter() {
    QFETCH(QChar, gridDelimiter);
    QFETCH(QByteArray, bytes);
    QFETCH(QChar, delimiter);
    WriteAll(Path("d.txt"), bytes);
    ListGrid grid;
    // Set before the load: in most rows it differs from the file's and has to give way, in the
    // last it is the one that counts.
    grid.SetCellDelimiter(gridDelimiter);
    QVERIFY_THROWS_NO_EXCEPTION(grid.LoadFromFile(Path("d.txt")));
    QCOMPARE(grid.CellDelimiter(), delimiter);
    QCOMPARE(grid.RowCount(), 3);
    QCOMPARE(grid.ColCount(), 2);
    QCOMPARE(grid.Cells(1, 2), QStringLiteral("Zahn") + delimiter + QStringLiteral("arzt"));
    QCOMPARE(grid.Cells(0, 0), QStringLiteral("Kopf"));
    grid.SaveToFile(Path("again.txt"));
    // Both sides start at the first CR. The saved file has its delimiter skipped with mid(1); the
    // source may have an empty first line, which the save fills with the delimiter.
    QCOMPARE(ReadAll(Path("again.txt")).mid(1), bytes.mid(bytes.indexOf('\r')));
}

// Exactly "Top" gives the top. Anything else tried here, even "top" or an empty line, gives the
// bottom.
void TestZAVgridFiles::placementLine_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("expected");
    QTest::addRow("Top") << QByteArray("Top") << int(cpTop);
    QTest::addRow("Bottom") << QByteArray("Bottom") << int(cpBottom);
    QTest::addRow("bottom") << QByteArray("bottom") << int(cpBottom);
    QTest::addRow("top in small letters") << QByteArray("top") << int(cpBottom);
    QTest::addRow("empty") << QByteArray("") << int(cpBottom);
}

void TestZAVgridFiles::placementLine() {
    QFETCH(QByteArray, line);
    QFETCH(int, expected);
    WriteAll(Path("p.txt"), "|\r\n3|2\r\n18\r\n\r\n\r\n" + line + "\r\n\r\n");
    ListGrid grid;
    // Starts from the opposite placement, so a load that ignored the line would fail the test.
    grid.SetSubtitlePlacement(expected == cpTop ? cpBottom : cpTop);
    grid.LoadFromFile(Path("p.txt"));
    QCOMPARE(int(grid.SubtitlePlacement()), expected);
}

// Loading writes the cells the file lists and clears no others: cell 0|1 is not in the file and
// stays, 1|2 is and gets replaced.
void TestZAVgridFiles::loadKeepsCellsNotInFile() {
    WriteAll(Path("l.txt"), ExampleBytes);
    ListGrid grid;
    grid.SetCells(0, 1, QStringLiteral("bleibt"));
    grid.SetCells(1, 2, QStringLiteral("wird ersetzt"));
    grid.LoadFromFile(Path("l.txt"));
    QCOMPARE(grid.Cells(0, 1), QStringLiteral("bleibt"));
    QCOMPARE(grid.Cells(1, 2), QStringLiteral("Zahnarzt"));
}

void TestZAVgridFiles::autoBackupTwice() {
    const QString name = Path("liste.txt");
    WriteAll(name, "frueher\r\n");
    ListGrid grid;
    SetUpExample(grid);
    grid.SetFunctions(AutoBackup);
    grid.SaveToFile(name);
    // The backup's name is the whole file name with BAK added and no dot: "liste.txtBAK".
    QCOMPARE(ReadAll(name + "BAK"), QByteArray("frueher\r\n"));
    QCOMPARE(ReadAll(name), ExampleBytes);
    grid.SetCells(1, 2, QStringLiteral("Friseur"));
    grid.SaveToFile(name);
    QCOMPARE(ReadAll(name + "BAK"), QByteArray("frueher\r\n")); // the older backup stays
    QCOMPARE(ReadAll(name), QByteArray("|\r\n3|2\r\n18\r\n\r\n\r\nTop\r\n1|2|Friseur\r\n\r\n"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files).size(), 2); // nothing else left behind
}

// Without a file name, Save and Load return quietly: no file, no message and no change to the
// cells.
void TestZAVgridFiles::emptyFileNameDoesNothing() {
    ListGrid grid;
    SetUpExample(grid);
    QVERIFY(grid.FileName().isEmpty());
    grid.Save();
    grid.Load();
    QCOMPARE(grid.Cells(1, 2), QStringLiteral("Zahnarzt"));
    QVERIFY(QDir(dir_->path()).entryList(QDir::Files).isEmpty());
    QVERIFY(MessageBox::shownBoxes().isEmpty());
}

void TestZAVgridFiles::fileNameSetterLoadsAndAutoSaveOnDestruction() {
    const QString name = Path("auto.txt");
    // The file has to exist before SetFileName, which loads it at once.
    WriteAll(name, ExampleBytes);
    {
        ListGrid grid;
        grid.SetFileName(name);
        QCOMPARE(grid.Cells(1, 2), QStringLiteral("Zahnarzt"));
        // Switched on after the load; the save itself comes when the grid is destroyed at the end
        // of this block, which is why the file is read after it.
        grid.SetFunctions(AutoSave);
        grid.SetCells(1, 1, QStringLiteral("Neu"));
    }
    // Column 0 keeps the 16 pixels the grid gives it at construction.
    QCOMPARE(ReadAll(name),
             QByteArray("|\r\n3|2\r\n18\r\n\r\n\r\nTop\r\nColumn 0 Width: 16\r\n1|1|Neu\r\n1|2|Zahnarzt\r\n\r\n"));
}

// Paths are relative to the test's folder. The three rows are ways in which the target cannot be
// created or replaced.
void TestZAVgridFiles::invalidFileNameShowsMessage_data() {
    QTest::addColumn<QString>("name");
    QTest::addRow("missing folder") << QStringLiteral("fehlt/liste.txt");
    QTest::addRow("folder in the file's place") << QStringLiteral("ordner");
    QTest::addRow("plain file in the folder's place") << QStringLiteral("datei/liste.txt");
}

void TestZAVgridFiles::invalidFileNameShowsMessage() {
    QFETCH(QString, name);
    // Both obstacles are set up for each row, so the checks at the end can show that the save
    // touched neither.
    QDir(dir_->path()).mkdir(QStringLiteral("ordner"));
    WriteAll(Path("datei"), "x");
    ListGrid grid;
    SetUpExample(grid);
    // The answer is set before the save, which asks for it while it runs.
    MessageBox::setNextAnswer(QMessageBox::Ok);
    grid.SaveToFile(Path(name));
    // A bad name is reported by one box and no exception. A write that fails later raises instead,
    // as the next test shows.
    QCOMPARE(MessageBox::shownBoxes().size(), 1);
    QCOMPARE(MessageBox::shownBoxes().at(0).text, Path(name) + QStringLiteral(" ist kein gültiger Dateiname."));
    QCOMPARE(MessageBox::shownBoxes().at(0).icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::shownBoxes().at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(QFileInfo(Path("ordner")).isDir());
    QCOMPARE(ReadAll(Path("datei")), QByteArray("x"));
}

// A save that fails half-way must leave the previous file whole.
void TestZAVgridFiles::failedWriteLeavesPreviousFile() {
    const QString name = Path("gross.txt");
    WriteAll(name, ExampleBytes);
    ListGrid grid;
    grid.SetRowCount(2000);
    // Each row takes at least 21 bytes in the file, so the text comes to more than 42,000 bytes
    // and is sure to pass the limit of 4096.
    for (int r = 0; r < 2000; ++r)
        grid.SetCells(1, r, QStringLiteral("Termin Nummer %1").arg(r));
    bool raised = false;
    {
        // The limit ends with this block, before the checks below can write to the log. For the
        // same reason the catch just sets a flag.
        const FileSizeLimit limit(4096);
        try {
            grid.SaveToFile(name);
        } catch (const Exception&) {
            raised = true;
        }
    }
    QVERIFY(raised);
    QCOMPARE(ReadAll(name), ExampleBytes);
    // The half-written data must be gone as well: the old file is the one entry in the folder.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList({"gross.txt"}));
}

// Windows-1252 where every character has a byte there, else UTF-8 with a byte-order mark, also
// when the Windows-1252 bytes would read as UTF-8: the text comes back as it was.
void TestZAVgridFiles::cellTextRoundTrips_data() {
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes"); // of the whole file
    const QByteArray head = "|\r\n3|2\r\n18\r\n\r\n\r\nTop\r\n1|2|";
    const QByteArray bom = "\xEF\xBB\xBF";
    // Each character takes one byte: FC for ü, 80 for €, 84 and 93 for the quotation marks, DF for
    // ß. No byte-order mark is written.
    QTest::addRow("Windows-1252") << QStringLiteral("Müller 5 € „ß“") << head + "M\xFCller 5 \x80 \x84\xDF\x93\r\n\r\n";
    // The literal is split before the d, which would otherwise be read as a further digit of the
    // hex escape.
    QTest::addRow("outside Windows-1252") << QStringLiteral("Łódź ✓") << bom + head + "\xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x9C\x93\r\n\r\n";
    // In Windows-1252 this text would be C3 A4, which is also valid UTF-8 for "ä". So the save
    // takes UTF-8 with the mark, and the two characters become C3 83 and C2 A4.
    QTest::addRow("Windows-1252 bytes that read as UTF-8") << QStringLiteral("Ã¤") << bom + head + "\xC3\x83\xC2\xA4\r\n\r\n";
    // The mark appears twice, at the start of the file and at the start of the cell. Loading may
    // drop just the first, or the cell loses a character.
    QTest::addRow("a byte-order mark as text") << QStringLiteral("\uFEFFx") << bom + head + bom + "x\r\n\r\n";
    // clang-format on
}

void TestZAVgridFiles::cellTextRoundTrips() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    ListGrid grid;
    SetUpExample(grid);
    grid.SetCells(1, 2, text);
    grid.SaveToFile(Path("t.txt"));
    // Checks the bytes before loading: an error made the same way in saving and loading would
    // cancel out in the round trip.
    QCOMPARE(ReadAll(Path("t.txt")), bytes);
    ListGrid loaded;
    loaded.LoadFromFile(Path("t.txt"));
    QCOMPARE(loaded.Cells(1, 2), text);
}

void TestZAVgridFiles::badNumberRaisesAndKeepsWhatWasRead_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rowCount");   // after the failed load
    QTest::addColumn<QString>("cell11"); // after the failed load
    // A sound start with 4 rows, 3 columns and one cell. The rows that use it add a bad line, so
    // cell 1|1 must survive the error.
    const QByteArray head = "|\r\n4|3\r\n18\r\n\r\n\r\nTop\r\n1|1|gelesen\r\n";
    // Nothing has been taken over when the first number fails, so the grid keeps the 5 rows it is
    // created with.
    QTest::addRow("row count") << QByteArray("|\r\nx|3\r\n") << 5 << QString();
    QTest::addRow("line 2 without delimiter") << QByteArray("|\r\n4\r\n") << 5 << QString();
    // The row count takes effect before the column count is read: the 7 stays though the empty
    // column count raises.
    QTest::addRow("column count after row count") << QByteArray("|\r\n7|\r\n") << 7 << QString();
    QTest::addRow("row height") << QByteArray("|\r\n4|3\r\nhoch\r\n") << 4 << QString();
    // The good line after the bad one must not be read, so cell 2|2 stays empty.
    QTest::addRow("height line") << head + "Row 1 Height: viel\r\n2|2|nie\r\n" << 4 << "gelesen";
    QTest::addRow("height line without Height") << head + "Row 1\r\n" << 4 << "gelesen";
    QTest::addRow("width line") << head + "Column a Width: 5\r\n" << 4 << "gelesen";
    QTest::addRow("cell column") << head + "eins|1|x\r\n" << 4 << "gelesen";
    QTest::addRow("cell line with one delimiter") << head + "2|nur\r\n" << 4 << "gelesen";
    // The largest value an int holds is 2147483647; a larger number has to raise, not wrap round
    // to some other row.
    QTest::addRow("number beyond 32 bits") << head + "1|99999999999|x\r\n" << 4 << "gelesen";
    // Lines beyond the counts the file declares would grow the grid far beyond the file.
    QTest::addRow("cell beyond the rows") << head + "1|4|x\r\n" << 4 << "gelesen";
    // Indexes start at 0, so with 3 columns the last is 2 and column 3 is already outside. Widths
    // follow the same rule.
    QTest::addRow("cell beyond the columns") << head + "3|1|x\r\n" << 4 << "gelesen";
    QTest::addRow("cell before the first row") << head + "1|-1|x\r\n" << 4 << "gelesen";
    QTest::addRow("height beyond the rows") << head + "Row 9999 Height: 5\r\n" << 4 << "gelesen";
    QTest::addRow("width beyond the columns") << head + "Column 3 Width: 5\r\n" << 4 << "gelesen";
}

void TestZAVgridFiles::badNumberRaisesAndKeepsWhatWasRead() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, rowCount);
    QFETCH(QString, cell11);
    WriteAll(Path("b.txt"), bytes);
    ListGrid grid;
    // A number that cannot be used raises EConvertError, also when it is well formed but outside
    // the grid. What was read before it is not taken back.
    QVERIFY_THROWS_EXCEPTION(EConvertError, grid.LoadFromFile(Path("b.txt")));
    QCOMPARE(grid.RowCount(), rowCount);
    QCOMPARE(grid.Cells(1, 1), cell11);
    QCOMPARE(grid.Cells(2, 2), QString());
    // The file was closed: it can be replaced at once.
    QVERIFY(QFile::remove(Path("b.txt")));
}

void TestZAVgridFiles::garbageFilesNeverCrash_data() {
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("huge counts") << QByteArray("|\r\n2000000000|2000000000\r\n");
    QTest::addRow("negative counts") << QByteArray("|\r\n-5|-7\r\n-3\r\n\r\n\r\nTop\r\n");
    // The largest int, as the default height and again for one row: adding up row positions in an
    // int would overflow.
    QTest::addRow("huge height") << QByteArray("|\r\n3|3\r\n2147483647\r\n\r\n\r\nTop\r\nRow 1 Height: 2147483647\r\n");
    QTest::addRow("height of a row beyond the count") << QByteArray("|\r\n3|3\r\n18\r\n\r\n\r\nTop\r\nRow 99 Height: 5\r\n");
    QTest::addRow("negative cell") << QByteArray("|\r\n3|3\r\n18\r\n\r\n\r\nTop\r\n-1|-1|x\r\n");
    QTest::addRow("cell far away") << QByteArray("|\r\n3|3\r\n18\r\n\r\n\r\nTop\r\n9999|1999999999|x\r\n");
    QTest::addRow("empty first line") << QByteArray("\r\n3|3\r\n18\r\n\r\n\r\nTop\r\n1|1|x\r\n");
    QTest::addRow("LF only") << QByteArray("|\n3|3\n18\n\n\nTop\n1|1|x\n");
    // Bytes() keeps the data behind the NUL characters; a plain QByteArray would end at the first
    // one, in the fourth line.
    QTest::addRow("NUL bytes") << Bytes("|\r\n3|3\r\n18\r\n\0\0\r\n\r\nTop\r\n1|1|\0x\r\n");
    QTest::addRow("end of file mark") << QByteArray("|\r\n3|3\r\n18\x1A\r\nrest");
    QTest::addRow("random bytes") << Bytes("\xFF\xFE\x00\x01|\r\r\r\n\n\x1B\xC3\x28|\xE2\x82");
    QTest::addRow("only a delimiter") << QByteArray("|");
    // Each of the 500 rows has one text in its last column. Storage with a place for each column
    // would need 500 x 10000 = 5,000,000 places.
    QByteArray farCells = "|\r\n500|10000\r\n18\r\n\r\n\r\nTop\r\n";
    for (int r = 0; r < 500; ++r)
        farCells += "9999|" + QByteArray::number(r) + "|x\r\n";
    QTest::addRow("far cells inside the counts") << farCells;
    // The cell lies in the last declared row, so it is valid, and all two million rows have to
    // exist.
    QTest::addRow("two million rows declared") << QByteArray("|\r\n2000000|10\r\n18\r\n\r\n\r\nTop\r\n0|1999999|x\r\n");
    // clang-format on
}

// What a loaded grid keeps follows the file and the rows it declares (a row costs a few bytes
// whether it holds anything or not), never the width of the grid.
void TestZAVgridFiles::garbageFilesNeverCrash() {
    QFETCH(QByteArray, bytes);
    WriteAll(Path("g.txt"), bytes);
    ListGrid grid;
    grid.resize(200, 200);
    // Measured when the grid already exists, so the difference covers what the load added.
    const std::size_t before = HeapInUse();
    // Raising an error is as good as loading. The checks below hold for both, including a grid
    // left partly filled.
    try {
        grid.LoadFromFile(Path("g.txt"));
    } catch (const Exception&) {
    }
    // The subtraction is unsigned. If the load freed more than it took, min() brings the result to
    // 0 instead of a huge number.
    const std::size_t held = HeapInUse() - std::min(before, HeapInUse());
    // For the far cells: 5917 bytes in the file and 500 rows give 65536 + 378688 + 16000 = 460224.
    // One byte for each of the 5,000,000 places would already break it.
    const std::size_t bound = 64 * 1024 + 64 * std::size_t(bytes.size()) + 32 * std::size_t(grid.RowCount());
    QVERIFY2(held <= bound, qPrintable(QStringLiteral("%1 bytes held, at most %2").arg(held).arg(bound)));
    grid.grab(); // and it still paints
    // Whatever counts the file gave, zero and negative ones included, a row and a column remain.
    QVERIFY(grid.RowCount() >= 1 && grid.ColCount() >= 1);
}

// A CR would end the text's line on loading, and the rest would be read as a line of its own;
// character 26 would end the file; half a character has no bytes; a digit as the delimiter
// would split a number that holds it. The save names what it refuses and writes nothing.
void TestZAVgridFiles::textsTheFormatCannotHoldAreRefused_data() {
    // clang-format off
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    // Written as it is, this cell would come back as "Zeile 1", followed by a line that sets the
    // height of row 1. Cells are named column first in the message.
    QTest::addRow("CR in a cell") << "cell" << "Zeile 1\rRow 1 Height: 300" << "Cell 1|2";
    QTest::addRow("character 26 in a cell") << "cell" << QString("Ende\x1A danach") << "Cell 1|2";
    // D83D is the first half of a surrogate pair. Alone it is no character, and neither encoding
    // has bytes for it.
    QTest::addRow("half a character in a cell") << "cell" << QString(QChar(0xD83D)) << "Cell 1|2";
    QTest::addRow("CR in a caption") << "caption" << "Liste\r2|2|x" << "Caption 1";
    QTest::addRow("CR as the delimiter") << "delimiter" << "\r" << "The delimiter";
    QTest::addRow("digit delimiter in the row count") << "delimiter" << "3" << "The delimiter '3'";
    QTest::addRow("digit delimiter in a cell's column") << "delimiter" << "1" << "The delimiter '1'";
    QTest::addRow("digit delimiter in a cell's row") << "delimiter" << "2" << "The delimiter '2'";
    // clang-format on
}

void TestZAVgridFiles::textsTheFormatCannotHoldAreRefused() {
    QFETCH(QString, where);
    QFETCH(QString, text);
    QFETCH(QString, named);
    ListGrid grid;
    SetUpExample(grid);
    // The target already has content, so the last check can tell a refused save from one that
    // emptied the file first.
    WriteAll(Path("alt.txt"), "vorher");
    if (where == "cell")
        grid.SetCells(1, 2, text);
    else if (where == "caption")
        grid.SetTitle(text);
    else
        grid.SetCellDelimiter(text.at(0));
    try {
        grid.SaveToFile(Path("alt.txt"));
        // Reached if nothing was raised. QFAIL records the failure and returns; it is not an
        // exception the catch below could take.
        QFAIL("the save took a text the format cannot hold");
    } catch (const Exception& e) {
        QVERIFY2(QString::fromStdString(e.what()).startsWith(named), e.what());
    }
    QCOMPARE(ReadAll(Path("alt.txt")), QByteArray("vorher"));
}

// A pipe would block the load, a device would feed it without end.
void TestZAVgridFiles::onlyRegularFilesLoad_data() {
    QTest::addColumn<QString>("path");
    // The names in angle brackets are placeholders, since the folder for this row does not exist
    // yet. The test puts the real path in their place.
    QTest::addRow("pipe") << "<fifo>";
    QTest::addRow("endless device") << "/dev/zero";
    QTest::addRow("folder") << "<folder>";
}

void TestZAVgridFiles::onlyRegularFilesLoad() {
    QFETCH(QString, path);
    if (path == "<fifo>") {
        path = Path("pipe");
        // Opening a pipe for reading waits for a writer, and none comes here: the load has to
        // refuse it without such an open, or the test hangs.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
    } else if (path == "<folder>") {
        path = Path("ordner");
        QVERIFY(QDir().mkpath(path));
    }
    ListGrid grid;
    QVERIFY_THROWS_EXCEPTION(Exception, grid.LoadFromFile(path));
}

// Loads every prefix of a file: each loads or reports an error, never crashes.
void TestZAVgridFiles::everyPrefixLoadsOrRaises() {
    // Holds each kind of line, a text with the delimiter in it and a character outside ASCII, so
    // the cuts fall inside all of them.
    const QByteArray full = "|\r\n4|3\r\n18\r\nEins\r\nZwei\r\nBottom\r\nRow 1 Height: 30\r\nColumn 2 Width: 40\r\n"
                            "0|0|Kopf\r\n1|1|a|b\r\n2|3|M\xFCller\r\n\r\n";
    // From the empty file up to and including the whole one.
    for (int n = 0; n <= full.size(); ++n) {
        WriteAll(Path("t.txt"), full.left(n));
        ListGrid grid;
        try {
            grid.LoadFromFile(Path("t.txt"));
        } catch (const Exception&) {
        }
    }
    // The last pass left the whole file on disk, so it is loaded again without the catch and its
    // contents are checked.
    ListGrid grid;
    grid.LoadFromFile(Path("t.txt"));
    QCOMPARE(grid.Cells(1, 1), QStringLiteral("a|b"));
    QCOMPARE(grid.Cells(2, 3), QStringLiteral("Müller"));
    QCOMPARE(grid.ColWidths(2), 40);
}

void TestZAVgridFiles::missingFileOrFolderInItsPlace() {
    ListGrid grid;
    grid.SetCells(1, 1, QStringLiteral("da"));
    // A missing file is no error: nothing is raised and the cells stay. A folder in its place does
    // raise.
    grid.LoadFromFile(Path("fehlt.txt"));
    QCOMPARE(grid.Cells(1, 1), QStringLiteral("da"));
    QDir(dir_->path()).mkdir(QStringLiteral("ordner"));
    QVERIFY_THROWS_EXCEPTION(Exception, grid.LoadFromFile(Path("ordner")));
    WriteAll(Path("leer.txt"), "");
    grid.LoadFromFile(Path("leer.txt"));
    QCOMPARE(grid.Cells(1, 1), QStringLiteral("da"));
}

void TestZAVgridFiles::lineSplitting_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // The end of the last line starts no further line, so there is no empty third entry.
    QTest::addRow("CR LF") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::addRow("lone CR") << "a\rb" << QStringList{"a", "b"};
    QTest::addRow("LF alone is no line end") << "a\nb\r\n" << QStringList{"a\nb"};
    // The first CR ends "a" alone; the second forms one line end with the LF and closes an empty
    // line.
    QTest::addRow("CR CR LF") << "a\r\r\nb" << QStringList{"a", "", "b"};
    // The mark ends the text in the middle of a line: the "b" before it still counts, the rest is
    // dropped.
    QTest::addRow("character 26 ends the file") << QStringLiteral("a\r\nb\x1A\r\nc") << QStringList{"a", "b"};
    QTest::addRow("empty lines") << "\r\n\r\n" << QStringList{"", ""};
    QTest::addRow("nothing") << "" << QStringList{};
}

void TestZAVgridFiles::lineSplitting() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(GridText::SplitLines(text), lines);
}

void TestZAVgridFiles::strToInt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("valid");
    QTest::addRow("decimal") << "42" << 42 << true;
    // Blanks are accepted in front of the number but not behind it, as the next row shows.
    QTest::addRow("leading blanks") << "  7" << 7 << true;
    QTest::addRow("trailing blank") << "7 " << 0 << false;
    QTest::addRow("minus") << "-12" << -12 << true;
    QTest::addRow("plus") << "+3" << 3 << true;
    // Base 16 after "$" or "0x": 1F is 1 x 16 + 15 = 31.
    QTest::addRow("dollar hex") << "$1F" << 31 << true;
    QTest::addRow("0x hex") << "0x10" << 16 << true;
    QTest::addRow("largest") << "2147483647" << 2147483647 << true;
    // Written as a difference because 2147483648 does not fit an int, so the minus sign would be
    // applied to a wider type.
    QTest::addRow("smallest") << "-2147483648" << int(-2147483647 - 1) << true;
    QTest::addRow("too large") << "2147483648" << 0 << false;
    QTest::addRow("empty") << "" << 0 << false;
    QTest::addRow("sign only") << "-" << 0 << false;
    QTest::addRow("letters") << "abc" << 0 << false;
    QTest::addRow("hex without digits") << "$" << 0 << false;
}

void TestZAVgridFiles::strToInt() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(bool, valid);
    if (valid) {
        QCOMPARE(GridText::StrToInt(text), value);
        // The valid rows end here. For the others the value column means nothing, and the error
        // message is checked instead.
        return;
    }
    try {
        GridText::StrToInt(text);
        QFAIL("no conversion error");
    } catch (const EConvertError& error) {
        // The message quotes the text exactly as passed in, blanks included.
        QCOMPARE(QString::fromUtf8(error.what()), "'" + text + "' is not a valid integer value");
    }
}

// ---- ini section -------------------------------------------------------------------------

void TestZAVgridFiles::editorSectionsExactly() {
    const QString file = Path("ZAVTerm.ini");
    ListGrid regular;
    ListGrid once;
    SetUpEditorGrid(regular);
    SetUpEditorGrid(once);
    FillRows(regular, {{"24.12.", "Heiligabend"}, {"01.05.", "Maifeier"}});
    FillRows(once, {{"15.03.2004", "Zahnarzt"}});
    {
        IniFile ini(file.toStdString());
        // The last two arguments: false leaves the fixed header row out, true erases the section's
        // old keys first.
        regular.SaveToIni(&ini, QStringLiteral("Regular"), false, true);
        once.SaveToIni(&ini, QStringLiteral("Once"), false, true);
        // SaveToIni changes the IniFile in memory; this call puts both sections on disk.
        ini.UpdateFile();
    }
    // Keys carry the row's index in the grid. Row 0 is the header and is left out, so they start
    // at Row1.
    QCOMPARE(ReadAll(file), QByteArray("[Regular]\r\nRow1=24.12.,Heiligabend\r\nRow2=01.05.,Maifeier\r\n"
                                       "[Once]\r\nRow1=15.03.2004,Zahnarzt\r\n"));
    ListGrid loaded;
    SetUpEditorGrid(loaded);
    IniFile ini(file.toStdString());
    loaded.LoadFromIni(&ini, QStringLiteral("Regular"), false);
    // The header plus one row for each of the two keys. The header's texts are not touched by the
    // load.
    QCOMPARE(loaded.RowCount(), 3);
    QCOMPARE(DataRows(loaded), DataRows(regular));
    QCOMPARE(loaded.RowTexts(0), QStringList({"Datum", "Termin"}));
}

void TestZAVgridFiles::loneCommaOfAnEmptyList() {
    const QString file = Path("leer.ini");
    ListGrid grid;
    SetUpEditorGrid(grid);
    grid.SetCells(1, 1, QStringLiteral("ohne Datum")); // goes: its date cell is blank
    {
        IniFile ini(file.toStdString());
        grid.SaveToIni(&ini, QStringLiteral("Regular"), false, true);
        ini.UpdateFile();
    }
    // With no row left to save, the section still gets one key with two empty cells, so its value
    // is the comma alone.
    QCOMPARE(ReadAll(file), QByteArray("[Regular]\r\nRow1=,\r\n"));
    ListGrid loaded;
    SetUpEditorGrid(loaded);
    IniFile ini(file.toStdString());
    loaded.LoadFromIni(&ini, QStringLiteral("Regular"), false);
    // That key reads back as one blank row under the header, the form an empty list has in the
    // grid.
    QCOMPARE(loaded.RowCount(), 2);
    QCOMPARE(DataRows(loaded), Rows({{"", ""}}));
}

void TestZAVgridFiles::includeFixedRows() {
    ListGrid grid;
    SetUpEditorGrid(grid);
    FillRows(grid, {{"24.12.", "Heiligabend"}});
    IniFile ini(Path("f.ini").toStdString());
    // With the fixed rows included, the header is saved under Row0. The file is not written here;
    // the same IniFile is read back from memory.
    grid.SaveToIni(&ini, QStringLiteral("Regular"), true, true);
    QCOMPARE(ini.ReadSection("Regular"), std::vector<std::string>({"Row0", "Row1"}));
    QCOMPARE(ini.ReadString("Regular", "Row0", ""), std::string("Datum,Termin"));
    ListGrid loaded;
    SetUpEditorGrid(loaded);
    // The header is emptied first, so its texts can come from Row0 alone.
    loaded.SetHeaderRow({});
    loaded.SetCells(0, 0, QString());
    loaded.SetCells(1, 0, QString());
    loaded.LoadFromIni(&ini, QStringLiteral("Regular"), true);
    QCOMPARE(loaded.RowCount(), 3);
    QCOMPARE(RowsOf(loaded, 0, 1), Rows({{"Datum", "Termin"}, {"24.12.", "Heiligabend"}}));
}

void TestZAVgridFiles::loadFillsRowsInFileOrder() {
    // The key names do not count when loading: Row7 comes first in the file and fills row 1, and
    // even Foo gets a row.
    WriteAll(Path("o.ini"), "[Once]\r\nRow7=07.07.2030,sieben\r\nrow1=01.01.2030,eins\r\nFoo=03.03.2030,drei\r\n");
    IniFile ini(Path("o.ini").toStdString());
    ListGrid grid;
    SetUpEditorGrid(grid);
    // The section's name is found whatever its case: "once" finds [Once].
    grid.LoadFromIni(&ini, QStringLiteral("once"), false);
    QCOMPARE(grid.RowCount(), 4);
    QCOMPARE(DataRows(grid), Rows({{"07.07.2030", "sieben"}, {"01.01.2030", "eins"}, {"03.03.2030", "drei"}}));
}

// Regression: the text after the first comma of an appointment used to spill into hidden cells
// and was dropped by the next save.
void TestZAVgridFiles::lastColumnTakesRestOfValue() {
    // With two columns just the first comma splits. ",,," gives an empty first cell and ",," in
    // the second, and a value without a comma leaves the second cell empty.
    WriteAll(Path("z.ini"), "[Once]\r\nRow1=15.03.2004,Zahnarzt, 10 Uhr\r\nRow2=01.01.2030\r\nRow3=,,,\r\n");
    ListGrid grid;
    SetUpEditorGrid(grid);
    {
        IniFile ini(Path("z.ini").toStdString());
        grid.LoadFromIni(&ini, QStringLiteral("Once"), false);
    }
    QCOMPARE(DataRows(grid), Rows({{"15.03.2004", "Zahnarzt, 10 Uhr"}, {"01.01.2030", ""}, {"", ",,"}}));
    // Column 2 lies outside the two columns of the grid; nothing may end up there.
    QCOMPARE(grid.Cells(2, 1), QString());
    {
        IniFile ini(Path("z.ini").toStdString());
        grid.SaveToIni(&ini, QStringLiteral("Once"), false, true);
        ini.UpdateFile();
    }
    // Saving gives Row2 the comma it lacked and drops the third row, whose first cell is blank.
    // The commas in the last column are written as they are, since loading does not split there.
    QCOMPARE(ReadAll(Path("z.ini")), QByteArray("[Once]\r\nRow1=15.03.2004,Zahnarzt, 10 Uhr\r\nRow2=01.01.2030,\r\n"));

    ListGrid one; // a single column takes the whole value
    one.SetColCount(1);
    one.SetCellDelimiter(QLatin1Char(','));
    IniFile ini(Path("z.ini").toStdString());
    one.LoadFromIni(&ini, QStringLiteral("Once"), false);
    QCOMPARE(one.Cells(0, 1), QStringLiteral("15.03.2004,Zahnarzt, 10 Uhr"));
}

void TestZAVgridFiles::emptySectionAndNoFile() {
    WriteAll(Path("e.ini"), "[Regular]\r\n[Once]\r\nRow1=x,y\r\n");
    IniFile ini(Path("e.ini").toStdString());
    ListGrid grid;
    SetUpEditorGrid(grid);
    FillRows(grid, {{"a", "b"}, {"c", "d"}});
    // A section without keys still leaves one row under the header, so the count goes from 3 to 2
    // and "c", "d" no longer shows.
    grid.LoadFromIni(&ini, QStringLiteral("Regular"), false);
    QCOMPARE(grid.RowCount(), 2);
    QCOMPARE(DataRows(grid), Rows({{"a", "b"}})); // cells are not cleared
    // An IniFile may be made for a file that does not exist. Loading from it acts like an empty
    // section, and no file appears.
    IniFile missing(Path("fehlt.ini").toStdString());
    grid.LoadFromIni(&missing, QStringLiteral("Once"), false);
    QCOMPARE(grid.RowCount(), 2);
    // A null IniFile is allowed in both directions and does nothing.
    grid.LoadFromIni(nullptr, QStringLiteral("Once"), false);
    grid.SaveToIni(nullptr, QStringLiteral("Once"), false, true);
    QCOMPARE(DataRows(grid), Rows({{"a", "b"}}));
    QVERIFY(!QFileInfo::exists(Path("fehlt.ini")));
}

void TestZAVgridFiles::withoutEraseFirstOldKeysStay() {
    IniFile ini(Path("k.ini").toStdString());
    ListGrid grid;
    SetUpEditorGrid(grid);
    FillRows(grid, {{"1", "a"}, {"2", "b"}, {"3", "c"}});
    grid.SaveToIni(&ini, QStringLiteral("Regular"), false, false);
    // The grid now has one row, so the second save writes Row1 again and leaves Row2 and Row3 from
    // the first one.
    FillRows(grid, {{"9", "z"}});
    grid.SaveToIni(&ini, QStringLiteral("Regular"), false, false);
    QCOMPARE(ini.ReadSection("Regular"), std::vector<std::string>({"Row1", "Row2", "Row3"}));
    QCOMPARE(ini.ReadString("Regular", "Row1", ""), std::string("9,z"));
    // With the erase, the section holds what the grid holds and no more: the stale keys go.
    grid.SaveToIni(&ini, QStringLiteral("Regular"), false, true);
    QCOMPARE(ini.ReadSection("Regular"), std::vector<std::string>({"Row1"}));
}

void TestZAVgridFiles::saveDoesNotWriteTheFile() {
    WriteAll(Path("s.ini"), "[Information]\r\nBeforeDate=3\r\n");
    ListGrid grid;
    SetUpEditorGrid(grid);
    FillRows(grid, {{"24.12.", "Heiligabend"}});
    {
        // The IniFile is destroyed without UpdateFile, and its changes are lost with it. A caller
        // who wants them on disk has to make that call.
        IniFile ini(Path("s.ini").toStdString());
        grid.SaveToIni(&ini, QStringLiteral("Regular"), false, true);
    }
    QCOMPARE(ReadAll(Path("s.ini")), QByteArray("[Information]\r\nBeforeDate=3\r\n"));
}

void TestZAVgridFiles::nulDelimiterBecomesComma() {
    ListGrid grid;
    SetUpEditorGrid(grid);
    // A default QChar is the NUL character, which could not separate the cells in an ini value.
    grid.SetCellDelimiter(QChar());
    FillRows(grid, {{"1", "a"}});
    IniFile ini(Path("n.ini").toStdString());
    grid.SaveToIni(&ini, QStringLiteral("Regular"), false, true);
    // The grid's own setting has changed, not just the saved text, so later saves use the comma
    // too.
    QCOMPARE(grid.CellDelimiter(), QLatin1Char(','));
    QCOMPARE(ini.ReadString("Regular", "Row1", ""), std::string("1,a"));
}

void TestZAVgridFiles::garbageSectionsNeverCrash() {
    // Lines without a key or an equals sign, control characters, a quoted value, a key given
    // twice, a very long value, a section name without its bracket and bytes that are not UTF-8.
    const QByteArray bytes =
        "[Once]\r\n=nur Wert\r\ngarbage line\r\n\x01\x02\r\nRow1=\"quoted, value\"\r\nRow1=doppelt\r\n"
        "Row2=" +
        QByteArray(100000, ',') + "\r\n[Once\r\nRow3=\xFF\xFE\r\n";
    WriteAll(Path("g.ini"), bytes);
    IniFile ini(Path("g.ini").toStdString());
    ListGrid grid;
    SetUpEditorGrid(grid);
    grid.resize(300, 200);
    grid.LoadFromIni(&ini, QStringLiteral("Once"), false);
    QVERIFY(grid.RowCount() >= 2);
    // Row 1 belongs to the first Row1, so the lines without a usable key in front of it took no
    // rows.
    QCOMPARE(grid.Cells(0, 2), QStringLiteral("doppelt"));        // a copied key is a row of its own
    // One of the 100000 commas splits the cells; the other 99999 are the text of the last column.
    QCOMPARE(grid.Cells(1, 3), QString(99999, QLatin1Char(','))); // the rest of the value, whole
    grid.grab();
    // What was loaded must also survive being saved; the result is not looked at.
    grid.SaveToIni(&ini, QStringLiteral("Once"), false, true);
}

// Text typed into the shown editor belongs to its cell, also when a save comes before any
// focus change.
void TestZAVgridFiles::saveTakesTheEditorsText() {
    ListGrid grid;
    SetUpEditorGrid(grid);
    // Keeps the editor open on the focused cell, so its text and the cell's can differ when the
    // save begins.
    grid.SetOptions(grid.Options() | goAlwaysShowEditor);
    grid.resize(300, 200);
    grid.show();
    grid.activateWindow();
    // The editor depends on keyboard focus, which a window gets once it is active. Without the
    // wait the next steps could run too early.
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    grid.FocusCell(0, 1);
    InplaceEdit* editor = grid.InplaceEditor();
    QVERIFY(editor && editor->isVisible());
    // Changes the editor's text alone. No key is pressed and the focus stays, so the save itself
    // has to bring the text into cell 0|1.
    editor->setText(QStringLiteral("24.12."));
    IniFile ini(Path("e.ini").toStdString());
    grid.SaveToIni(&ini, QStringLiteral("Regular"), false, true);
    QCOMPARE(ini.ReadString("Regular", "Row1", ""), std::string("24.12.,"));
    editor->setText(QStringLiteral("25.12."));
    grid.SaveToFile(Path("e.txt"));
    // The text file is tested the same way, with a new text so that the first save cannot have
    // stored it. This grid's delimiter is the comma, hence "0,1,".
    QVERIFY(ReadAll(Path("e.txt")).contains("0,1,25.12.\r\n"));
}

// Creates a QApplication before the tests run, which the grid needs as a widget.
QTEST_MAIN(TestZAVgridFiles)
#include "tst_ListGridFiles.moc"
