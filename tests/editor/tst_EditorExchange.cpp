// The editor's import and export on the real window: rows come in as if typed, nothing is saved
// before "Beenden", a bad file adds nothing, and the export writes the lists as they stand.
#include "DataHome.h"
#include "RecordingWindows.h"
#include "core/exchange/Calendar.h"
#include "core/platform/Clock.h"
#include "gui/editor/EditorExchange.h"
#include "gui/editor/EditorWindow.h"
#include "gui/grid/ListGrid.h"
#include "gui/widgets/MessageBox.h"

#include <QAction>
#include <QFile>
#include <QSpinBox>
#include <QTest>

using namespace std::chrono;

namespace {
// Gives each row as "date|text" so that a whole grid compares in one go. Row 0 is left out as it
// holds no entry; data starts at 1.
QStringList rowsOf(const ListGrid* grid) {
    QStringList rows;
    for (int row = 1; row < grid->RowCount(); ++row)
        rows << grid->Cells(0, row) + QLatin1Char('|') + grid->Cells(1, row);
    return rows;
}

// A failing QVERIFY marks the test as failed but returns only from this helper. The file is closed
// when the function ends, so its content is complete before an import reads it. Without text mode
// the bytes, CRLF included, are written unchanged.
void writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

class TestEditorExchange : public QObject {
    Q_OBJECT

    DataHome home_;

private slots:
    // Clock and data file must be ready before a test builds its EditorWindow, which shows these
    // rows. The one-time list starts with a blank row, and the warning days start at 3.
    void init() {
        Clock::setLocalNowForTesting(LocalDateTime{2026y / December / 15d});
        home_.writeLines(
            {"[Regular]", "Row1=15.12.56,Geburtstag Anna", "[Once]", "Row1=,", "[Information]", "BeforeDate=3"});
    }
    // Box records, file names and clock are shared beyond a single test. Without the reset, the
    // box counts in the next test would include earlier boxes.
    void cleanup() {
        MessageBox::reset();
        EditorExchange::SetNextFileNamesForTesting({});
        Clock::setLocalNowForTesting(std::nullopt);
    }

