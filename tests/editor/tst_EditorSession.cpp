// The editor as the whole program: a user at the keyboard adds appointments, ticks the login
// check and saves; then the autostart entry, started the way a desktop session starts it, runs
// the check.
#include "DataHome.h"
#include "SystemctlStandIn.h"
#include "XDriver.h"
#include "core/platform/AutoStart.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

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

// Waits for `count` visible windows with this title; their ids, oldest first.
QStringList waitForWindows(const QString& title, int count) {
    QDeadlineTimer deadline(XDriver::PatienceMs);
    XDriver::waitForWindow(title);
    QStringList ids = XDriver::windowsTitled(title);
    while (ids.size() < count && !deadline.hasExpired()) {
        QThread::msleep(300); // seldom: a new X connection each time
        ids = XDriver::windowsTitled(title);
    }
    return ids;
}

// Into the recurring list from anywhere: the warning days (Alt+E), the login check box, the
// page tabs, the list.
void typeRecurringAppointment(const QString& window, const QString& date, const QString& text) {
    XDriver::pressKeys(window, {"alt+e", "Tab", "Tab", "Tab"});
    XDriver::typeText(window, date);
    XDriver::pressKeys(window, {"Tab"});
    XDriver::typeText(window, text);
}

// A tool's complaints and exit code, for QCOMPARE: "" and 0 when it accepts.
QString toolSays(const QString& tool, const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(tool, arguments);
    if (!process.waitForFinished(XDriver::PatienceMs))
        return tool + QStringLiteral(" did not finish");
    const QString said = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return process.exitCode() == 0 ? said : said + QStringLiteral("exit code %1").arg(process.exitCode());
}

