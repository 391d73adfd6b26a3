// Input that could break the data file's line structure: line breaks pasted into a cell, date
// cells holding "=", "[" or the delimiter, names and values with line breaks. The file's
// structure never breaks: the single-line editor takes no line break, the date rules refuse
// such dates, and the ini engine refuses what would break a line with a clear error.
#include "grid/GridTestUtil.h"

#include "core/editor/DateChecking.h"
#include "core/errors/Exceptions.h"
#include "core/platform/Clock.h"
#include "core/store/IniFile.h"
#include "gui/grid/InplaceEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono;

namespace {
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
} // namespace

class TestStructureBreaking : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString path_;

private slots:
    void init() {
        path_ = dir_.filePath(QStringLiteral("ZAVTerm.ini"));
        QFile::remove(path_);
    }

    // Text copied from a mail or a document, line breaks and all, pasted into the editor.
    void pastedLineBreaksNeverReachTheDataFile() {
        ListGrid grid;
        SetUpEditorGrid(grid);
        grid.SetOptions(grid.Options() | goEditing);
        grid.resize(400, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.SetCells(0, 1, QStringLiteral("24.12."));
        grid.SetCol(1);
        grid.SetRow(1);
        grid.ShowEditor();
        QVERIFY(grid.EditorVisible());
        QApplication::clipboard()->setText(QStringLiteral("Zahnarzt\r\n10 Uhr\nWartezimmer\r[Once]"));
        QTest::keyClick(grid.InplaceEditor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(grid.InplaceEditor(), Qt::Key_V, Qt::ControlModifier);
        grid.HideEditor();
        const QString cell = grid.Cells(1, 1);
        QCOMPARE(cell, QStringLiteral("Zahnarzt 10 Uhr Wartezimmer [Once]"));

        {
            IniFile file(path_.toStdString());
            grid.SaveToIni(&file, QStringLiteral("Regular"), false, true);
            file.UpdateFile();
        }
        IniFile reread(path_.toStdString());
        QCOMPARE(reread.ReadSection("Regular"), std::vector<std::string>{"Row1"});
        QVERIFY(!reread.SectionExists("Once"));
        QCOMPARE(QString::fromStdString(reread.ReadString("Regular", "Row1", "")), "24.12.," + cell);
    }

    // A cell can still get a line break from code (a grid text file with a bare line feed):
    // the save stops with a clear error before anything is written.
    void lineBreakInCellRefusedBeforeAnythingIsWritten() {
        QFile seed(path_);
        QVERIFY(seed.open(QIODevice::WriteOnly));
        seed.write("[Regular]\r\nRow1=01.05.,Maifeier\r\n");
        seed.close();
        ListGrid grid;
        SetUpEditorGrid(grid);
        FillRows(grid, {{QStringLiteral("24.12."), QStringLiteral("Heiligabend\nBescherung")}});
        IniFile file(path_.toStdString());
        try {
            grid.SaveToIni(&file, QStringLiteral("Regular"), false, true);
            file.UpdateFile();
            QFAIL("the line break was written");
        } catch (const Exception& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("line break")), e.what());
        }
        QCOMPARE(readFile(path_), QByteArray("[Regular]\r\nRow1=01.05.,Maifeier\r\n"));
    }

    // The date rules refuse these before the editor saves (the warning quotes the cell), or
    // make a stored form of them: only digits and dots ever reach the date part of a value.
    void dateCellWithStructureCharactersNeverStored_data() {
        // clang-format off
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("stored"); // "" when refused
        for (const char* cell : {"=", "[", ",", "]", "24.12.,Extra", "24.12=", "[Once]", "Row1=24.12.", "24.12.[",
                                 "24,12,", "24.12.\n2026"})
            QTest::addRow("%s", cell) << QString::fromUtf8(cell) << QString();
        QTest::addRow("trailing CR trimmed") << "24.12.\r" << "24.12.";
        QTest::addRow("leading LF trimmed") << "\n24.12." << "24.12.";
        // clang-format on
    }
    void dateCellWithStructureCharactersNeverStored() {
        QFETCH(QString, cell);
        QFETCH(QString, stored);
        const year_month_day today = year(2026) / December / 14;
        Clock::setLocalNowForTesting(LocalDateTime{today});
        std::vector<std::string> cells{cell.toStdString()};
        std::optional<std::size_t> refused = NormalizeDateColumn(cells, {}, DateList::Recurring, today);
        Clock::setLocalNowForTesting(std::nullopt);
        if (stored.isEmpty()) {
            QCOMPARE(refused, std::optional<std::size_t>(0));
            QCOMPARE(QString::fromStdString(InvalidDateMessage(cells.front())), cell + " ist kein gültiges Datum!");
        } else {
            QCOMPARE(refused, std::nullopt);
            QCOMPARE(QString::fromStdString(cells.front()), stored);
        }
    }

    // Texts with "=", "[", "]", ";" and the delimiter are stored as they are and come back.
    void structureCharactersInTextsRoundTrip() {
        const Rows rows = {{QStringLiteral("24.12."), QStringLiteral("a=b [Once] ;kein Kommentar")},
                           {QStringLiteral("01.05."), QStringLiteral("[Information]")},
                           {QStringLiteral("02.05."), QStringLiteral("=")}};
        ListGrid grid;
        SetUpEditorGrid(grid);
        FillRows(grid, rows);
        {
            IniFile file(path_.toStdString());
            grid.SaveToIni(&file, QStringLiteral("Regular"), false, true);
            file.UpdateFile();
        }
        IniFile reread(path_.toStdString());
        QCOMPARE(reread.ReadSection("Regular"), (std::vector<std::string>{"Row1", "Row2", "Row3"}));
        QVERIFY(!reread.SectionExists("Once"));
        QVERIFY(!reread.SectionExists("Information"));
        ListGrid loaded;
        SetUpEditorGrid(loaded);
        loaded.LoadFromIni(&reread, QStringLiteral("Regular"), false);
        QCOMPARE(DataRows(loaded), rows);
    }

    // Names and values that would break a line are refused with a clear error and change
    // nothing; the valid writes around them reach the file intact.
    void namesAndValuesWithLineBreaksRefused_data() {
        // clang-format off
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addRow("section with LF") << "Reg\nular" << "Row1" << "24.12.,x";
        QTest::addRow("section with CR LF") << "Regular\r\n[Once]" << "Row1" << "24.12.,x";
        QTest::addRow("section with ]") << "Regular]" << "Row1" << "24.12.,x";
        QTest::addRow("key with CR") << "Regular" << "Row\r1" << "24.12.,x";
        QTest::addRow("key with =") << "Regular" << "Row=1" << "24.12.,x";
        QTest::addRow("key with leading [") << "Regular" << "[Once]" << "24.12.,x";
        QTest::addRow("value with CR LF") << "Regular" << "Row1" << "24.12.,x\r\n[Once]\r\nRow1=01.01.2000,y";
        QTest::addRow("value with LF") << "Regular" << "Row1" << "24.12.,x\ny";
        // clang-format on
    }
    void namesAndValuesWithLineBreaksRefused() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        {
            IniFile file(path_.toStdString());
            file.WriteString("Information", "BeforeDate", "4");
            QVERIFY_THROWS_EXCEPTION(Exception,
                                     file.WriteString(section.toStdString(), key.toStdString(), value.toStdString()));
            file.WriteString("Regular", "Row2", "01.05.,Maifeier");
            file.UpdateFile();
        }
        QCOMPARE(readFile(path_), QByteArray("[Information]\r\nBeforeDate=4\r\n[Regular]\r\nRow2=01.05.,Maifeier\r\n"));
    }
};

QTEST_MAIN(TestStructureBreaking)
#include "tst_StructureBreaking.moc"
