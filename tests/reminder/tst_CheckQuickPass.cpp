// Most logins have nothing to show, and the check then decides so in one pass over the file
// without building its lists. That pass must never hide what the full check would show.
#include "DataHome.h"
#include "RecordingWindows.h"
#include "reminder/TermInfo.h"
#include "tools/Clock.h"
#include "tools/ZavExceptions.h"

#include <QTest>

using namespace std::chrono;

class TestCheckQuickPass : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::setLocalNowForTesting(LocalDateTime{2026y / June / 10d, hh_mm_ss<seconds>(hours(9))}); }
    void cleanup() { Clock::setLocalNowForTesting(std::nullopt); }

    void showsWhatTheFullCheckShows_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("shown");
        QTest::addRow("nothing due, nothing passed")
            << QByteArray("[Regular]\r\nRow1=01.01.,Neujahr\r\n[Once]\r\nRow1=01.01.2030,Später\r\n") << QStringList{};
        QTest::addRow("a second line of the same key name counts")
            << QByteArray("[Regular]\r\nRow1=01.01.,Neujahr\r\nROW1=10.06.,kopiert\r\n")
            << QStringList{"Termin 10.06.2026: kopiert"};
        QTest::addRow("a second section of the same name counts")
            << QByteArray("[Regular]\r\nRow1=01.01.,a\r\n[regular]\r\nRow2=10.06.,zweiter Block\r\n")
            << QStringList{"Termin 10.06.2026: zweiter Block"};
        QTest::addRow("warning days only from the first section of a name")
            << QByteArray("[Information]\r\nAutoCheck=1\r\n[Regular]\r\nRow1=12.06.,Fest\r\n"
                          "[information]\r\nBeforeDate=5\r\n")
            << QStringList{};
        QTest::addRow("warning days after the lists, quoted")
            << QByteArray("[Regular]\r\nRow1=13.06.,Fest\r\n[Information]\r\nBeforeDate=\"3\"\r\n")
            << QStringList{"Termin 13.06.2026: Fest"};
        QTest::addRow("the first warning days count")
            << QByteArray("[Information]\r\nBeforeDate=0\r\nbeforedate=5\r\n[Regular]\r\nRow1=12.06.,Fest\r\n")
            << QStringList{};
        QTest::addRow("a key name outside ASCII") << QByteArray("[Once]\r\nSchl\xFCssel=10.06.2026,M\xFCller\r\n")
                                                  << QStringList{"Termin 10.06.2026: Müller"};
        QTest::addRow("a full date with a closing dot")
            << QByteArray("[Regular]\r\nRow1=11.06.2026.,einmal\r\n[Once]\r\nRow1=09.06.2026.,vorbei\r\n")
            << QStringList{"Termin 11.06.2026.: einmal", "Termin am 09.06.2026. verstrichen: 09.06.2026.,vorbei"};
        QTest::addRow("a full date in the recurring list")
            << QByteArray("[Regular]\r\nRow1=11.06.2026,einmal\r\nRow2=11.06.2025,vorbei\r\n")
            << QStringList{"Termin 11.06.2026: einmal"};
        QTest::addRow("a quoted value") << QByteArray("[Regular]\r\nRow1=\"11.06.,Sommerfest\"\r\n")
                                        << QStringList{"Termin 11.06.2026: Sommerfest"};
        QTest::addRow("CR-only lines") << QByteArray("[Regular]\rRow1=01.01.,a\rRow2=10.06.,heute\r")
                                       << QStringList{"Termin 10.06.2026: heute"};
        QTest::addRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[Regular]\r\nRow1=10.06.,Gr\xC3\xBC\xC3\x9F"
                                                       "e\r\n")
                                         << QStringList{"Termin 10.06.2026: Grüße"};
        QTest::addRow("a passed date with blanks") << QByteArray("[Once]\r\nRow1= 5.6.2026 ,Friseur\r\n")
                                                   << QStringList{"Termin am 5.6.2026  verstrichen: 5.6.2026 ,Friseur"};
        QTest::addRow("a one-time date without year falls on its next occurrence, not passed")
            << QByteArray("[Once]\r\nRow1=01.01.,Neujahr\r\n") << QStringList{};
        QTest::addRow("a one-time date without year falls on its next occurrence, due")
            << QByteArray("[Once]\r\nRow1=11.06.,Fest\r\n") << QStringList{"Termin 11.06.2026: Fest"};
        QTest::addRow("a one-time 29 February without year in a common year")
            << QByteArray("[Once]\r\nRow1=29.02.,x\r\n") << QStringList{};
        QTest::addRow("an appointment written without a key")
            << QByteArray("[Regular]\r\n; Geburtstage\r\n10.06.,Oma\r\n") << QStringList{"Termin 10.06.2026: Oma"};
        QTest::addRow("a passed appointment written without a key")
            << QByteArray("[Once]\r\n09.06.2026,vorbei\r\n")
            << QStringList{"Termin am 09.06.2026 verstrichen: 09.06.2026,vorbei"};
        QTest::addRow("comments and switched-off appointments show nothing")
            << QByteArray("[Regular]\r\n;10.06.,aus\r\n;Row1=10.06.,aus\r\n\r\n#10.06.,aus\r\n") << QStringList{};
    }
    void showsWhatTheFullCheckShows() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, shown);
        DataHome home;
        home.writeDataFile(bytes);
        RecordingWindows windows;
        CheckDates(windows, CheckCaller::Login);
        QCOMPARE(windows.shown, shown);
        if (shown.isEmpty())
            QCOMPARE(home.readDataFile(), bytes);
    }

    void unreadableDateStopsTheCheck_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addRow("outside ASCII") << QByteArray("[Regular]\r\nRow1=1\xFC.06.,Fest\r\n")
                                       << "'1ü.06.2026' is not a valid date";
        // The date is the first word: leading commas are skipped, so the text becomes the date.
        QTest::addRow("empty date part") << QByteArray("[Regular]\r\nRow1=,Geburtstag\r\n")
                                         << "'Geburtstag' is not a valid date";
        QTest::addRow("stored form, no such day")
            << QByteArray("[Once]\r\nRow1=31.04.2027,x\r\n") << "'31.04.2027' is not a valid date";
        QTest::addRow("day zero, recurring")
            << QByteArray("[Regular]\r\nRow1=00.06.,x\r\n") << "'00.06.2026' is not a valid date";
    }
    void unreadableDateStopsTheCheck() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        DataHome home;
        home.writeDataFile(bytes);
        RecordingWindows windows;
        QString caught;
        try {
            CheckDates(windows, CheckCaller::Login);
        } catch (const EConvertError& e) {
            caught = QString::fromStdString(e.what());
        }
        QCOMPARE(caught, message);
        QCOMPARE(home.readDataFile(), bytes);
    }
};

QTEST_GUILESS_MAIN(TestCheckQuickPass)
#include "tst_CheckQuickPass.moc"