// The program as an install lays it out, in `prefix`: the program and its libraries in
// lib/ruduroz/, and the command bin/ruduroz leading to it. Returns the program's path.
QString installProgram(const QString& prefix) {
    const QString folder = prefix + QStringLiteral("/lib/ruduroz/");
    const QString built = QFileInfo(QStringLiteral(RUDUROZ_BIN)).path() + '/';
    QDir().mkpath(folder);
    QDir().mkpath(prefix + QStringLiteral("/bin"));
    for (const char* file : {"Ruduroz", "libRudurozCore.so", "libRudurozGui.so", "libRudurozCalendar.so"})
        QFile::copy(built + file, folder + file);
    QFile::link(QStringLiteral("../lib/ruduroz/Ruduroz"), prefix + QStringLiteral("/bin/ruduroz"));
    return folder + QStringLiteral("Ruduroz");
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
        SystemctlStandIn systemctl;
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

        // The box also set up the daily run, which on a day checked already shows nothing.
        QCOMPARE(systemctl.takeCalls(),
                 QStringList({"--user daemon-reload", "--user enable --now ruduroz-check.timer"}));
        const QByteArray service = readFile(home.configDir() + QStringLiteral("/systemd/user/ruduroz-check.service"));
        QVERIFY2(service.contains("ExecStart=\"" + QByteArray(RUDUROZ_BIN) + "\" /t /daily\n"), service.constData());
        QProcess daily;
        daily.start(QStringLiteral(RUDUROZ_BIN), {QStringLiteral("/t"), QStringLiteral("/daily")});
        QVERIFY2(finished(daily), "the daily run showed something on a day checked already");
    }

    // Regression: the login entry and the daily check named the copy of the program that made
    // them; once that copy had moved or gone they started nothing, at every login, while the box
    // stayed ticked. Saved with the box kept on, both are made anew for the program that saves:
    // through the command on PATH when it is the installed one, else by its own path.
    void staleLoginCheckRenewedForThisProgram_data() {
        QTest::addColumn<bool>("installed");
        QTest::addRow("build folder") << false;
        QTest::addRow("installed") << true;
    }
    void staleLoginCheckRenewedForThisProgram() {
        QFETCH(bool, installed);
        for (const char* tool : {"desktop-file-validate", "systemd-analyze"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is missing").arg(QString::fromLatin1(tool))));
        DataHome home;
        SystemctlStandIn systemctl;
        QString program = QStringLiteral(RUDUROZ_BIN);
        QString command = program;
        if (installed) {
            program = installProgram(home.root() + QStringLiteral("/usr"));
            command = home.root() + QStringLiteral("/usr/bin/ruduroz");
            QVERIFY(QFileInfo(command).isExecutable());
        }
        const QString autostart = home.configDir() + QStringLiteral("/autostart");
        const QString units = home.configDir() + QStringLiteral("/systemd/user");
        const QString entry = autostart + QStringLiteral("/Ruduroz überprüfen.desktop");
        const QString service = units + QStringLiteral("/ruduroz-check.service");

        // Made by a copy in a build folder that was cleaned since.
        const QString removed = home.root() + QStringLiteral("/alter Build/bin/Ruduroz");
        QVERIFY(QDir().mkpath(QFileInfo(removed).path()));
        QVERIFY(QFile::copy(QStringLiteral(RUDUROZ_BIN), removed));
        CreateAutoStartEntry(autostart.toStdString(), removed.toStdString());
        CreateDailyCheck(units.toStdString(), removed.toStdString());
        QVERIFY(QDir(home.root() + QStringLiteral("/alter Build")).removeRecursively());
        QVERIFY(readFile(entry).contains(removed.toUtf8()));
        systemctl.takeCalls();
        home.writeLines({"[Information]", "BeforeDate=0", "AutoCheck=1"});

        QProcess editor;
        editor.start(program, {});
        const QString id = XDriver::waitForWindow(EditorTitle);
        QVERIFY2(!id.isEmpty(), "the editor did not open");
        XDriver::pressKeys(id, {"alt+b"});
        QVERIFY2(finished(editor), "the editor did not end with exit code 0");

        const QByteArray entryText = readFile(entry);
        QVERIFY2(entryText.contains("\nTryExec=" + command.toUtf8() + "\n"), entryText.constData());
        QVERIFY2(entryText.contains("\nExec=\"" + command.toUtf8() + "\" /t\n"), entryText.constData());
        QVERIFY2(entryText.contains("\nPath=" + QFileInfo(program).path().toUtf8() + "/\n"), entryText.constData());
        const QByteArray serviceText = readFile(service);
        QVERIFY2(serviceText.contains("\nConditionFileIsExecutable=" + command.toUtf8() + "\n"),
                 serviceText.constData());
        QVERIFY2(serviceText.contains("\nExecStart=\"" + command.toUtf8() + "\" /t /daily\n"), serviceText.constData());
        QCOMPARE(systemctl.takeCalls(),
                 QStringList({"--user daemon-reload", "--user enable --now ruduroz-check.timer"}));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString runtime = home.root() + QStringLiteral("/run");
        QVERIFY(QDir().mkpath(runtime));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        QCOMPARE(toolSays(QStringLiteral("desktop-file-validate"), {entry}, env), QString());
        QCOMPARE(toolSays(QStringLiteral("systemd-analyze"),
                          {QStringLiteral("--user"), QStringLiteral("verify"),
                           units + QStringLiteral("/ruduroz-check.timer"), service},
                          env),
                 QString());
    }

    // The menu entry clicked twice: the second window's save must not silently replace what
    // the first one saved. Declined, nothing is written and the window stays; agreed, it saves.
    void secondEditorAsksBeforeReplacingTheFirstsSave() {
        DataHome home;
        QProcess first, second;
        first.start(QStringLiteral(RUDUROZ_BIN), {});
        XDriver::waitForWindow(EditorTitle);
        second.start(QStringLiteral(RUDUROZ_BIN), {});
        const QStringList ids = waitForWindows(EditorTitle, 2);
        QCOMPARE(ids.size(), 2);

        typeRecurringAppointment(ids[0], QStringLiteral("1.1"), QStringLiteral("Neujahr"));
        XDriver::pressKeys(ids[0], {"alt+b"});
        QVERIFY2(finished(first), "the first editor did not save and end");
        const QByteArray firstSave = home.readDataFile();
        QVERIFY(firstSave.contains("Row1=01.01.,Neujahr"));

        typeRecurringAppointment(ids[1], QStringLiteral("2.2"), QStringLiteral("Lichtmess"));
        XDriver::pressKeys(ids[1], {"alt+b"});
        QString question = XDriver::waitForWindow(QStringLiteral("Confirm"));
        QVERIFY2(!question.isEmpty(), "no question before replacing the other save");
        XDriver::pressKeys(question, {"Escape"});
        QTRY_VERIFY_WITH_TIMEOUT(XDriver::windowsTitled(QStringLiteral("Confirm")).isEmpty(), XDriver::PatienceMs);
        QCOMPARE(home.readDataFile(), firstSave);
        QVERIFY(XDriver::windowsTitled(EditorTitle).contains(ids[1]));

        XDriver::pressKeys(ids[1], {"alt+b"});
        QVERIFY2(confirm(QStringLiteral("Confirm")), "no question at the second try");
        QVERIFY2(finished(second), "the second editor did not save and end");
        QVERIFY(home.readDataFile().contains("Row1=02.02.,Lichtmess"));
        QVERIFY(!home.readDataFile().contains("Neujahr"));
    }

    // The user enlarges the real window; the next opening has the size, and the window manager
    // is told the design's size as the least, with no largest.
    void enlargedWindowOpensAsLargeNextTime() {
        DataHome home;
        const auto geometryOf = [](const QString& id) {
            return XDriver::xdotool({QStringLiteral("getwindowgeometry"), id}).section(QLatin1Char('\n'), -1).trimmed();
        };
        {
            QProcess editor;
            editor.start(QStringLiteral(RUDUROZ_BIN), {});
            auto stop = qScopeGuard([&] {
                editor.kill();
                editor.waitForFinished();
            });
            const QString id = XDriver::waitForWindow(EditorTitle);
            QVERIFY2(!id.isEmpty(), "the editor did not open");
            QProcess hints;
            hints.start(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_NORMAL_HINTS")});
            QVERIFY(hints.waitForFinished());
            const QString sizeHints = QString::fromUtf8(hints.readAllStandardOutput());
            // The design's size, wider where the texts need it.
            const QRegularExpressionMatch least =
                QRegularExpression(QStringLiteral("minimum size: (\\d+) by 366")).match(sizeHints);
            QVERIFY2(least.hasMatch() && least.captured(1).toInt() >= 390, qPrintable(sizeHints));
            QVERIFY2(!sizeHints.contains(QStringLiteral("maximum size")), qPrintable(sizeHints));
            XDriver::xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), id, QStringLiteral("700"),
                              QStringLiteral("500")});
            QCOMPARE(geometryOf(id), QStringLiteral("Geometry: 700x500"));
            XDriver::pressKeys(id, {"alt+b"});
            QVERIFY2(finished(editor), "the editor did not end with exit code 0");
        }
        QCOMPARE(readFile(home.stateDir() + QStringLiteral("/ZAV Software/ZAV Ruduroz/EditorSize")),
                 QByteArray("[EditorSize]\nWidth=700\nHeight=500\n"));
        QVERIFY(!home.readDataFile().contains("700"));
        QProcess editor;
        editor.start(QStringLiteral(RUDUROZ_BIN), {});
        auto stop = qScopeGuard([&] {
            editor.kill();
            editor.waitForFinished();
        });
        const QString id = XDriver::waitForWindow(EditorTitle);
        QVERIFY2(!id.isEmpty(), "the editor did not open again");
        QCOMPARE(geometryOf(id), QStringLiteral("Geometry: 700x500"));
    }

    // A data file that cannot be read is reported when the editor opens, and no save writes
    // over it.
    void unreadableDataFileReportedAndNeverSavedOver() {
        DataHome home;
        QVERIFY(QDir().mkpath(home.dataFile() + QStringLiteral("/inside")));
        QProcess editor;
        editor.start(QStringLiteral(RUDUROZ_BIN), {});
        auto stop = qScopeGuard([&] {
            editor.kill();
            editor.waitForFinished();
        });
        const QString errorTitle = QStringLiteral("ZAV Ruduroz - Anwendungsfehler");
        QVERIFY2(confirm(errorTitle), "no report at opening");
        // The loading stopped before the title got the version.
        const QString id = XDriver::waitForWindow(QStringLiteral("ZAV Ruduroz"));
        QVERIFY2(!id.isEmpty(), "the editor did not open");
        typeRecurringAppointment(id, QStringLiteral("1.1"), QStringLiteral("Neujahr"));
        XDriver::pressKeys(id, {"alt+b"});
        QVERIFY2(confirm(errorTitle), "no report at saving");
        QVERIFY(XDriver::windowsTitled(QStringLiteral("ZAV Ruduroz")).contains(id));
        QVERIFY(QFileInfo(home.dataFile() + QStringLiteral("/inside")).isDir());
        QFile log(home.dataFolder() + QStringLiteral("/Ruduroz_Err.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("Unable to read " + home.dataFile().toUtf8() + ": "));
    }
};

QTEST_GUILESS_MAIN(TestEditorSession)
#include "tst_EditorSession.moc"
