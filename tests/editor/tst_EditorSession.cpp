// The editor as the whole program: a user at the keyboard adds appointments, ticks the login
// check and saves; then the autostart entry, started the way a desktop session starts it, runs
// the check.
#include "DataHome.h"
#include "XDriver.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QTest>

namespace {
const QString EditorTitle = QStringLiteral("ZAV Ruduroz 1.4");
const QString ReminderTitle = QStringLiteral("Wichtiger Termin:");

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool confirm(const QString& title) {
    return XDriver::confirmWindow(title);
}

bool finished(QProcess& process) {
    if (process.waitForFinished(XDriver::PatienceMs))
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    process.kill();
    process.waitForFinished();
    return false;
}
} // namespace

class TestEditorSession : public QObject {
    Q_OBJECT
private slots:
    void addTickSave_thenTheAutostartEntryRunsTheCheck() {
        DataHome home;
        const QDate today = QDate::currentDate();
        const QDate soon = today.addDays(2);

        QProcess editor;
        editor.start(QStringLiteral(RUDUROZ_BIN), {});
        const QString id = XDriver::waitForWindow(EditorTitle);
        QVERIFY2(!id.isEmpty(), "the editor did not open");

        // Warning days field (Alt+E), on to the login check box, tick it, on to the page tabs and
        // into the recurring list; a date typed loosely, then its text.
        XDriver::pressKeys(id, {"alt+e", "Tab", "space", "Tab", "Tab"});
        XDriver::typeText(id, today.toString(QStringLiteral("d.M")));
        XDriver::pressKeys(id, {"Tab"});
        XDriver::typeText(id, QStringLiteral("Geburtstag Anna"));
        // Back to the tabs, the one-time page, into its list.
        XDriver::pressKeys(id, {"alt+e", "Tab", "Tab", "Right", "Tab"});
        XDriver::typeText(id, QStringLiteral(" ") + soon.toString(QStringLiteral("d.M.")) + QStringLiteral(" "));
        XDriver::pressKeys(id, {"Tab"});
        XDriver::typeText(id, QStringLiteral("Zahnarzt"));
        XDriver::pressKeys(id, {"alt+b"});

        QVERIFY2(confirm(ReminderTitle), "reminder of the recurring appointment missing");
        QVERIFY2(confirm(ReminderTitle), "reminder of the one-time appointment missing");
        QVERIFY2(finished(editor), "the editor did not end with exit code 0");

        const QByteArray expected =
            "[Regular]\r\nRow1=" + today.toString(QStringLiteral("dd.MM.")).toLatin1() +
            ",Geburtstag Anna\r\n[Once]\r\nRow1=" + soon.toString(QStringLiteral("dd.MM.yyyy")).toLatin1() +
            ",Zahnarzt\r\n[Information]\r\nBeforeDate=4\r\nAutoCheck=1\r\n";
        QCOMPARE(home.readDataFile(), expected);

        const QString autostart = home.configDir() + QStringLiteral("/autostart");
        const QString entry = autostart + QStringLiteral("/Ruduroz überprüfen.desktop");
        QVERIFY(readFile(entry).contains("Exec=\"" + QByteArray(RUDUROZ_BIN) + "\" /t\n"));
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY(validate.waitForFinished());
        QCOMPARE(validate.readAllStandardOutput() + validate.readAllStandardError(), QByteArray());
        QCOMPARE(validate.exitCode(), 0);

        // As a desktop session starts autostart entries; only the check shows reminders and no editor.
        // The check outlives dex: its output must not go into a pipe that closes when dex ends.
        QProcess session;
        session.setStandardOutputFile(QProcess::nullDevice());
        session.setStandardErrorFile(QProcess::nullDevice());
        session.start(QStringLiteral("dex"), {QStringLiteral("-a"), QStringLiteral("-s"), autostart});
        QVERIFY(session.waitForFinished());
        QCOMPARE(session.exitCode(), 0);
        QVERIFY2(confirm(ReminderTitle), "the entry did not start the check");
        QVERIFY2(confirm(ReminderTitle), "second reminder of the check missing");
        QVERIFY(XDriver::windowsTitled(EditorTitle).isEmpty());
        QCOMPARE(home.readDataFile(), expected);
    }
};

QTEST_GUILESS_MAIN(TestEditorSession)
#include "tst_EditorSession.moc"
