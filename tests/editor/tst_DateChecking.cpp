/*
 * Table-driven checks of how a typed date cell becomes its stored text, how a column of such cells
 * is rewritten, and how the matching warnings are worded. Column cells are handled from the last
 * row up, and the first bad one met ends the work, so rows below it are already rewritten while
 * rows above stay as typed. Dates without a full year depend on today, so the tests pass a fixed
 * day and also set the clock to it. The override must be dropped after each test, or the next one
 * would run on a foreign date.
 */
#include "core/editor/DateChecking.h"
#include "core/errors/Exceptions.h"
#include "core/platform/Clock.h"

#include <QTest>

using namespace std::chrono;

// QFETCH and addColumn carry the value through Qt's meta-type system. The macro has to stand at
// global scope, ahead of the first use.
Q_DECLARE_METATYPE(DateList)

namespace {
// Markers for the two outcomes that yield no text. The angle brackets keep them from equalling a
// real date, so one expected column covers every case.
const QString Unchanged = QStringLiteral("<unchanged>");
const QString Invalid = QStringLiteral("<invalid>");

// Needs exactly the form day.month.year, as there is no check for missing parts. The year is taken
// literally: "10.01.2026" gives 2026, but a short "26" would give the year 26.
year_month_day dateOf(const QString& ddmmyyyy) {
    QStringList parts = ddmmyyyy.split('.');
    return year(parts[2].toInt()) / month(parts[1].toUInt()) / day(parts[0].toUInt());
}

void setToday(year_month_day today) {
    Clock::setLocalNowForTesting(LocalDateTime{today, {}});
}
} // namespace

