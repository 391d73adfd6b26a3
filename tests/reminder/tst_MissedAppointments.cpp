// The day of the last check, the daily run's skip, and the recurring appointments that fell
// between two checks: a table with a set clock and a set state.
#include "DataHome.h"
#include "ShownLines.h"
#include "core/platform/Clock.h"
#include "core/reminder/DueCheck.h"
#include "core/reminder/LastCheck.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace std::chrono;

namespace {
// Pins the clock to 09:00 on the given ISO day, so the check's notion of today does not depend on
// the machine's date. The setting stays in force until cleanup() takes it back.
void setToday(const QString& isoDate) {
    const QDate d = QDate::fromString(isoDate, Qt::ISODate);
    Clock::setLocalNowForTesting(LocalDateTime{year(d.year()) / month(unsigned(d.month())) / day(unsigned(d.day())),
                                               hh_mm_ss<seconds>(hours(9))});
}

// Builds the complete state file, byte for byte. The tests use it both to plant a state before a
// check and as the expected content afterwards, so the key order and line ends here must match
// what the check writes.
QByteArray stateText(const QString& dayIso, const QString& coveredIso) {
    return "[LastCheck]\nDay=" + dayIso.toLatin1() + "\nCoveredUntil=" + coveredIso.toLatin1() + "\n";
}

// Creates the folder first, because QFile::open does not make missing directories and no check has
// yet run in this data home to create it.
void writeState(const DataHome& home, const QByteArray& text) {
    QDir().mkpath(QFileInfo(home.lastCheckFile()).path());
    QFile file(home.lastCheckFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A file that cannot be opened reads as empty bytes, so "no state file" can be compared like any
// other content.
QByteArray readState(const DataHome& home) {
    QFile file(home.lastCheckFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Lets QTest keep a CheckCaller in a table column and QFETCH it back. The macro has to stand
// outside any namespace, hence its place after the anonymous one.
Q_DECLARE_METATYPE(CheckCaller)

class TestMissedAppointments : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function and every table row, so a day set by one cannot leak into the
    // next.
    void cleanup() { Clock::setLocalNowForTesting(std::nullopt); }

    // Each row plants a state, sets today and runs one check. The rows pin down two limits:
    // CoveredUntil is the last day already announced, itself included, and the missed days are
    // those after it and before today. Without a BeforeDate in the data file a check covers today
    // and tomorrow, so a check on 10 June records 11 June.
    void rules_data() {
        // clang-format off
        QTest::addColumn<QString>("lastCheck"); // "" when no check has run yet
        QTest::addColumn<QString>("coveredUntil");
        QTest::addColumn<QString>("today");
        QTest::addColumn<CheckCaller>("caller");
        QTest::addColumn<QStringList>("regular");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("coveredAfter"); // "" when the state must stay as it was

        const auto login = CheckCaller::Login, daily = CheckCaller::Daily;
        // With no state there is no gap to look at: 5 June lies before today, yet it is not
        // listed. The check still records its day, so the next one has a starting point.
        QTest::addRow("first check: nothing counts as missed") << "" << "" << "2026-06-10" << login << QStringList{"05.06.,Anna"} << QStringList{} << "2026-06-11";
        // Anna's appointment is due today, so only the skip can explain the empty result. The same
        // state with a login check, two rows further down, shows it.
        QTest::addRow("daily run on a day checked already shows nothing") << "2026-06-10" << "2026-06-11" << "2026-06-10" << daily << QStringList{"10.06.,Anna"} << QStringList{} << "";
        QTest::addRow("daily run on a new day shows the day's reminders") << "2026-06-09" << "2026-06-10" << "2026-06-10" << daily << QStringList{"10.06.,Anna"} << QStringList{"Termin 10.06.2026: Anna"} << "2026-06-11";
        QTest::addRow("login check runs again on the same day") << "2026-06-10" << "2026-06-11" << "2026-06-10" << login << QStringList{"10.06.,Anna"} << QStringList{"Termin 10.06.2026: Anna"} << "";
        // The gap is 3 and 4 June. Bert on the 2nd is left out because that day was still covered,
        // and Carl on the 5th is today's and comes first as an ordinary reminder. The rows are out
        // of date order on purpose: the missed list is sorted by date, not by row.
        QTest::addRow("days between two checks are shown once, after the day's reminders") << "2026-06-01" << "2026-06-02" << "2026-06-05" << login << QStringList{"05.06.,Carl", "02.06.,Bert", "04.06.,Dora", "03.06.,Anna"} << QStringList{"Termin 05.06.2026: Carl", "Verpasst:", "  03.06.2026: Anna", "  04.06.2026: Dora"} << "2026-06-06";
        QTest::addRow("the daily run shows missed days too") << "2026-06-01" << "2026-06-02" << "2026-06-05" << daily << QStringList{"03.06.,Anna"} << QStringList{"Verpasst:", "  03.06.2026: Anna"} << "2026-06-06";
        // The earlier check announced everything up to 15 June, so 3 June is not missed. Today's
        // own window would reach only 6 June; the later covered day is kept, or the days between
        // would be open to a second showing.
        QTest::addRow("a long warning window covered the gap") << "2026-06-01" << "2026-06-15" << "2026-06-05" << login << QStringList{"03.06.,Anna"} << QStringList{} << "2026-06-15";
        // Thirty days before 10 June is 11 May. That day is still listed and 10 May is not, and
        // the closing line names the limit because days from 3 April on were left out.
        QTest::addRow("30 days back at most, and the window says so") << "2026-04-01" << "2026-04-02" << "2026-06-10" << login << QStringList{"10.05.,Alt", "11.05.,Rand"} << QStringList{"Verpasst:", "  11.05.2026: Rand", "  nicht vor 11.05.2026"} << "2026-06-11";
        // Covered up to 10 May, so the first open day is 11 May, exactly 30 days back. Nothing is
        // cut off, and the closing line must not appear.
        QTest::addRow("a gap of exactly 30 days is looked at whole") << "2026-05-09" << "2026-05-10" << "2026-06-10" << login << QStringList{"11.05.,Rand"} << QStringList{"Verpasst:", "  11.05.2026: Rand"} << "2026-06-11";
        // A date without a year takes the year in which it falls inside the gap: 31 December
        // becomes 2026 and 2 January 2027. Sorting by day and month alone would put January first.
        QTest::addRow("year end: both years, earliest first") << "2026-12-28" << "2026-12-29" << "2027-01-03" << login << QStringList{"02.01.,Neujahrsbesuch", "31.12.,Silvester", "29.12.,Gedeckt"} << QStringList{"Verpasst:", "  31.12.2026: Silvester", "  02.01.2027: Neujahrsbesuch"} << "2027-01-04";
        QTest::addRow("29 February falls on the 28th in a common year") << "2027-02-25" << "2027-02-26" << "2027-03-02" << login << QStringList{"29.02.,Schalttag"} << QStringList{"Verpasst:", "  28.02.2027: Schalttag"} << "2027-03-03";
        // The gap is the single day 29 February 2028. The entry for the 28th is covered, which
        // shows that in a leap year the 29th is not moved back to it.
        QTest::addRow("29 February in a leap year") << "2028-02-27" << "2028-02-28" << "2028-03-01" << login << QStringList{"29.02.,Schalttag", "28.02.,Gedeckt"} << QStringList{"Verpasst:", "  29.02.2028: Schalttag"} << "2028-03-02";
        QTest::addRow("a recurring date with a year counts its years") << "2026-06-01" << "2026-06-02" << "2026-06-05" << login << QStringList{"03.06.1956,Anna", "04.06.2025,Bert"} << QStringList{"Verpasst:", "  03.06.2026: Anna (70 Jahre)", "  04.06.2026: Bert (1 Jahr)"} << "2026-06-06";
        // A two-digit year that would lie ahead goes back a century: 27 is read as 1927, hence
        // 2026 - 1927 = 99 years, while 56 gives 1956 and 70 years.
        QTest::addRow("a recurring date with a two-digit year lies in the past") << "2026-06-01" << "2026-06-02" << "2026-06-05" << login << QStringList{"3.6.56,Anna", "4.6.27,Bert"} << QStringList{"Verpasst:", "  03.06.2026: Anna (70 Jahre)", "  04.06.2026: Bert (99 Jahre)"} << "2026-06-06";
        QTest::addRow("a recurring date with a year still to come was not missed") << "2026-06-01" << "2026-06-02" << "2026-06-05" << login << QStringList{"03.06.2027,Anna"} << QStringList{} << "2026-06-06";
        // The occurrence in the starting year counts as missed but carries no number of years, as
        // 2026 - 2026 is 0. The entry from 2025 falls on 1 January 2027 and so counts two.
        QTest::addRow("a recurring date with a year: from its first day on, across the year end") << "2026-12-28" << "2026-12-29" << "2027-01-03" << login << QStringList{"02.01.2027,Neu", "31.12.2026,Erstes Mal", "01.01.2025,Zwei"} << QStringList{"Verpasst:", "  31.12.2026: Erstes Mal", "  01.01.2027: Zwei (2 Jahre)", "  02.01.2027: Neu"} << "2027-01-04";
        QTest::addRow("a recurring date with a year on 29 February, in a common year") << "2027-02-25" << "2027-02-26" << "2027-03-02" << login << QStringList{"29.02.2024,Schalttag"} << QStringList{"Verpasst:", "  28.02.2027: Schalttag (3 Jahre)"} << "2027-03-03";
        // The recorded day is later than today, so the old state is dropped rather than merged:
        // the new covered day is 11 June, not the later 21 June.
        QTest::addRow("clock set back: nothing missed, the state starts anew") << "2026-06-20" << "2026-06-21" << "2026-06-10" << login << QStringList{"15.06.,Anna"} << QStringList{} << "2026-06-11";
        // A covered day counts for at most 14 days after the check's day. From 1 June that is 15
        // June, so the 10th is hidden and the 18th is listed, although the file claims cover to
        // the end of December.
        QTest::addRow("a covered day months after the check's day hides no more than the largest window") << "2026-06-01" << "2026-12-31" << "2026-06-20" << login << QStringList{"10.06.,Gedeckt", "18.06.,Anna"} << QStringList{"Verpasst:", "  18.06.2026: Anna"} << "2026-06-21";
        // Here the cut-back day, 15 June, is still later than today's own 6 June, so it is the one
        // written back in place of 31 December.
        QTest::addRow("a covered day months after the check's day is repaired") << "2026-06-01" << "2026-12-31" << "2026-06-05" << login << QStringList{"03.06.,Gedeckt"} << QStringList{} << "2026-06-15";
        // Exactly 14 days is accepted as it stands: the 15th is covered and the 16th is the first
        // day that can be missed.
        QTest::addRow("the largest window after the check's day stands") << "2026-06-01" << "2026-06-15" << "2026-06-17" << login << QStringList{"15.06.,Gedeckt", "16.06.,Anna"} << QStringList{"Verpasst:", "  16.06.2026: Anna"} << "2026-06-18";
        // Month 13 makes the day unreadable, and the valid CoveredUntil beside it is then not used
        // either. The result equals that of a first check.
        QTest::addRow("a state file without a valid day counts as none") << "2026-13-01" << "2026-06-02" << "2026-06-05" << login << QStringList{"03.06.,Anna"} << QStringList{} << "2026-06-06";
        // clang-format on
    }
    void rules() {
        QFETCH(QString, lastCheck);
        QFETCH(QString, coveredUntil);
        QFETCH(QString, today);
        QFETCH(CheckCaller, caller);
        QFETCH(QStringList, regular);
        QFETCH(QStringList, shown);
        QFETCH(QString, coveredAfter);
        DataHome home;
        QList<QByteArray> lines{"[Regular]"};
        // Keys are numbered from 1 in the order of the table, so a row's list order is also the
        // order in the file.
        for (int i = 0; i < regular.size(); ++i)
            lines << "Row" + QByteArray::number(i + 1) + "=" + regular[i].toUtf8();
        home.writeLines(lines);
        if (!lastCheck.isEmpty())
            writeState(home, stateText(lastCheck, coveredUntil));
        // Taken after the state is planted and before the check, so an empty coveredAfter demands
        // a file that is identical byte for byte.
        const QByteArray stateBefore = readState(home);
        setToday(today);

        RecordingWindows windows;
        RunDueCheck(windows, caller);

        QCOMPARE(ShownLines(windows), shown);
        QCOMPARE(readState(home), coveredAfter.isEmpty() ? stateBefore : stateText(today, coveredAfter));
    }

    void missedAreShownOnce() {
        DataHome home;
        home.writeLines({"[Regular]", "Row1=03.06.,Anna"});
        writeState(home, stateText("2026-06-01", "2026-06-02"));
        setToday("2026-06-05");
        // Both checks use Login, because a second daily run on the same day would be skipped and
        // would prove nothing. The second stays empty because the first one recorded 6 June as
        // covered, which closes the gap.
        RecordingWindows first, second;
        RunDueCheck(first, CheckCaller::Login);
        RunDueCheck(second, CheckCaller::Login);
        QCOMPARE(ShownLines(first), QStringList({"Verpasst:", "  03.06.2026: Anna"}));
        QCOMPARE(ShownLines(second), QStringList());
    }

    // One-time appointments are announced as passed, as always, and never listed as missed.
    void oneTimeAppointmentsAreNotMissed() {
        DataHome home;
        // The date lies in the gap between 2 June and today, where a recurring entry would appear
        // under "Verpasst:".
        home.writeLines({"[Once]", "Row1=03.06.2026,Zahnarzt"});
        writeState(home, stateText("2026-06-01", "2026-06-02"));
        setToday("2026-06-05");
        RecordingWindows windows;
        RunDueCheck(windows, CheckCaller::Login);
        QCOMPARE(ShownLines(windows), QStringList({"Termin am 03.06.2026 verstrichen: 03.06.2026,Zahnarzt"}));
    }

    // The editor's check shows the missed days and records its day as well, with the warning
    // days it saved.
    void checkAfterSaveRecordsItsDay() {
        DataHome home;
        home.writeLines({"[Regular]", "Row1=03.06.,Anna", "[Information]", "BeforeDate=4"});
        writeState(home, stateText("2026-06-01", "2026-06-02"));
        setToday("2026-06-05");
        RecordingWindows windows;
        RunDueCheck(windows, CheckCaller::AfterSave);
        QCOMPARE(ShownLines(windows), QStringList({"Verpasst:", "  03.06.2026: Anna"}));
        // The covered day is today plus BeforeDate: 5 June + 4 = 9 June.
        QCOMPARE(readState(home), stateText("2026-06-05", "2026-06-09"));
    }

    // A warning window typed into the data file beyond what the editor offers shows its
    // reminders, but is recorded as the largest window, as a state file is read.
    void widerWarningWindowRecordedAsTheLargest() {
        DataHome home;
        home.writeLines({"[Regular]", "Row1=20.07.,Anna", "[Information]", "BeforeDate=60"});
        setToday("2026-06-05");
        RecordingWindows windows;
        RunDueCheck(windows, CheckCaller::Login);
        QCOMPARE(ShownLines(windows), QStringList({"Termin 20.07.2026: Anna"}));
        // 20 July is 45 days ahead and thus inside the window of 60, but the recorded day stops at
        // 5 June + 14 = 19 June. No state is planted, so nothing can appear as missed.
        QCOMPARE(readState(home), stateText("2026-06-05", "2026-06-19"));
    }

    // A line it cannot read keeps no other line from being shown, missed days included: the
    // check has shown the day, records it, and then names the line.
    void checkWithAnUnreadableLineShowsAndRecordsTheDay() {
        DataHome home;
        // The unreadable row stands first, so a check that gave up at the first error would show
        // nothing of the second.
        home.writeLines({"[Regular]", "Row1=31.04.,Kaputt", "Row2=03.06.,Anna"});
        writeState(home, stateText("2026-06-01", "2026-06-02"));
        setToday("2026-06-05");
        RecordingWindows windows;
        QVERIFY_THROWS_EXCEPTION(std::exception, RunDueCheck(windows, CheckCaller::Login));
        QCOMPARE(ShownLines(windows), QStringList({"Verpasst:", "  03.06.2026: Anna"}));
        QCOMPARE(readState(home), stateText("2026-06-05", "2026-06-06"));
    }

    // Nothing to record the day in: the check runs all the same.
    void stateFolderBlockedStillChecks() {
        DataHome home;
        home.writeLines({"[Regular]", "Row1=05.06.,Anna"});
        QDir().mkpath(home.stateDir());
        // A plain file takes the name of a folder, so that folder cannot be created. The daily
        // caller is the stricter choice here: with no recorded day it must run, not skip.
        QFile blocker(home.stateDir() + QStringLiteral("/ZAV Software"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        setToday("2026-06-05");
        RecordingWindows windows;
        RunDueCheck(windows, CheckCaller::Daily);
        QCOMPARE(ShownLines(windows), QStringList({"Termin 05.06.2026: Anna"}));
    }

    void stateIsWrittenAtomically() {
        DataHome home;
        home.writeLines({"[Regular]", "Row1=05.06.,Anna"});
        setToday("2026-06-05");
        RecordingWindows windows;
        RunDueCheck(windows, CheckCaller::Login);
        // The exact listing, hidden files included, would reveal a temporary file left behind by
        // the write. Besides the state file only the two lock files may remain.
        QCOMPARE(QDir(QFileInfo(home.lastCheckFile()).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"LastCheck", "LastCheck.check.lock", "LastCheck.lock"}));
        QCOMPARE(readState(home), stateText("2026-06-05", "2026-06-06"));
    }
};

// No GUI application is needed, as the check reports to RecordingWindows instead of opening real
// windows.
QTEST_GUILESS_MAIN(TestMissedAppointments)
#include "tst_MissedAppointments.moc"
