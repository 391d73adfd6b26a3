/*
 * Runs the due check on small data files under a fixed date and compares the windows it would
 * open, their order and the file it leaves behind. Each test writes its file through DataHome,
 * sets the day with setToday, calls RunDueCheck and reads the result from RecordingWindows with
 * ShownLines. The login check also reports passed one-time entries and removes them, while the
 * check after a save leaves them alone, so the caller decides what the file must look like
 * afterwards. The clock is shared by the whole process and is reset after each test.
 */
#include "DataHome.h"
#include "ShownLines.h"
#include "core/errors/Exceptions.h"
#include "core/platform/Clock.h"
#include "core/reminder/DueCheck.h"

#include <QTest>

using namespace std::chrono;

// QTest::addColumn and QFETCH keep values in Qt's meta-type system, which has to know this enum.
// The macro belongs at global scope and before the first use as a column type.
Q_DECLARE_METATYPE(CheckCaller)

namespace {
// The day must be set before RunDueCheck, which takes no date of its own. The hour is fixed at
// nine, so a test result does not depend on when it is run.
void setToday(int y, unsigned m, unsigned d) {
    Clock::setLocalNowForTesting(LocalDateTime{year(y) / month(m) / day(d), hh_mm_ss<seconds>(hours(9))});
}
} // namespace

class TestTermInfo : public QObject {
    Q_OBJECT
private slots:
    // Runs after each data row, also after a failed comparison, so a fixed day cannot leak into
    // the next test. There is no init here: a test that needs a date sets it itself.
    void cleanup() { Clock::setLocalNowForTesting(std::nullopt); }

    void extractData_data() {
        // clang-format off
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("text");
        QTest::addRow("recurring") << "24.12.,Heiligabend" << "24.12." << "Heiligabend";
        // The split is at the first comma after the date; later commas belong to the text, as
        // people write "Zahnarzt, 10 Uhr".
        QTest::addRow("commas stay in the text") << "15.03.2004,Zahnarzt, 10 Uhr" << "15.03.2004" << "Zahnarzt, 10 Uhr";
        QTest::addRow("no comma") << "24.12." << "24.12." << "";
        // No date and no text is a valid result, not an error. The check relies on it for an empty
        // row such as "Row1=,", which it passes over.
        QTest::addRow("lone comma") << "," << "" << "";
        // Leading commas are skipped before the first word is taken. The check then reports
        // 'Geburtstag' as an invalid date instead of passing over the line in silence.
        QTest::addRow("empty date part") << ",Geburtstag" << "Geburtstag" << "";
        // clang-format on
    }
    void extractData() {
        QFETCH(QString, value);
        QFETCH(QString, date);
        QFETCH(QString, text);
        DateAndText result = ExtractData(value.toStdString());
        QCOMPARE(QString::fromStdString(result.date), date);
        QCOMPARE(QString::fromStdString(result.text), text);
    }

    // Regular bottom row first, then one-time bottom row first, then the passed messages.
    void orderOfWindows() {
        DataHome home;
        home.writeLines({"[Regular]", "Row1=24.12.,Heiligabend", "Row2=25.12.,Weihnachten", "[Once]",
                         "Row1=24.12.2026,Bescherung", "Row2=10.12.2026,Zahnarzt", "Row3=01.12.2026,Friseur",
                         "Row4=25.12.2026,Gans", "[Information]", "BeforeDate=1"});
        // With BeforeDate=1 the window is 24 and 25 December. Rows 2 and 3 of [Once] lie before it
        // and have passed.
        setToday(2026, 12, 24);
        RecordingWindows windows;
        RunDueCheck(windows, CheckCaller::Login);
        // Dates play no part in the order: the 25th precedes the 24th because its row is lower.
        // The passed messages also run upwards, Row3 before Row2.
        QCOMPARE(ShownLines(windows), QStringList({"Termin 25.12.2026: Weihnachten", "Termin 24.12.2026: Heiligabend",
                                                   "Termin 25.12.2026: Gans", "Termin 24.12.2026: Bescherung",
                                                   "Termin am 01.12.2026 verstrichen: 01.12.2026,Friseur",
                                                   "Termin am 10.12.2026 verstrichen: 10.12.2026,Zahnarzt"}));
        // The remaining keys keep their names and their places.
        QCOMPARE(home.readDataFile(), QByteArray("[Regular]\r\nRow1=24.12.,Heiligabend\r\nRow2=25.12.,Weihnachten\r\n"
                                                 "[Once]\r\nRow1=24.12.2026,Bescherung\r\nRow4=25.12.2026,Gans\r\n"
                                                 "[Information]\r\nBeforeDate=1\r\n"));
    }

