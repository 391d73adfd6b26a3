/*
 * Pins down how date texts are read, recognised and written, mostly through tables in which an
 * empty expected value stands for a conversion error. StrToDate and DateBeforeToday take the
 * current year from the clock, so their tests set it first and cleanup() resets it after each row.
 * ReadRecurringDateWithYear is given today as an argument instead, and IsDateText judges only the
 * shape of a text.
 */
#include "core/errors/Exceptions.h"
#include "core/platform/Clock.h"
#include "core/store/DateText.h"

#include <QTest>

using namespace std::chrono;

namespace {
void setToday(int y, int m, int d) {
    Clock::setLocalNowForTesting(LocalDateTime{year(y) / month(unsigned(m)) / day(unsigned(d))});
}

// Compares dates through FormatDate, so a fault there would show in the reading tests too;
// formatDate() tests it on its own.
QString formatted(year_month_day date) {
    return QString::fromStdString(FormatDate(date));
}
} // namespace

class TestDateText : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Clock::setLocalNowForTesting(std::nullopt); }

    void strToDate_data() {
        // clang-format off
        QTest::addColumn<int>("currentYear");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: a conversion error
        QTest::addRow("two-digit year") << 2024 << "5.3.04" << "05.03.2004";
        QTest::addRow("full form") << 2024 << "24.12.2003" << "24.12.2003";
        // Without a dot after the month the current year is filled in. With that dot, as in the
        // recurring form two rows below, a year is expected and its absence is an error.
        QTest::addRow("no year: current year") << 2024 << "24.12" << "24.12.2024";
        QTest::addRow("no year, trailing blanks") << 2024 << "24.12  " << "24.12.2024";
        QTest::addRow("recurring form needs a year") << 2024 << "24.12." << "";
        QTest::addRow("recurring form with blank") << 2024 << "24.12. " << "";
        QTest::addRow("blanks before numbers and dots") << 2024 << " 5 . 3 . 2004 ." << "05.03.2004";
        QTest::addRow("closing dot and blanks") << 2024 << "5.3.2004.  " << "05.03.2004";
        // One closing dot after the year is tolerated, a second is not.
        QTest::addRow("two closing dots") << 2024 << "5.3.2004.." << "";
        QTest::addRow("text after the year") << 2024 << "5.3.2004 x" << "";
        QTest::addRow("tab is no blank") << 2024 << "\t5.3.2004" << "";
        QTest::addRow("empty") << 2024 << "" << "";
        QTest::addRow("day only") << 2024 << "5" << "";
        QTest::addRow("day and dot") << 2024 << "5." << "";
        QTest::addRow("sign") << 2024 << "-5.3.2004" << "";
        QTest::addRow("other separator") << 2024 << "5/3/2004" << "";
        QTest::addRow("29 February, common year") << 2024 << "29.02.2003" << "";
        QTest::addRow("29 February, leap year") << 2024 << "29.02.2004" << "29.02.2004";
        QTest::addRow("29 February 2000") << 2024 << "29.02.2000" << "29.02.2000";
        QTest::addRow("29 February 1900") << 2024 << "29.02.1900" << "";
        QTest::addRow("31 April") << 2024 << "31.04.2004" << "";
        QTest::addRow("day zero") << 2024 << "0.5.2004" << "";
        QTest::addRow("month 13") << 2024 << "12.13.2004" << "";
        // A one- or two-digit year falls in a window of 100 years, from 50 before the current year
        // to 49 after it. In 2024 that is 1974 to 2073, so 74 gives 1974 and 73 in the next row
        // gives 2073.
        QTest::addRow("window start") << 2024 << "1.1.74" << "01.01.1974";
        QTest::addRow("window end") << 2024 << "1.1.73" << "01.01.2073";
        // The window moves with the clock: in 2051 it runs from 2001 to 2100, so 00 is 2100 and 01
        // is 2001.
        QTest::addRow("window end, other current year") << 2051 << "1.1.00" << "01.01.2100";
        QTest::addRow("window start, other current year") << 2051 << "1.1.01" << "01.01.2001";
        QTest::addRow("one-digit year zero") << 2024 << "1.1.0" << "01.01.2000";
        QTest::addRow("one-digit year") << 2024 << "1.1.9" << "01.01.2009";
        QTest::addRow("two zeros") << 2024 << "1.1.00" << "01.01.2000";
        // The number of digits decides, not the value: 99 would be placed in the window, but 099
        // is taken literally as the year 99.
        QTest::addRow("three digits as written") << 2024 << "1.1.099" << "01.01.0099";
        QTest::addRow("four digits as written") << 2024 << "1.1.0099" << "01.01.0099";
        QTest::addRow("year 1") << 2024 << "1.1.0001" << "01.01.0001";
        // The valid years are 1 to 9999; this row and the five-digit one lie just outside.
        QTest::addRow("year 0") << 2024 << "1.1.0000" << "";
        QTest::addRow("year 9999") << 2024 << "31.12.9999" << "31.12.9999";
        QTest::addRow("five-digit year") << 2024 << "1.1.10000" << "";
        QTest::addRow("reading stops at 1000") << 2024 << "1000.1.2004" << "";
        QTest::addRow("leading zeros") << 2024 << "0005.003.2004" << "05.03.2004";
        // A number too large for an integer must end in the conversion error, not wrap round to
        // some valid day.
        QTest::addRow("huge number") << 2024 << "99999999999999999999.1.2004" << "";
        // clang-format on
    }
    void strToDate() {
        QFETCH(int, currentYear);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        setToday(currentYear, 6, 15);
        if (expected.isEmpty()) {
            try {
                StrToDate(text.toStdString());
                // Raises a test failure and returns, so a text that is wrongly accepted cannot
                // pass unnoticed.
                QFAIL("no conversion error");
            } catch (const EConvertError& e) {
                // The message quotes the text as it was given, blanks and tabs included.
                QCOMPARE(QString::fromStdString(e.what()), "'" + text + "' is not a valid date");
            }
        } else {
            QCOMPARE(formatted(StrToDate(text.toStdString())), expected);
        }
    }

    // A recurring date's short year is a birthday's or an anniversary's: never one still to come.
    void readRecurringDateWithYear_data() {
        // clang-format off
        QTest::addColumn<int>("currentYear");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: a conversion error
        QTest::addRow("two digits of a year gone by") << 2026 << "15.12.56" << "15.12.1956";
        // Only the year is compared: 15 December 2026 is still ahead of 15 June 2026, yet the year
        // stays 2026.
        QTest::addRow("two digits of the current year") << 2026 << "15.12.26" << "15.12.2026";
        // 27 would be 2027, which is later than 2026, so 100 is taken off. StrToDate would have
        // kept 2027.
        QTest::addRow("two digits of next year: a century back") << 2026 << "15.12.27" << "15.12.1927";
        QTest::addRow("one digit") << 2026 << "1.1.9" << "01.01.2009";
        QTest::addRow("00 in the year 2000") << 2000 << "1.1.00" << "01.01.2000";
        QTest::addRow("99 in the year 2000") << 2000 << "1.1.99" << "01.01.1999";
        QTest::addRow("blanks and a closing dot") << 2026 << " 11.6.80. " << "11.06.1980";
        QTest::addRow("three digits as written") << 2026 << "1.1.099" << "01.01.0099";
        // The century is moved only for short years; a year written in full is kept even when it
        // lies ahead.
        QTest::addRow("four digits still to come as written") << 2026 << "15.12.2056" << "15.12.2056";
        QTest::addRow("29 February of a leap year") << 2026 << "29.2.96" << "29.02.1996";
        // 25 is settled as 2025 before the day is checked, and 2025 has no 29 February. No other
        // century is tried.
        QTest::addRow("29 February of a common year") << 2026 << "29.2.25" << "";
        // In the year 50, 51 lies ahead, and a century back would be before year 1, so the result
        // is an error.
        QTest::addRow("no year before year 1") << 50 << "1.1.51" << "";
        // clang-format on
    }
    void readRecurringDateWithYear() {
        QFETCH(int, currentYear);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        setToday(3000, 6, 15); // the year comes from the caller's today, not from the clock
        const year_month_day today = year(currentYear) / June / 15d;
        if (expected.isEmpty()) {
            try {
                ReadRecurringDateWithYear(text.toStdString(), today);
                QFAIL("no conversion error");
            } catch (const EConvertError& e) {
                QCOMPARE(QString::fromStdString(e.what()), "'" + text + "' is not a valid date");
            }
        } else {
            QCOMPARE(formatted(ReadRecurringDateWithYear(text.toStdString(), today)), expected);
        }
    }

    void dateBeforeToday_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::addRow("yesterday") << "14.06.2024" << true;
        QTest::addRow("today") << "15.06.2024" << false;
        QTest::addRow("tomorrow") << "16.06.2024" << false;
        // Together with the next row this shows that whole dates are compared, not just day and
        // month.
        QTest::addRow("later year, day already passed") << "01.01.2025" << false;
        QTest::addRow("earlier year, day still to come") << "31.12.2023" << true;
        // A text that ends after the second dot gets the current year, here 2024, so 1 January has
        // passed and 31 December has not.
        QTest::addRow("no year: 1 January this year") << "01.01." << true;
        QTest::addRow("no year: later this year") << "31.12." << false;
        QTest::addRow("no year: today") << "15.06. " << false;
        QTest::addRow("two-digit year") << "1.1.23" << true;
        QTest::addRow("four-digit year below 100") << "01.01.0050" << true;
        QTest::addRow("blanks around") << " 14.06.2024 " << true;
        QTest::addRow("empty") << "" << false;
        // With fewer than two dots the text is not treated as a date at all: the answer is false,
        // without an error. Only texts with both dots can throw.
        QTest::addRow("one dot") << "14.06" << false;
        QTest::addRow("no dot") << "abc" << false;
    }
    void dateBeforeToday() {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        setToday(2024, 6, 15);
        QCOMPARE(DateBeforeToday(text.toStdString()), expected);
    }

    void dateBeforeTodayUnreadable_data() {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addRow("31 April") << "31.04.2004" << "'31.04.2004' is not a valid date";
        // The message shows the text with the current year already added, not the text as given.
        QTest::addRow("letters") << "x.y." << "'x.y.2024' is not a valid date";
        QTest::addRow("29 February without year") << "29.02." << "'29.02.2023' is not a valid date";
        // clang-format on
    }
    void dateBeforeTodayUnreadable() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        // 29 February without a year is an error only in a common year, so that row needs 2023.
        // The others use 2024, which the message for "x.y." contains.
        setToday(2023, 6, 15);
        if (text != "29.02.")
            setToday(2024, 6, 15);
        try {
            DateBeforeToday(text.toStdString());
            QFAIL("no conversion error");
        } catch (const EConvertError& e) {
            QCOMPARE(QString::fromStdString(e.what()), message);
        }
    }

    // Which hand-written lines without a key are appointments: their text up to the first comma.
    void isDateText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        // Only the shape counts: one or two digits for day and month, an optional year, and blanks
        // around the numbers. Impossible days such as 31.02. are accepted here, so that reading
        // them later can report an error instead of the line being passed over.
        for (const char* text : {"15.08.", "5.8.", "24.12", "24.12.2003", "24.12.2003.", "5.3.04", " 5 . 3 . 2030 ",
                                 "31.02.", "99.99.", "1.2.3"})
            QTest::addRow("%s", text) << QString::fromUtf8(text) << true;
        // Near misses: a missing month, doubled dots, too many digits, tabs, and any text before
        // or after the date. The row name goes through "%s" because addRow expects a printf
        // format.
        for (const char* text :
             {"", " ", "15", "15.", "15..", "15.08..", "123.4.", "1.123.", "1.1.12345", "15.08.x", "x15.08.",
              "; 15.08.", "#15.08.", "Row1=15.08.", "15,08.", "\t15.08.", "15.08.\t", "Geburtstag 15.08.", "1.2.3.4"})
            QTest::addRow("%s", text) << QString::fromUtf8(text) << false;
    }
    void isDateText() {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(IsDateText(text.toStdString()), expected);
    }

    void formatDate_data() {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("d");
        QTest::addColumn<QString>("expected");
        QTest::addRow("padded") << 2004 << 3 << 5 << "05.03.2004";
        // The year is padded to four digits, so 99 cannot be mistaken for the short form of 1999
        // when it is read again.
        QTest::addRow("early year") << 99 << 1 << 1 << "01.01.0099";
        QTest::addRow("end of range") << 9999 << 12 << 31 << "31.12.9999";
    }
    void formatDate() {
        QFETCH(int, y);
        QFETCH(int, m);
        QFETCH(int, d);
        QFETCH(QString, expected);
        QCOMPARE(formatted(year(y) / month(unsigned(m)) / day(unsigned(d))), expected);
    }
};

QTEST_GUILESS_MAIN(TestDateText)
#include "tst_DateText.moc"
