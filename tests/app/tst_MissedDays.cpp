// The checks over several days as the whole program, the date set by libfaketime: the login
// check, the daily run and the window of missed appointments in a real X server.
#include "DataHome.h"
#include "XDriver.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {
const QString ReminderTitle = QStringLiteral("Wichtiger Termin:");
const QString MissedTitle = QStringLiteral("Verpasste Termine:");

// The program as started on that day at ten in the morning, local time.
struct Run {
    QProcess process;

    // `display`: the test's X server; empty for none.
    Run(const QString& isoDate, const QStringList& args, const QString& display = qEnvironmentVariable("DISPLAY")) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZAV_LIBFAKETIME));
        env.insert(QStringLiteral("FAKETIME"), QStringLiteral("@%1 10:00:00").arg(isoDate));
        env.insert(QStringLiteral("DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
        // The sanitizer runtime wants to come first; libfaketime only wraps the clock.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (display.isEmpty())
            env.remove(QStringLiteral("DISPLAY"));
        else
            env.insert(QStringLiteral("DISPLAY"), display);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(RUDUROZ_BIN), args);
    }

    // Exit code 0 without a window left open; a window nobody answers keeps the program waiting.
    bool endsCleanly() {
        if (!process.waitForFinished(XDriver::PatienceMs)) {
            process.kill();
            process.waitForFinished();
            return false;
        }
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
};

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestMissedDays : public QObject {
    Q_OBJECT
private slots:
    void birthdayBetweenTwoChecksIsShownOnce() {
        DataHome home;
        home.writeLines(
            {"[Regular]", "Row1=03.06.,Geburtstag Anna", "Row2=05.06.,Hochzeitstag", "[Information]", "BeforeDate=1"});
        const QStringList login{QStringLiteral("/t")};
        const QStringList daily{QStringLiteral("/t"), QStringLiteral("/daily")};

        // Day 1: nothing due within one day; no window at all.
        Run day1(QStringLiteral("2026-06-01"), login);
        QVERIFY2(day1.endsCleanly(), "the check on day 1 did not end by itself");
        QVERIFY2(readFile(home.lastCheckFile()).contains("Day=2026-06-01\n"), readFile(home.lastCheckFile()));

        // Days 2 to 4 the computer sleeps. Day 5: the day's reminder, then the missed birthday.
        Run day5(QStringLiteral("2026-06-05"), login);
        QVERIFY2(XDriver::confirmWindow(ReminderTitle), "the reminder of day 5 is missing");
        const QString missed = XDriver::waitForWindow(MissedTitle);
        QVERIFY2(!missed.isEmpty(), "the missed birthday of day 3 is missing");
        QProcess props; // above other windows, as the reminders are
        props.start(QStringLiteral("xprop"), {QStringLiteral("-id"), missed, QStringLiteral("_NET_WM_STATE")});
        QVERIFY(props.waitForFinished());
        const QByteArray state = props.readAllStandardOutput();
        XDriver::pressKeys(missed, {QStringLiteral("Return")});
        QVERIFY2(day5.endsCleanly(), "the check on day 5 did not end after its two windows");
        QVERIFY2(state.contains("_NET_WM_STATE_ABOVE"), state.constData());

        // The daily run of the same day shows nothing, not even the day's reminder.
        Run daily5(QStringLiteral("2026-06-05"), daily);
        QVERIFY2(daily5.endsCleanly(), "the daily run on a day checked already showed something");

        // A login check runs at every login, but shows the missed birthday only once.
        Run again5(QStringLiteral("2026-06-05"), login);
        QVERIFY2(XDriver::confirmWindow(ReminderTitle), "the login check did not run again");
        QVERIFY2(again5.endsCleanly(), "the missed birthday was shown a second time");

        // A daily run without a display ends quietly and does not count as the day's check.
        Run daily6(QStringLiteral("2026-06-06"), daily, QString());
        QVERIFY(daily6.endsCleanly());
        QCOMPARE(daily6.process.readAllStandardError(), QByteArray());
        QVERIFY2(readFile(home.lastCheckFile()).contains("Day=2026-06-05\n"), readFile(home.lastCheckFile()));
    }

    // The session's display has gone, but the user manager still names it: the daily run with
    // something to show ends quietly as well, and the day stays unchecked.
    void dailyRunWhoseDisplayHasGone() {
        DataHome home;
        home.writeLines({"[Regular]", "Row1=05.06.,Hochzeitstag"});
        Run daily(QStringLiteral("2026-06-05"), {QStringLiteral("/t"), QStringLiteral("/daily")},
                  QStringLiteral(":4242"));
        QVERIFY(daily.endsCleanly());
        QCOMPARE(daily.process.readAllStandardError(), QByteArray());
        QVERIFY(!QFileInfo::exists(home.lastCheckFile()));

        // The login check reports it, as before.
        Run login(QStringLiteral("2026-06-05"), {QStringLiteral("/t")}, QStringLiteral(":4242"));
        QVERIFY(!login.endsCleanly());
        QCOMPARE(login.process.exitCode(), 1);
        QVERIFY(!login.process.readAllStandardError().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMissedDays)
#include "tst_MissedDays.moc"