    void warningWindow_data() {
        QTest::addColumn<QByteArray>("setting");
        // Days from today that must be announced, in rising order.
        QTest::addColumn<QList<int>>("dueOffsets");
        QTest::addRow("0 days: today only") << QByteArray("BeforeDate=0") << QList<int>{0};
        // The empty setting becomes an empty line under [Information], so the section is there but
        // the key is not.
        QTest::addRow("missing: today and tomorrow") << QByteArray() << QList<int>{0, 1};
        QTest::addRow("not a number: default 1") << QByteArray("BeforeDate=abc") << QList<int>{0, 1};
        QTest::addRow("hexadecimal 3") << QByteArray("BeforeDate=0x03") << QList<int>{0, 1, 2, 3};
        // The last day of the window then lies before today, so even today's entry is not due.
        QTest::addRow("negative: nothing") << QByteArray("BeforeDate=-1") << QList<int>{};
        // Read as the 32-bit integer it is stored as: all 32 bits set is -1, not four billion.
        QTest::addRow("hexadecimal of 32 bits: nothing") << QByteArray("BeforeDate=0xFFFFFFFF") << QList<int>{};
        // The same number as 0xFFFFFFFF, but written in decimal it does not wrap to -1; it counts
        // as no number and the default applies.
        QTest::addRow("beyond 32 bits: default 1") << QByteArray("BeforeDate=4294967295") << QList<int>{0, 1};
    }
    void warningWindow() {
        QFETCH(QByteArray, setting);
        QFETCH(QList<int>, dueOffsets);
        DataHome home;
        QList<QByteArray> lines{"[Once]"};
        // Offsets -1 to 5 give Row1 to Row7, from 09.06. to 15.06.2026. The range reaches one day
        // back and two days beyond the widest window tested, so a limit that is off by one shows
        // up.
        for (int offset = -1; offset <= 5; ++offset)
            lines << QStringLiteral("Row%1=%2,in %3")
                         .arg(offset + 2)
                         .arg(QDate(2026, 6, 10).addDays(offset).toString(QStringLiteral("dd.MM.yyyy")))
                         .arg(offset)
                         .toLatin1();
        lines << "[Information]" << setting;
        home.writeLines(lines);
        setToday(2026, 6, 10);
        RecordingWindows windows;
        // A login check would add a passed message for yesterday's row and delete it. After a save
        // just the due entries appear, so the expected list can be built from the offsets alone.
        RunDueCheck(windows, CheckCaller::AfterSave);
        QStringList expected;
        // Walked backwards because later dates stand in lower rows, and lower rows are shown
        // first.
        for (auto it = dueOffsets.rbegin(); it != dueOffsets.rend(); ++it)
            expected << QStringLiteral("Termin %1: in %2")
                            .arg(QDate(2026, 6, 10).addDays(*it).toString(QStringLiteral("dd.MM.yyyy")))
                            .arg(*it);
        QCOMPARE(ShownLines(windows), expected);
    }

    // A recurring date early in January was never announced in late December.
    void yearEndAnnouncesNextYear() {
        DataHome home;
        home.writeLines(
            {"[Regular]", "Row1=02.01.,Neujahrsempfang", "Row2=27.12.,Vorbei", "[Information]", "BeforeDate=7"});
        // Seven days from 28 December reach 4 January 2027, so 02.01. must be placed in the next
        // year. 27.12. was yesterday and next falls in December 2027.
        setToday(2026, 12, 28);
        RecordingWindows windows;
        RunDueCheck(windows, CheckCaller::Login);
        QCOMPARE(ShownLines(windows), QStringList({"Termin 02.01.2027: Neujahrsempfang"}));
    }

