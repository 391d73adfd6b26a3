// Most logins have nothing to show, and the check then decides so in one pass over the file
// without building its lists. That pass must never hide what the full check would show.
#include "DataHome.h"
#include "ShownLines.h"
#include "Utf16Text.h"
#include "core/errors/Exceptions.h"
#include "core/platform/Clock.h"
#include "core/reminder/DueCheck.h"

#include <QTest>

using namespace std::chrono;

namespace {
// The message of the error a login check ends with, empty when it ends without one.
template <class Error> QString ErrorOfCheck(RecordingWindows& windows) {
    // Just the named error type is caught. An unrelated exception leaves this function and fails
    // the test, so a test that expects one kind of error cannot pass on another.
    try {
        RunDueCheck(windows, CheckCaller::Login);
    } catch (const Error& e) {
        // std::string carries UTF-8 here, which fromStdString decodes; the expected message
        // '1ü.06.2026' depends on that.
        return QString::fromStdString(e.what());
    }
    return {};
}
} // namespace

class TestCheckQuickPass : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each data row. The expected texts below are worked out for 10 June
    // 2026: year counts, next occurrences and passed days change with this date.
    void init() { Clock::setLocalNowForTesting(LocalDateTime{2026y / June / 10d, hh_mm_ss<seconds>(hours(9))}); }
    void cleanup() { Clock::setLocalNowForTesting(std::nullopt); }

    void showsWhatTheFullCheckShows_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("shown");
        // Without a BeforeDate the window is today and tomorrow, 10 and 11 June. The next 01.01.
        // is in 2027, so neither list has anything to say.
        QTest::addRow("nothing due, nothing passed") << QByteArray("[Regular]\r\nRow1=01.01.,Neujahr\r\n[Once]\r\nRow1=01.01.2030,Später\r\n") << QStringList{};
        // Key names match without regard to case, so ROW1 repeats Row1. Both rows still have to be
        // looked at: the first is far off, the repeated one is due today.
        QTest::addRow("a second line of the same key name counts") << QByteArray("[Regular]\r\nRow1=01.01.,Neujahr\r\nROW1=10.06.,kopiert\r\n") << QStringList{"Termin 10.06.2026: kopiert"};
        QTest::addRow("a second section of the same name counts") << QByteArray("[Regular]\r\nRow1=01.01.,a\r\n[regular]\r\nRow2=10.06.,zweiter Block\r\n") << QStringList{"Termin 10.06.2026: zweiter Block"};
        // The first [Information] has no BeforeDate, and the 5 in the second block is not taken.
        // The default of 1 ends the window on 11 June; with 5 the 12th would show.
        QTest::addRow("warning days only from the first section of a name") << QByteArray("[Information]\r\nAutoCheck=1\r\n[Regular]\r\nRow1=12.06.,Fest\r\n" "[information]\r\nBeforeDate=5\r\n") << QStringList{};
        // The 13th is three days ahead and due only with the setting, which follows the list. A
        // pass that judged each date by the default as it met it would miss this one.
        QTest::addRow("warning days after the lists, quoted") << QByteArray("[Regular]\r\nRow1=13.06.,Fest\r\n[Information]\r\nBeforeDate=\"3\"\r\n") << QStringList{"Termin 13.06.2026: Fest"};
        QTest::addRow("the first warning days count") << QByteArray("[Information]\r\nBeforeDate=0\r\nbeforedate=5\r\n[Regular]\r\nRow1=12.06.,Fest\r\n") << QStringList{};
        QTest::addRow("a key name outside ASCII") << QByteArray("[Once]\r\nSchl\xFCssel=10.06.2026,M\xFCller\r\n") << QStringList{"Termin 10.06.2026: Müller"};
        // A due reminder writes the date anew, without the closing dot, while a passed message
        // repeats the date text as it stands in the file.
        QTest::addRow("a full date with a closing dot") << QByteArray("[Regular]\r\nRow1=11.06.2026.,einmal\r\n[Once]\r\nRow1=09.06.2026.,vorbei\r\n") << QStringList{"Termin 11.06.2026: einmal", "Termin am 09.06.2026. verstrichen: 09.06.2026.,vorbei"};
        // A date with a year in the recurring list comes back every year from that year on.
        QTest::addRow("a full date in the recurring list") << QByteArray("[Regular]\r\nRow1=11.06.2026,einmal\r\nRow2=11.06.2025,vorbei\r\n") << QStringList{"Termin 11.06.2026: vorbei (1 Jahr)", "Termin 11.06.2026: einmal"};
        QTest::addRow("a full date in the recurring list, long passed") << QByteArray("[Regular]\r\nRow1=11.06.1956,Mama Geburtstag\r\n") << QStringList{"Termin 11.06.2026: Mama Geburtstag (70 Jahre)"};
        // The 9th was yesterday, so the next occurrence is 09.06.2027. A recurring entry is never
        // reported as passed, unlike one in [Once].
        QTest::addRow("a full date in the recurring list, this year's day passed") << QByteArray("[Regular]\r\nRow1=09.06.1956,Mama Geburtstag\r\n") << QStringList{};
        QTest::addRow("a full date in the recurring list, a year still to come") << QByteArray("[Regular]\r\nRow1=11.06.2027,Ab 2027\r\n") << QStringList{};
        QTest::addRow("a hand-edited date with a year in the recurring list") << QByteArray("[Regular]\r\nRow1=11.6.80,Abi\r\n") << QStringList{"Termin 11.06.2026: Abi (46 Jahre)"};
        // 27 cannot mean 2027 here, as that lies ahead of 2026, so it is 1927 and gives 2026 -
        // 1927 = 99 years. Row2 comes first because the lower row is shown first.
        QTest::addRow("a two-digit year in the recurring list lies in the past") << QByteArray("[Regular]\r\nRow1=11.6.56,Mama\r\nRow2=11.6.27,Uroma\r\n") << QStringList{"Termin 11.06.2026: Uroma (99 Jahre)", "Termin 11.06.2026: Mama (70 Jahre)"};
        // The same 56 that means 1956 in the recurring list is a year to come here. Read as 1956
        // it would be reported as passed and deleted.
        QTest::addRow("a two-digit year in the one-time list may lie ahead") << QByteArray("[Once]\r\nRow1=11.6.56,Zeitkapsel\r\n") << QStringList{};
        // From 10 June 2026 to 28 February 2027 it is 263 days, inside the 300. The day moves to
        // the 28th because 2027 has no 29 February, and the count is 2027 - 2024 = 3.
        QTest::addRow("a full 29 February in the recurring list, in a common year") << QByteArray("[Regular]\r\nRow1=29.02.2024,Schalttag\r\n[Information]\r\nBeforeDate=300\r\n") << QStringList{"Termin 28.02.2027: Schalttag (3 Jahre)"};
        QTest::addRow("a quoted value") << QByteArray("[Regular]\r\nRow1=\"11.06.,Sommerfest\"\r\n") << QStringList{"Termin 11.06.2026: Sommerfest"};
        QTest::addRow("CR-only lines") << QByteArray("[Regular]\rRow1=01.01.,a\rRow2=10.06.,heute\r") << QStringList{"Termin 10.06.2026: heute"};
        // The literal is split after \x9F because a following e is a hexadecimal digit and would
        // join the escape.
        QTest::addRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[Regular]\r\nRow1=10.06.,Gr\xC3\xBC\xC3\x9F" "e\r\n") << QStringList{"Termin 10.06.2026: Grüße"};
        // The blank before the comma stays part of the date text, hence two blanks before
        // "verstrichen"; the blank after the equals sign is dropped.
        QTest::addRow("a passed date with blanks") << QByteArray("[Once]\r\nRow1= 5.6.2026 ,Friseur\r\n") << QStringList{"Termin am 5.6.2026  verstrichen: 5.6.2026 ,Friseur"};
        QTest::addRow("a one-time date without year falls on its next occurrence, not passed") << QByteArray("[Once]\r\nRow1=01.01.,Neujahr\r\n") << QStringList{};
        QTest::addRow("a one-time date without year falls on its next occurrence, due") << QByteArray("[Once]\r\nRow1=11.06.,Fest\r\n") << QStringList{"Termin 11.06.2026: Fest"};
        QTest::addRow("a one-time 29 February without year in a common year") << QByteArray("[Once]\r\nRow1=29.02.,x\r\n") << QStringList{};
        QTest::addRow("UTF-16 LE, a birthday today") << utf16("[Regular]\r\nRow1=10.06.,Geburtstag Jürgen\r\n") << QStringList{"Termin 10.06.2026: Geburtstag Jürgen"};
        QTest::addRow("UTF-16 BE, due tomorrow") << utf16("[Information]\r\nBeforeDate=1\r\n[Once]\r\nRow1=11.06.2026,Zahnärztin\r\n", true) << QStringList{"Termin 11.06.2026: Zahnärztin"};
        QTest::addRow("UTF-16 LE, nothing due") << utf16("[Regular]\r\nRow1=01.01.,Neujahr\r\n") << QStringList{};
        // The two bytes of ü are valid UTF-8, the single \xF6 is not. One stray byte must not turn
        // the rest of the file into Windows-1252, or Müller would be garbled.
        QTest::addRow("UTF-8 with a stray Windows-1252 byte") << QByteArray("[Regular]\r\nRow1=10.06.,Frau M\xC3\xBCller und J\xF6rg\r\n") << QStringList{"Termin 10.06.2026: Frau Müller und Jörg"};
        QTest::addRow("an appointment written without a key") << QByteArray("[Regular]\r\n; Geburtstage\r\n10.06.,Oma\r\n") << QStringList{"Termin 10.06.2026: Oma"};
        QTest::addRow("a passed appointment written without a key") << QByteArray("[Once]\r\n09.06.2026,vorbei\r\n") << QStringList{"Termin am 09.06.2026 verstrichen: 09.06.2026,vorbei"};
        QTest::addRow("comments and switched-off appointments show nothing") << QByteArray("[Regular]\r\n;10.06.,aus\r\n;Row1=10.06.,aus\r\n\r\n#10.06.,aus\r\n") << QStringList{};
        // clang-format on
    }
    void showsWhatTheFullCheckShows() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, shown);
        DataHome home;
        home.writeDataFile(bytes);
        RecordingWindows windows;
        RunDueCheck(windows, CheckCaller::Login);
        QCOMPARE(ShownLines(windows), shown);
        // A passed one-time entry is removed from the file after its message, so the bytes are
        // compared just for rows that show nothing.
        if (shown.isEmpty())
            QCOMPARE(home.readDataFile(), bytes);
    }

    void unreadableDateStopsTheCheck_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // The current year is added before the date is read, so the message names 2026 although
        // the file has no year.
        QTest::addRow("outside ASCII") << QByteArray("[Regular]\r\nRow1=1\xFC.06.,Fest\r\n") << "'1ü.06.2026' is not a valid date";
        // The date is the first word: leading commas are skipped, so the text becomes the date.
        QTest::addRow("empty date part") << QByteArray("[Regular]\r\nRow1=,Geburtstag\r\n") << "'Geburtstag' is not a valid date";
        QTest::addRow("stored form, no such day") << QByteArray("[Once]\r\nRow1=31.04.2027,x\r\n") << "'31.04.2027' is not a valid date";
        QTest::addRow("day zero, recurring") << QByteArray("[Regular]\r\nRow1=00.06.,x\r\n") << "'00.06.2026' is not a valid date";
        // 29.02.2024 recurs on the 28th in common years, but 2023 itself had no 29 February, so
        // the written date is an error.
        QTest::addRow("a full date in the recurring list, no such day") << QByteArray("[Regular]\r\nRow1=29.02.2023,x\r\n") << "'29.02.2023' is not a valid date";
        // Messages are joined by a dot and a line break, and the last one has no dot. Both lists
        // share one error.
        QTest::addRow("every unreadable line, in file order") << QByteArray("[Regular]\r\nRow1=31.04.,a\r\nRow2=,b\r\n[Once]\r\nRow1=1.1.2026x,c\r\n") << "'31.04.2026' is not a valid date.\n'b' is not a valid date.\n'1.1.2026x' is not a valid date";
        // clang-format on
    }
    void unreadableDateStopsTheCheck() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        DataHome home;
        home.writeDataFile(bytes);
        RecordingWindows windows;
        QCOMPARE(ErrorOfCheck<EConvertError>(windows), message);
        QCOMPARE(home.readDataFile(), bytes);
    }

    void passedEntryLeavesAUtf16FileInUtf16_data() {
        QTest::addColumn<bool>("bigEndian");
        QTest::addRow("LE") << false;
        QTest::addRow("BE") << true;
    }
    void passedEntryLeavesAUtf16FileInUtf16() {
        QFETCH(bool, bigEndian);
        DataHome home;
        // On 10 June the first entry has passed and the second is 21 days ahead, outside the 2-day
        // window. One line goes, and the ü in the comment shows whether the rest survives the
        // rewriting.
        home.writeDataFile(utf16("; Müllers Termine\r\n[Once]\r\nRow1=01.06.2026,Friseur\r\nRow2=01.07.2026,Urlaub\r\n"
                                 "[Information]\r\nBeforeDate=2\r\n",
                                 bigEndian));
        RecordingWindows windows;
        RunDueCheck(windows, CheckCaller::Login);
        QCOMPARE(ShownLines(windows), QStringList{"Termin am 01.06.2026 verstrichen: 01.06.2026,Friseur"});
        QCOMPARE(home.readDataFile(), utf16("; Müllers Termine\r\n[Once]\r\nRow2=01.07.2026,Urlaub\r\n"
                                            "[Information]\r\nBeforeDate=2\r\n",
                                            bigEndian));
    }

    // Taking such a file for an empty one would hide every reminder; the check stops and says why.
    void unreadableEncodingStopsTheCheck_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // The length is given because the text contains zero bytes: 4 for the mark and 6
        // characters of 4 bytes make 28. The first two bytes equal the UTF-16 LE mark, so the
        // zeros after them must be looked at too.
        QTest::addRow("UTF-32") << QByteArray("\xFF\xFE\0\0[\0\0\0O\0\0\0n\0\0\0c\0\0\0e\0\0\0]\0\0\0", 28) << "UTF-32 text is not supported";
        QTest::addRow("UTF-16 cut after an odd byte") << utf16("[Once]\r\nRow1=01.06.2026,Friseur\r\n").chopped(1) << "UTF-16 text with an odd number of bytes";
        // The 33 characters take 66 bytes and the byte-order mark 2, so the lone surrogate 0xDC00,
        // low byte first, starts at byte 68.
        QTest::addRow("UTF-16 with an unpaired surrogate") << utf16("[Once]\r\nRow1=01.06.2026,Friseur\r\n") + QByteArray("\x00\xDC", 2) << "UTF-16 text with an unpaired surrogate at byte 68";
        // clang-format on
    }
    void unreadableEncodingStopsTheCheck() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        DataHome home;
        home.writeDataFile(bytes);
        RecordingWindows windows;
        QCOMPARE(ErrorOfCheck<EIniFileException>(windows), "Unable to read " + home.dataFile() + ": " + reason);
        // The entry of 01.06.2026 in two of the rows has passed. A check that went on would report
        // it and delete its line, so no window and unchanged bytes prove it stopped in time.
        QCOMPARE(ShownLines(windows), QStringList());
        QCOMPARE(home.readDataFile(), bytes);
    }
};

QTEST_GUILESS_MAIN(TestCheckQuickPass)
#include "tst_CheckQuickPass.moc"
