// What an import adds to the lists, and what the user is told about it.
#include "core/exchange/ImportMerge.h"
#include "core/platform/Clock.h"

#include <QTest>

using namespace std::chrono;

Q_DECLARE_METATYPE(std::vector<ImportedRow>)

namespace {
ImportedRow recurring(const char* date, const char* text) {
    return {DateList::Recurring, date, text};
}
ImportedRow once(const char* date, const char* text) {
    return {DateList::OneTime, date, text};
}
} // namespace

class TestImportMerge : public QObject {
    Q_OBJECT
private slots:
    // The date is pinned for each data row and released in cleanup, so results do not depend on
    // the day the test runs.
    void init() { Clock::setLocalNowForTesting(LocalDateTime{2026y / December / 15d}); }
    void cleanup() { Clock::setLocalNowForTesting(std::nullopt); }

    void rowsToAdd_data() {
        QTest::addColumn<std::vector<ImportedRow>>("existing");
        QTest::addColumn<std::vector<ImportedRow>>("imported");
        QTest::addColumn<std::vector<ImportedRow>>("added");
        // Counts the imported rows that were not added because an equal one was known.
        QTest::addColumn<int>("alreadyThere");
        const ImportedRow anna = recurring("15.12.1956", "Geburtstag Anna");
        QTest::addRow("new") << std::vector<ImportedRow>{} << std::vector{anna} << std::vector{anna} << 0;
        QTest::addRow("same date and text")
            << std::vector{anna} << std::vector{anna} << std::vector<ImportedRow>{} << 1;
        // Rows are compared by meaning: the year 56 equals 1956, and blanks around the text do not
        // count. The next row does the same for 5.3 and 05.03.
        QTest::addRow("date as typed") << std::vector{recurring("15.12.56", " Geburtstag Anna ")} << std::vector{anna}
                                       << std::vector<ImportedRow>{} << 1;
        QTest::addRow("without year as typed")
            << std::vector{recurring("5.3", "Fest")} << std::vector{recurring("05.03.", "Fest")}
            << std::vector<ImportedRow>{} << 1;
        // The list is part of the comparison, so an equal date and text among the one-time rows
        // does not stop a recurring one.
        QTest::addRow("other list") << std::vector{once("15.12.1956", "Geburtstag Anna")} << std::vector{anna}
                                    << std::vector{anna} << 0;
        QTest::addRow("other text") << std::vector{recurring("15.12.1956", "Geburtstag Otto")} << std::vector{anna}
                                    << std::vector{anna} << 0;
        // Imported rows are also compared with each other: the first is added, the second counts
        // as already there.
        QTest::addRow("twice in the file")
            << std::vector<ImportedRow>{} << std::vector{anna, anna} << std::vector{anna} << 1;
        // Dates that cannot be read must not stop the merge. The two equal rows with 31.02. still
        // match each other and give the count of 1, and Anna is added.
        QTest::addRow("a blank or unreadable date in the list")
            << std::vector{recurring("", ""), recurring("31.02.", "x")} << std::vector{recurring("31.02.", "x"), anna}
            << std::vector{anna} << 1;
    }

    void rowsToAdd() {
        QFETCH(std::vector<ImportedRow>, existing);
        QFETCH(std::vector<ImportedRow>, imported);
        QFETCH(std::vector<ImportedRow>, added);
        QFETCH(int, alreadyThere);
        const MergeOutcome outcome = RowsToAdd(existing, imported);
        // Compares whole vectors, so the order of the added rows matters too.
        QVERIFY(outcome.toAdd == added);
        QCOMPARE(outcome.alreadyThere, alreadyThere);
    }

    void summary() {
        // One added and two known rows check both the singular "1 Termin" and the plural "2
        // Termine".
        MergeOutcome outcome{{recurring("15.12.1956", "Geburtstag Anna")}, 2};
        std::vector<std::string> skipped;
        // Twelve messages exceed the ten that the summary lists: number 10 must appear, number 11
        // must not, and the rest becomes "und 2 weitere".
        for (int i = 1; i <= 12; ++i)
            skipped.push_back("Zeile " + std::to_string(i) + ": Karte ohne Geburtstag und ohne Jahrestag.");
        const QString text = QString::fromStdString(ImportSummary("a.vcf", outcome, skipped));
        QVERIFY2(text.startsWith(QString::fromUtf8("Aus „a.vcf“ übernommen: 1 Termin.\nSchon in der Liste: 2 Termine.\n"
                                                   "Übersprungen: 12 Einträge:\n• Zeile 1: ")),
                 qPrintable(text));
        QVERIFY(text.contains(QString::fromUtf8("• Zeile 10: ")));
        QVERIFY(!text.contains(QString::fromUtf8("• Zeile 11: ")));
        QVERIFY(text.endsWith(QString::fromUtf8("\nund 2 weitere.\nGespeichert wird erst mit „Beenden“.")));
        // With nothing added, known or skipped, just the first line remains. Zero takes the
        // plural, and the reminder about saving is left out.
        QCOMPARE(QString::fromStdString(ImportSummary("b.ics", {}, {})),
                 QString::fromUtf8("Aus „b.ics“ übernommen: 0 Termine."));
    }
};

QTEST_GUILESS_MAIN(TestImportMerge)
#include "tst_ImportMerge.moc"