    // A birthday on 29 February stopped the whole check with a conversion error in common years.
    void leapDayInCommonYear_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("shown");
        // In 2027 the entry counts as 28 February, one day after the 27th and so just inside the
        // window.
        QTest::addRow("common year, day before") << QDate(2027, 2, 27) << QStringList{"Termin 28.02.2027: Anna"};
        QTest::addRow("common year, on the 28th") << QDate(2027, 2, 28) << QStringList{"Termin 28.02.2027: Anna"};
        // On 1 March the substitute day is over too; the entry must not slip forward to 1 March.
        QTest::addRow("common year, passed") << QDate(2027, 3, 1) << QStringList{};
        QTest::addRow("leap year") << QDate(2028, 2, 29) << QStringList{"Termin 29.02.2028: Anna"};
        // The next occurrence is 29.02.2028, 60 days ahead. The row makes sure that looking into
        // the next year neither fails nor announces too early.
        QTest::addRow("before a leap day") << QDate(2027, 12, 31) << QStringList{};
    }
    void leapDayInCommonYear() {
        QFETCH(QDate, today);
        QFETCH(QStringList, shown);
        DataHome home;
        home.writeLines({"[Regular]", "Row1=29.02.,Anna", "[Information]", "BeforeDate=1"});
        setToday(today.year(), unsigned(today.month()), unsigned(today.day()));
        RecordingWindows windows;
        RunDueCheck(windows, CheckCaller::Login);
        QCOMPARE(ShownLines(windows), shown);
    }

    // "15.12.1956" in the recurring list was read as one day in 1956 and never reminded.
    void recurringDateWithYearWasNeverReminded_data() {
        // clang-format off
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<CheckCaller>("caller");
        QTest::addColumn<QStringList>("shown");
        const auto login = CheckCaller::Login;
        // The count belongs to the day announced: 2026 - 1956 = 70, already on the day before.
        QTest::addRow("70 years") << QDate(2026, 12, 14) << QByteArray("15.12.1956,Mama Geburtstag") << login << QStringList{"Termin 15.12.2026: Mama Geburtstag (70 Jahre)"};
        QTest::addRow("the editor's check after a save") << QDate(2026, 12, 15) << QByteArray("15.12.1956,Mama Geburtstag") << CheckCaller::AfterSave << QStringList{"Termin 15.12.2026: Mama Geburtstag (70 Jahre)"};
        // A count of one takes the singular "Jahr".
        QTest::addRow("one year") << QDate(2026, 12, 15) << QByteArray("15.12.2025,Hochzeitstag") << login << QStringList{"Termin 15.12.2026: Hochzeitstag (1 Jahr)"};
        // A count of zero is left out together with its brackets.
        QTest::addRow("in its own year, no count") << QDate(2026, 12, 14) << QByteArray("15.12.2026,Einweihung") << login << QStringList{"Termin 15.12.2026: Einweihung"};
        // Nothing is shown and the line stays. In [Once] the same date would be reported as
        // passed, as the last row of this table shows.
        QTest::addRow("passed this year") << QDate(2026, 12, 16) << QByteArray("15.12.1956,Mama Geburtstag") << login << QStringList{};
        QTest::addRow("a year still to come: not before it") << QDate(2026, 12, 15) << QByteArray("15.12.2027,Ab nächstem Jahr") << login << QStringList{};
        QTest::addRow("a year still to come: then") << QDate(2027, 12, 15) << QByteArray("15.12.2027,Ab nächstem Jahr") << login << QStringList{"Termin 15.12.2027: Ab nächstem Jahr"};
        // The year is that of the coming occurrence, not today's: 2027 - 1990 = 37, although the
        // check runs in 2026.
        QTest::addRow("year end: next year's day") << QDate(2026, 12, 31) << QByteArray("01.01.1990,Neujahrskind") << login << QStringList{"Termin 01.01.2027: Neujahrskind (37 Jahre)"};
        QTest::addRow("29 February on the 28th in a common year") << QDate(2027, 2, 27) << QByteArray("29.02.2024,Schalttag") << login << QStringList{"Termin 28.02.2027: Schalttag (3 Jahre)"};
        QTest::addRow("29 February in a leap year") << QDate(2028, 2, 29) << QByteArray("29.02.2024,Schalttag") << login << QStringList{"Termin 29.02.2028: Schalttag (4 Jahre)"};
        // A hand-edited form: the reminder names the day as the program writes dates.
        QTest::addRow("two-digit year, blanks and a closing dot") << QDate(2026, 6, 10) << QByteArray(" 11.6.80. ,Abi") << login << QStringList{"Termin 11.06.2026: Abi (46 Jahre)"};
        QTest::addRow("two_digit_year_of_a_birthday_was_read_as_a_year_to_come") << QDate(2026, 12, 15) << QByteArray("15.12.56,Mama") << login << QStringList{"Termin 15.12.2026: Mama (70 Jahre)"};
        // 26 is not later than the current year, so it stays 2026 and gives no count. Moved back a
        // century it would read 100 years.
        QTest::addRow("two-digit year of the current year") << QDate(2026, 12, 15) << QByteArray("15.12.26,Einweihung") << login << QStringList{"Termin 15.12.2026: Einweihung"};
        QTest::addRow("two-digit year of next year lies a century back") << QDate(2026, 12, 15) << QByteArray("15.12.27,Uroma") << login << QStringList{"Termin 15.12.2026: Uroma (99 Jahre)"};
        // ONCE is a marker, not a file line: the test function swaps in a file with the date in
        // [Once].
        QTest::addRow("the one-time list keeps its single day") << QDate(2026, 12, 15) << QByteArray("ONCE") << login << QStringList{"Termin am 15.12.1956 verstrichen: 15.12.1956,Mama Geburtstag"};
        // clang-format on
    }
    void recurringDateWithYearWasNeverReminded() {
        QFETCH(QDate, today);
        QFETCH(QByteArray, line);
        QFETCH(CheckCaller, caller);
        QFETCH(QStringList, shown);
        DataHome home;
        // Just the recurring files get an [Information] section. The one-time file needs none,
        // since a passed entry is reported whatever the window is.
        const QByteArray bytes = line == "ONCE" ? QByteArray("[Once]\r\nRow1=15.12.1956,Mama Geburtstag\r\n")
                                                : "[Regular]\r\nRow1=" + line + "\r\n[Information]\r\nBeforeDate=1\r\n";
        home.writeDataFile(bytes);
        setToday(today.year(), unsigned(today.month()), unsigned(today.day()));
        RecordingWindows windows;
        RunDueCheck(windows, caller);
        QCOMPARE(ShownLines(windows), shown);
        // The login check deletes the passed one-time entry, so that row cannot keep its bytes.
        if (line != "ONCE")
            QCOMPARE(home.readDataFile(), bytes); // the year stays as it was written
    }

    void oneTimeDatedTodayIsShownThenRemovedNextDay() {
        DataHome home;
        home.writeLines({"[Once]", "Row1=15.03.2027,Zahnarzt"});
        setToday(2027, 3, 15);
        RecordingWindows windows;
        RunDueCheck(windows, CheckCaller::Login);
        QCOMPARE(ShownLines(windows), QStringList({"Termin 15.03.2027: Zahnarzt"}));
        // An entry dated today is due but not yet passed. Deleting it now would lose it for a
        // second login on the same day.
        QVERIFY(home.readDataFile().contains("Row1=15.03.2027,Zahnarzt"));

        setToday(2027, 3, 16);
        // The same recorder serves both checks and keeps what it was shown; without clearing, the
        // first day's reminder would still be in the list.
        windows.shown.clear();
        RunDueCheck(windows, CheckCaller::Login);
        QCOMPARE(ShownLines(windows), QStringList({"Termin am 15.03.2027 verstrichen: 15.03.2027,Zahnarzt"}));
        // The section held one entry and no comment, so its heading goes with the last row.
        QVERIFY(!home.readDataFile().contains("[Once]"));
    }

    // Lines without a key were never reminded nor cleaned, and the cleaning of the last row
    // of a block took the block's comments with it.
    void appointmentsWithoutKeyRemindedAndCleaned_commentsStay() {
        DataHome home;
        // Mixes entries with and without a key, a switched-off entry, and a second one-time block
        // whose heading differs in case. Each block loses one passed entry, and the second is left
        // with a comment and no entry.
        home.writeLines({"[Regular]", "; Geburtstage der Familie", "24.12.,Oma", ";Row3=24.12.,Tante", "", "[Once]",
                         "; Einmalige", " 01.12.2026 , Friseur ", "Row1=25.12.2026,Gans", "[ONCE]", "; zweiter Block",
                         "Row1=10.12.2026,Zahnarzt", "[Information]", "BeforeDate=1"});
        setToday(2026, 12, 24);
        RecordingWindows windows;
        RunDueCheck(windows, CheckCaller::Login);
        // Both one-time blocks count as one list read from the bottom, so the passed entry of the
        // second block comes before that of the first. The blank before the comma stays in the
        // date text and gives the double blank.
        QCOMPARE(ShownLines(windows), QStringList({"Termin 24.12.2026: Oma", "Termin 25.12.2026: Gans",
                                                   "Termin am 10.12.2026 verstrichen: 10.12.2026,Zahnarzt",
                                                   "Termin am 01.12.2026  verstrichen: 01.12.2026 , Friseur"}));
        // The heading [ONCE] remains although its last entry is gone, because a comment still
        // stands under it. The keyless line in [Regular] is given no key.
        QCOMPARE(home.readDataFile(), QByteArray("[Regular]\r\n; Geburtstage der Familie\r\n24.12.,Oma\r\n"
                                                 ";Row3=24.12.,Tante\r\n\r\n[Once]\r\n; Einmalige\r\n"
                                                 "Row1=25.12.2026,Gans\r\n[ONCE]\r\n; zweiter Block\r\n"
                                                 "[Information]\r\nBeforeDate=1\r\n"));
    }

    void unchangedOnceSectionIsNotRewritten_data() {
        QTest::addColumn<QByteArray>("bytes");
        // "Row1=," has neither date nor text. It is not due, not passed and not an error, so
        // nothing calls for writing the file.
        QTest::addRow("empty list") << QByteArray("[Once]\r\nRow1=,\r\n[Information]\r\nBeforeDate=4\r\n");
        // Bare line feeds would betray a needless rewrite that ends lines with carriage return and
        // line feed.
        QTest::addRow("future only") << QByteArray("[Once]\nRow7=01.01.2030,Später\n");
    }
    void unchangedOnceSectionIsNotRewritten() {
        QFETCH(QByteArray, bytes);
        DataHome home;
        home.writeDataFile(bytes);
        setToday(2027, 3, 16);
        RecordingWindows windows;
        RunDueCheck(windows, CheckCaller::Login);
        QCOMPARE(ShownLines(windows), QStringList());
        QCOMPARE(home.readDataFile(), bytes);
    }

    void afterSaveLeavesOnceAlone() {
        DataHome home;
        // The date passed years ago, so a login check would report and remove it. After a save it
        // must stay, without a message.
        QByteArray bytes("[Once]\r\nRow1=01.01.2020,Alt\r\n");
        home.writeDataFile(bytes);
        setToday(2027, 3, 16);
        RecordingWindows windows;
        RunDueCheck(windows, CheckCaller::AfterSave);
        QCOMPARE(ShownLines(windows), QStringList());
        QCOMPARE(home.readDataFile(), bytes);
    }

    // A line that cannot be read stopped the check: the reminders of the lines above it never
    // came, and passed one-time appointments stayed. Now every readable line has its say, and
    // one error names the unreadable lines after all windows.
    void oneBadLineHidesTheOtherReminders_data() {
        // clang-format off
        QTest::addColumn<CheckCaller>("caller");
        QTest::addColumn<QStringList>("shown");
        // The whole file as it must stand after the check, since the two callers differ in what
        // they remove.
        QTest::addColumn<QByteArray>("after");
        const QByteArray regular("[Regular]\r\nRow1=24.12.,Heiligabend\r\nRow2=31.04.,Kaputt\r\n"
                                 "Row3=25.12.,Weihnachten\r\n");
        // The two blanks at the end are deliberate: a line that could not be read must return to
        // the file byte for byte, not trimmed.
        const QByteArray bad("Row2=31.04.2027,Auch kaputt  \r\n");
        // Login removes just the entry of 2020. The unreadable row between it and the Christmas
        // entry keeps its name Row2 and its place.
        QTest::addRow("check") << CheckCaller::Login << QStringList{"Termin 25.12.2026: Weihnachten", "Termin 24.12.2026: Heiligabend", "Termin 24.12.2026: Bescherung", "Termin am 01.01.2020 verstrichen: 01.01.2020,Alt"} << regular + "[Once]\r\n" + bad + "Row3=24.12.2026,Bescherung\r\n";
        QTest::addRow("the editor's check after a save") << CheckCaller::AfterSave << QStringList{"Termin 25.12.2026: Weihnachten", "Termin 24.12.2026: Heiligabend", "Termin 24.12.2026: Bescherung"} << regular + "[Once]\r\nRow1=01.01.2020,Alt\r\n" + bad + "Row3=24.12.2026,Bescherung\r\n";
        // clang-format on
    }
    void oneBadLineHidesTheOtherReminders() {
        QFETCH(CheckCaller, caller);
        QFETCH(QStringList, shown);
        QFETCH(QByteArray, after);
        DataHome home;
        home.writeDataFile("[Regular]\r\nRow1=24.12.,Heiligabend\r\nRow2=31.04.,Kaputt\r\nRow3=25.12.,Weihnachten\r\n"
                           "[Once]\r\nRow1=01.01.2020,Alt\r\nRow2=31.04.2027,Auch kaputt  \r\n"
                           "Row3=24.12.2026,Bescherung\r\n");
        setToday(2026, 12, 24);
        // Declared outside the try block because the windows come before the error is thrown; what
        // was shown has to be compared after the catch.
        RecordingWindows windows;
        QString error;
        try {
            RunDueCheck(windows, caller);
        } catch (const EConvertError& e) {
            error = QString::fromUtf8(e.what());
        }
        // The recurring line gets the current year added, 2026, while the one-time line is quoted
        // with its own 2027. An empty text here would mean that no error came at all.
        QCOMPARE(error, QStringLiteral("'31.04.2026' is not a valid date.\n'31.04.2027' is not a valid date"));
        QCOMPARE(ShownLines(windows), shown);
        QCOMPARE(home.readDataFile(), after);
    }

    // A file broken throughout must not give an error box taller than the screen.
    void manyBadLinesAreNamedByTheFirst() {
        DataHome home;
        QList<QByteArray> lines{"[Regular]"};
        // Month 13 does not exist, so none of the 25 rows can be read. The day equals the row
        // number, which lets the message show which rows it names.
        for (int i = 1; i <= 25; ++i)
            lines << "Row" + QByteArray::number(i) + "=" + QByteArray::number(i) + ".13.,x";
        home.writeLines(lines);
        setToday(2026, 12, 24);
        RecordingWindows windows;
        QStringList error;
        try {
            RunDueCheck(windows, CheckCaller::Login);
        } catch (const EConvertError& e) {
            error = QString::fromUtf8(e.what()).split(QLatin1Char('\n'));
        }
        // Twenty dates are named and one line sums up the rest: 20 + 1 = 21 lines, and 25 - 20 = 5
        // rows remain for the last.
        QCOMPARE(error.size(), 21);
        QCOMPARE(error.first(), QStringLiteral("'1.13.2026' is not a valid date."));
        QCOMPARE(error[19], QStringLiteral("'20.13.2026' is not a valid date."));
        QCOMPARE(error.last(), QStringLiteral("and 5 more lines whose date is not valid"));
    }

    void missingFileOrFolderShowsNothing() {
        setToday(2026, 12, 24);
        // Shared by both runs, so the single comparison at the end covers the missing file as well
        // as the missing folder.
        RecordingWindows windows;
        {
            // The inner block ends this home before the next one is made, so the two never exist
            // side by side.
            DataHome home;
            RunDueCheck(windows, CheckCaller::Login);
            QVERIFY(QFileInfo(home.dataFolder()).isDir()); // created on first use, the file is not
            QVERIFY(!QFileInfo::exists(home.dataFile()));
        }
        DataHome home;
        QDir().mkpath(home.dataDir());
        // A plain file takes the name the data folder needs, so the folder cannot be created. The
        // check has to end without a window and without an exception, which would fail the test
        // here.
        QFile blocker(home.dataDir() + QStringLiteral("/ZAV Software"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        RunDueCheck(windows, CheckCaller::Login);
        QCOMPARE(ShownLines(windows), QStringList());
    }
};

// Starts a QCoreApplication without a graphical interface. That is enough because RecordingWindows
// stands in for real windows, so the tests also run without a display.
QTEST_GUILESS_MAIN(TestTermInfo)
#include "tst_DueCheck.moc"
