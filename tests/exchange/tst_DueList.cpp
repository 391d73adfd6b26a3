// What the terminal list finds due, and its one pass that must never miss what the full read finds.
#include "DataHome.h"

#include "core/exchange/DataFileLists.h"
#include "core/exchange/DueList.h"
#include "core/store/DataFile.h"
#include "core/store/DateText.h"

#include <QTest>

using namespace std::chrono;

namespace {
// A Tuesday shortly before the end of the year, so that longer periods reach into 2027, which is
// no leap year.
const year_month_day Today = 2026y / December / 15d;
}

class TestDueList : public QObject {
    Q_OBJECT
private slots:
    void due_data() {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<int>("days"); // -1: the warning days
        QTest::addColumn<QStringList>("due");
        QTest::addColumn<bool>("atAGlance"); // what the one pass says: nothing due for sure
        QTest::addRow("nothing due") << QList<QByteArray>{"[Regular]", "Row1=24.12.,Heiligabend", "[Information]",
                                                          "BeforeDate=4"}
                                     << -1 << QStringList() << true;
        // The last day belongs to the period: 15 December plus 4 days is the 19th.
        QTest::addRow("due on the last day")
            << QList<QByteArray>{"[Regular]", "Row1=19.12.,Fest", "[Information]", "BeforeDate=4"} << -1
            << QStringList{"19.12.2026 Sa Fest"} << false;
        // Without a BeforeDate entry the period is one day, so the 16th is due and the 17th is
        // not.
        QTest::addRow("no warning days: one")
            << QList<QByteArray>{"[Once]", "Row1=16.12.2026,Morgen", "Row2=17.12.2026,Übermorgen"} << -1
            << QStringList{"16.12.2026 Mi Morgen"} << false;
        QTest::addRow("days given") << QList<QByteArray>{"[Regular]", "Row1=24.12.,Heiligabend"} << 9
                                    << QStringList{"24.12.2026 Do Heiligabend"} << false;
        QTest::addRow("next year's January") << QList<QByteArray>{"[Regular]", "Row1=02.01.,Neujahr danach"} << 30
                                             << QStringList{"02.01.2027 Sa Neujahr danach"} << false;
        // The number after the text is the count of years up to the coming date: 2026 - 1956 = 70.
        // Dates without a year get none.
        QTest::addRow("a year counts") << QList<QByteArray>{"[Regular]", "Row1=16.12.1956,Anna"} << 1
                                       << QStringList{"16.12.2026 Mi Anna 70"} << false;
        QTest::addRow("hand-written date")
            << QList<QByteArray>{"[Regular]", "Row1=16.12,Anna"} << 1 << QStringList{"16.12.2026 Mi Anna"} << false;
        QTest::addRow("passed one-time") << QList<QByteArray>{"[Once]", "Row1=14.12.2026,Gestern"} << 5 << QStringList()
                                         << true;
        // Sixty days reach only to 13 February 2027. The next row's eighty reach to 5 March and so
        // include 28 February, 75 days ahead, which stands in for the missing 29th.
        QTest::addRow("29 February not yet")
            << QList<QByteArray>{"[Regular]", "Row1=29.02.,Schalttag"} << 60 << QStringList() << true;
        QTest::addRow("29 February on the 28th in a common year")
            << QList<QByteArray>{"[Regular]", "Row1=29.02.,Schalttag"} << 80 << QStringList{"28.02.2027 So Schalttag"}
            << false;
        // The rows are out of order within their list, and the one-time row belongs between them,
        // so sorting each list by itself would not be enough.
        QTest::addRow("sorted by date, lists mixed")
            << QList<QByteArray>{"[Regular]", "Row1=18.12.,C", "Row2=15.12.,A", "[Once]", "Row1=16.12.2026,B"} << 5
            << QStringList{"15.12.2026 Di A", "16.12.2026 Mi B", "18.12.2026 Fr C"} << false;
    }

    void due() {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(int, days);
        QFETCH(QStringList, due);
        QFETCH(bool, atAGlance);
        DataHome home;
        home.writeLines(lines);
        DataFile file(DataFileName);
        std::vector<std::string> unreadable;
        // A negative value in the data row stands for the file's own setting, which must be read
        // before the full search can run.
        const int limit = days < 0 ? ReadWarningDays(file) : days;
        QStringList found;
        for (const DueItem& item : DueWithin(ReadDataFileLists(file), Today, limit, unreadable))
            found << QString::fromStdString(FormatDate(item.date) + " " + WeekdayAbbreviation(item.date) + " " +
                                            item.text + (item.years ? " " + std::to_string(*item.years) : ""));
        QCOMPARE(found, due);
        QCOMPARE(int(unreadable.size()), 0);
        // The one pass is not given the -1: an empty optional tells it to find the warning days
        // itself.
        const std::optional<int> given = days < 0 ? std::nullopt : std::optional<int>(days);
        // Runs on the same file as the full read above. In the data rows it is true exactly where
        // the due list is empty; a true beside a due date would mean a missed appointment.
        QCOMPARE(NothingDueAtAGlance(file.FileName(), Today, given), atAGlance);
    }
};

QTEST_GUILESS_MAIN(TestDueList)
#include "tst_DueList.moc"