    void importAddsRowsAsTypedAndSavesNothing() {
        const QByteArray before = home_.readDataFile();
        const QString vcf = home_.root() + QStringLiteral("/adressen.vcf");
        writeFile(vcf, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nBDAY:1956-12-15\r\nEND:VCARD\r\n"
                       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Otto\r\nBDAY:--0301\r\nEND:VCARD\r\n"
                       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Eva\r\nEND:VCARD\r\n");
        const QString ics = home_.root() + QStringLiteral("/termine.ics");
        writeFile(ics, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1\r\nDTSTART:20270315T143000\r\n"
                       "SUMMARY:Zahnarzt\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        RecordingWindows windows;
        EditorWindow form(windows);
        // Names and answers are set before the trigger, since nobody is there to operate the
        // dialogs. Each import uses one name, in this order, and one answer.
        EditorExchange::SetNextFileNamesForTesting({vcf, ics});
        MessageBox::setNextAnswer(QMessageBox::Ok);
        MessageBox::setNextAnswer(QMessageBox::Ok);
        form.exchange->importAction->trigger();
        form.exchange->importAction->trigger();

        // Anna is there as "15.12.56": the same day, the same text.
        QCOMPARE(rowsOf(form.recurringGrid), QStringList({"15.12.56|Geburtstag Anna", "01.03.|Geburtstag Otto"}));
        // The start time moves into the text, as the date column holds only a day. The blank row
        // from init no longer shows: the list has just the imported one.
        QCOMPARE(rowsOf(form.oneTimeGrid), QStringList{"15.03.2027|Zahnarzt, 14:30"});
        QCOMPARE(MessageBox::shownBoxes().size(), 2);
        QCOMPARE(MessageBox::shownBoxes()[0].title, QStringLiteral("Importieren"));
        QCOMPARE(
            MessageBox::shownBoxes()[0].text,
            QString::fromUtf8("Aus „") + vcf +
                QString::fromUtf8("“ übernommen: 1 Termin.\nSchon in der Liste: 1 Termin.\nÜbersprungen: 1 Eintrag:\n"
                                  "• Zeile 11: Karte ohne Geburtstag und ohne Jahrestag.\n"
                                  "Gespeichert wird erst mit „Beenden“."));
        // Compared after both imports: the new rows exist in the window alone, and the data file
        // is still the same byte for byte.
        QCOMPARE(home_.readDataFile(), before);
    }

    void badFileAddsNothing() {
        const QString bad = home_.root() + QStringLiteral("/kaputt.vcf");
        // Only the third line is broken, lacking its colon; the birthday after it is well formed.
        // So an unchanged grid shows that the file is refused as a whole.
        writeFile(bad, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN Anna\r\nBDAY:1956-12-15\r\nEND:VCARD\r\n");
        RecordingWindows windows;
        EditorWindow form(windows);
        const QStringList rows = rowsOf(form.recurringGrid);
        EditorExchange::SetNextFileNamesForTesting({bad});
        MessageBox::setNextAnswer(QMessageBox::Ok);
        form.exchange->importAction->trigger();
        QCOMPARE(rowsOf(form.recurringGrid), rows);
        QCOMPARE(MessageBox::shownBoxes().size(), 1);
        QCOMPARE(MessageBox::shownBoxes()[0].icon, QMessageBox::Warning);
        QCOMPARE(MessageBox::shownBoxes()[0].text,
                 QString::fromUtf8("Die Datei „") + bad +
                     QString::fromUtf8("“ kann nicht gelesen werden: Zeile 3: Diese Zeile hat keinen Doppelpunkt "
                                       "zwischen Name und Wert: „FN Anna“."));
    }

    void cancelledDialogDoesNothing() {
        RecordingWindows windows;
        EditorWindow form(windows);
        // The null name plays the part of a cancelled dialog. No answer is prepared because no box
        // may appear.
        EditorExchange::SetNextFileNamesForTesting({QString()});
        form.exchange->importAction->trigger();
        QCOMPARE(MessageBox::shownBoxes().size(), 0);
    }

    // The export takes the lists as they stand, typed dates normalised, with the warning days shown.
    void exportWritesTheListsAsShown() {
        RecordingWindows windows;
        EditorWindow form(windows);
        // Fills the blank first row with a short date, which the export has to write out as
        // 05.03.2027.
        form.oneTimeGrid->SetCells(0, 1, QStringLiteral("5.3.27"));
        form.oneTimeGrid->SetCells(1, 1, QStringLiteral("Zahnarzt"));
        // Differs from the 3 in the data file, so the trigger of seven days below can only come
        // from the field in the window.
        form.warningDaysEdit->setValue(7);
        const QString ics = home_.root() + QStringLiteral("/export.ics");
        EditorExchange::SetNextFileNamesForTesting({ics});
        MessageBox::setNextAnswer(QMessageBox::Ok);
        form.exchange->exportAction->trigger();
        QCOMPARE(MessageBox::shownBoxes().size(), 1);
        QCOMPARE(MessageBox::shownBoxes()[0].text,
                 QString::fromUtf8("Nach „") + ics + QString::fromUtf8("“ exportiert: 2 Termine."));
        QFile file(ics);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("TRIGGER:-P7D\r\n"));
        QStringList rows;
        // Reading the export back compares the entries themselves rather than the layout of the
        // file. "15.12.56" returns as 1956, since a short year in the recurring list lies in the
        // past.
        for (const ImportedRow& row : ReadCalendar(text.toStdString()).rows)
            rows << QString::fromStdString(row.date + "|" + row.text);
        QCOMPARE(rows, QStringList({"15.12.1956|Geburtstag Anna", "05.03.2027|Zahnarzt"}));
    }
};

// The tests build real windows, so unlike a GUI-less test this one needs the full application
// object.
QTEST_MAIN(TestEditorExchange)
#include "tst_EditorExchange.moc"