class TestDateChecking : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function and every data row, failed ones included, so a
    // fixed day cannot leak into the next.
    void cleanup() { Clock::setLocalNowForTesting(std::nullopt); }

    // The sign of the width picks the padding: negative fills with zeros, positive with blanks.
    // Its magnitude is the minimum length, so 5 becomes "05" at -2 and "  5" at 3.
    void intStr_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        QTest::addRow("day 5, two digits") << 5 << -2 << "05";
        QTest::addRow("day 31, two digits") << 31 << -2 << "31";
        QTest::addRow("zero") << 0 << -2 << "00";
        QTest::addRow("blank padding") << 5 << 3 << "  5";
        QTest::addRow("longer than the field is not cut") << 12345 << -2 << "12345";
        QTest::addRow("width 0") << 7 << 0 << "7";
        // The zeros go before the sign: "-5" has two characters, so a field of three gets one zero
        // in front.
        QTest::addRow("negative value, zeros in front") << -5 << -3 << "0-5";
    }
    void intStr() {
        QFETCH(int, value);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(IntStr(value, width)), expected);
    }

    // A recurring date without a year is stored as "dd.mm." with its closing dot, while a one-time
    // date always ends up with a four-digit year.
    void normalizeDateCell_data() {
        // clang-format off
        QTest::addColumn<QString>("cell");
        QTest::addColumn<DateList>("list");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("expected");
        const auto R = DateList::Recurring;
        const auto O = DateList::OneTime;
        QTest::addRow("recurring 5.3") << "5.3" << R << "10.01.2026" << "05.03.";
        QTest::addRow("recurring 5.3.") << "5.3." << R << "10.01.2026" << "05.03.";
        QTest::addRow("recurring 05.3. with blanks") << "  05.3.  " << R << "10.01.2026" << "05.03.";
        QTest::addRow("recurring 5.12 gets its dot") << "5.12" << R << "10.01.2026" << "05.12.";
        QTest::addRow("recurring with two-digit year") << "24.12.03" << R << "10.01.2026" << "24.12.2003";
        QTest::addRow("recurring with four-digit year") << "1.2.1999" << R << "10.01.2026" << "01.02.1999";
        // A short year in the recurring list is a birthday's or an anniversary's: it lies in the past.
        QTest::addRow("recurring_two_digit_year_came_first_in_a_year_to_come") << "15.12.56" << R << "10.01.2026" << "15.12.1956";
        QTest::addRow("recurring two-digit year of the current year") << "1.1.26" << R << "10.01.2026" << "01.01.2026";
        // The year alone is compared with today's, not the day: 15.12.2026 is still to come on
        // 10.01.2026 and yet stays in 2026.
        QTest::addRow("recurring two-digit year, day later this year") << "15.12.26" << R << "10.01.2026" << "15.12.2026";
        // 27 would be 2027, past the current 2026, so a hundred years come off.
        QTest::addRow("recurring two-digit year of next year is a century back") << "15.12.27" << R << "10.01.2026" << "15.12.1927";
        QTest::addRow("recurring one-digit year") << "3.4.9" << R << "10.01.2026" << "03.04.2009";
        QTest::addRow("recurring four-digit year to come stays") << "15.12.2056" << R << "10.01.2026" << "15.12.2056";
        // The same cell gives 1956 in the recurring list; only the list differs.
        QTest::addRow("one-time two-digit year of a birthday stays ahead") << "15.12.56" << O << "10.01.2026" << "15.12.2056";
        QTest::addRow("one-time 5.3 later this year") << "5.3" << O << "10.01.2026" << "05.03.2026";
        QTest::addRow("one-time 5.3. later this year") << "5.3." << O << "10.01.2026" << "05.03.2026";
        QTest::addRow("one-time 05.3. with blanks") << " 05.3. " << O << "10.01.2026" << "05.03.2026";
        // The edge of the search for the next such day: today itself still counts, so the year
        // does not move on.
        QTest::addRow("one-time today keeps this year") << "5.1." << O << "05.01.2026" << "05.01.2026";
        // 05.01.2026 is already behind 28.12.2026, so the next one falls in 2027.
        QTest::addRow("one-time_without_year_in_december_lands_next_year") << "5.1." << O << "28.12.2026" << "05.01.2027";
        QTest::addRow("one-time typed year is kept even when passed") << "24.12.03" << O << "10.01.2026" << "24.12.2003";
        // A closing dot after the year is allowed, as the date reader has it.
        QTest::addRow("one-time with a dot after the year") << "24.12.2003." << O << "10.01.2026" << "24.12.2003";
        QTest::addRow("recurring with a dot after the year") << "1.2.99." << R << "10.01.2026" << "01.02.1999";
        QTest::addRow("one-time two-digit year") << "1.1.27" << O << "10.01.2026" << "01.01.2027";
        // Without a year the day is not tested against the current one, although 2026 has no 29
        // February.
        QTest::addRow("recurring_29_february_in_common_year") << "29.2" << R << "10.01.2026" << "29.02.";
        QTest::addRow("recurring 29 february in leap year") << "29.02." << R << "10.01.2028" << "29.02.";
        // This year's February is over and 2027 is a common year, so the first match is 2028.
        QTest::addRow("one-time 29 february waits for leap year") << "29.2." << O << "15.06.2026" << "29.02.2028";
        QTest::addRow("one-time 29 february on the day") << "29.2." << O << "29.02.2028" << "29.02.2028";
        QTest::addRow("one-time 29 february just passed") << "29.2." << O << "01.03.2028" << "29.02.2032";
        QTest::addRow("recurring as stored") << "05.03." << R << "10.01.2026" << "05.03.";
        QTest::addRow("recurring stored with a year") << "01.02.1999" << R << "10.01.2026" << "01.02.1999";
        QTest::addRow("one-time as stored") << "05.03.2030" << O << "10.01.2026" << "05.03.2030";
        QTest::addRow("one-time stored without year gains one") << "05.03." << O << "10.01.2026" << "05.03.2026";
        // The save keeps the year the date reader takes, as the check reads the stored text.
        QTest::addRow("four-digit year below 100 kept as written") << "01.01.0050" << O << "10.01.2026" << "01.01.0050";
        // The number of digits typed decides, not the value: "012" has three, so it stays the year
        // 12 and is only padded to four, whereas "12" would be put into a century.
        QTest::addRow("three-digit year kept as written") << "5.1.012" << R << "10.01.2026" << "05.01.0012";
        QTest::addRow("save_refused_a_three_digit_year_near_year_9999") << "5.1.012" << O << "10.01.9990" << "05.01.0012";
        // Seen from 9990 the short year 12 is placed after 9999, which four digits cannot hold, so
        // the cell is refused.
        QTest::addRow("two-digit year near year 9999 lies beyond 9999") << "5.1.12" << O << "10.01.9990" << Invalid;
        // Having the stored shape does not spare a cell the calendar check.
        QTest::addRow("stored form of a day that does not exist") << "31.02." << R << "10.01.2026" << Invalid;
        QTest::addRow("29 february with a common year") << "29.02.2027" << R << "10.01.2026" << Invalid;
        QTest::addRow("31.4.") << "31.4." << R << "10.01.2026" << Invalid;
        QTest::addRow("0.5.") << "0.5." << R << "10.01.2026" << Invalid;
        // Day and month are not swapped to make a cell fit.
        QTest::addRow("12.13.") << "12.13." << O << "10.01.2026" << Invalid;
        QTest::addRow("day alone") << "5" << R << "10.01.2026" << Invalid;
        QTest::addRow("day and dot") << "5." << R << "10.01.2026" << Invalid;
        QTest::addRow("words") << "Ostern" << O << "10.01.2026" << Invalid;
        // Blank cells are no error: the function returns nullopt and the caller leaves the cell
        // alone.
        QTest::addRow("blank cell stays") << "   " << R << "10.01.2026" << Unchanged;
        QTest::addRow("empty cell stays") << "" << O << "10.01.2026" << Unchanged;
        // clang-format on
    }
    // Folds three outcomes into one string: a new text, nullopt as Unchanged, and EConvertError as
    // Invalid. Other exception types are not caught, so they cannot pass for a refused date.
    void normalizeDateCell() {
        QFETCH(QString, cell);
        QFETCH(DateList, list);
        QFETCH(QString, today);
        QFETCH(QString, expected);
        setToday(dateOf(today));
        QString actual;
        try {
            std::optional<std::string> result = NormalizeDateCell(cell.toStdString(), list, dateOf(today));
            actual = result ? QString::fromStdString(*result) : Unchanged;
        } catch (const EConvertError&) {
            actual = Invalid;
        }
        QCOMPARE(actual, expected);
    }

    void warningQuotesTheCellAsTyped() {
        // The cell is quoted untrimmed, so its trailing blank plus the one of the sentence makes
        // two before "ist".
        QCOMPARE(QString::fromStdString(InvalidDateMessage(" 31.4. ")),
                 QStringLiteral(" 31.4.  ist kein gültiges Datum!"));
        QCOMPARE(QString::fromStdString(MissingDateMessage("Zahnarzt, 10 Uhr")),
                 QStringLiteral("Der Termin „Zahnarzt, 10 Uhr“ hat kein Datum!"));
    }

    // A megabyte of text in a message box takes seconds to appear.
    void warningsQuoteALongTextShortened() {
        // The leading "ä" takes two bytes in UTF-8, so a limit counted in bytes would show. The
        // excerpt holds 200 characters, the "ä" and 199 x, followed by the ellipsis.
        const std::string longText = "ä" + std::string(1 << 20, 'x');
        const QString excerpt = QStringLiteral("ä") + QString(199, QLatin1Char('x')) + QStringLiteral("…");
        QCOMPARE(QString::fromStdString(InvalidDateMessage(longText)),
                 excerpt + QStringLiteral(" ist kein gültiges Datum!"));
        QCOMPARE(QString::fromStdString(MissingDateMessage(longText)),
                 QStringLiteral("Der Termin „") + excerpt + QStringLiteral("“ hat kein Datum!"));
    }

    // The text of a row without date would be lost by the save; a row blank in both cells goes
    // without a word.
    void rowWithTextButNoDate_data() {
        // Dates and texts are parallel lists: the same index means the same row.
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("bad"); // -1: none
        QTest::addRow("text without date") << QStringList{"1.1.", "", "2.2."} << QStringList{"a", "Zahnarzt", "b"} << 1;
        QTest::addRow("blank date beside a text") << QStringList{" \t"} << QStringList{"x"} << 0;
        QTest::addRow("blank in both cells") << QStringList{"", "1.1."} << QStringList{"  ", "x"} << -1;
        // Row 0 is bad too, having a text but no date, yet index 1 is reported because the walk
        // starts at the bottom.
        QTest::addRow("the lowest bad row first") << QStringList{"", "31.4."} << QStringList{"a", "b"} << 1;
    }
    void rowWithTextButNoDate() {
        QFETCH(QStringList, dates);
        QFETCH(QStringList, texts);
        QFETCH(int, bad);
        std::vector<std::string> cells, textCells;
        for (const QString& date : dates)
            cells.push_back(date.toStdString());
        for (const QString& text : texts)
            textCells.push_back(text.toStdString());
        std::optional<std::size_t> found =
            NormalizeDateColumn(cells, textCells, DateList::Recurring, dateOf("10.01.2026"));
        // The index is zero-based and unsigned, so it is turned into an int to let -1 stand for no
        // bad row.
        QCOMPARE(found ? int(*found) : -1, bad);
    }

    void badDatesInRows2And5_stopAtRow5() {
        setToday(dateOf("10.01.2026"));
        // Data rows 1 to 7 of the grid.
        std::vector<std::string> cells{"1.1.", "31.4.", "2.2", "3.3.", "12.13.", "4.4", " 5.5 "};
        // With an empty text list only the dates themselves are judged.
        std::optional<std::size_t> bad = NormalizeDateColumn(cells, {}, DateList::Recurring, dateOf("10.01.2026"));
        QVERIFY(bad.has_value());
        QCOMPARE(*bad + 1, std::size_t(5));
        // Rows 7 and 6 are rewritten before row 5 stops the walk. Row 2 is never reached, and
        // "2.2" in row 3 still lacks its closing dot.
        const std::vector<std::string> expected{"1.1.", "31.4.", "2.2", "3.3.", "12.13.", "04.04.", "05.05."};
        QCOMPARE(cells, expected);
    }

    // On 10.01.2026 the first of January has passed, so "1.1." moves to 2027. Blank cells keep
    // their exact content, the two spaces included.
    void allGoodDates_rewriteEveryCell() {
        setToday(dateOf("10.01.2026"));
        std::vector<std::string> cells{"1.1.", "", "24.12.03", "  "};
        QCOMPARE(NormalizeDateColumn(cells, {}, DateList::OneTime, dateOf("10.01.2026")), std::nullopt);
        const std::vector<std::string> expected{"01.01.2027", "", "24.12.2003", "  "};
        QCOMPARE(cells, expected);
    }
};

// No widgets are needed here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestDateChecking)
#include "tst_DateChecking.moc"
