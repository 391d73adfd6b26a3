// The login check as the whole program on each window system it meets: on X11 (plain Xvfb) and,
// when the tests run under with-weston.sh, natively on a Wayland compositor and through the
// choice between the two that the program makes itself. Windows on Wayland are seen in the
// program's own protocol log (WAYLAND_DEBUG): a client's windows are nobody else's business
// there, and no tool lists them.
#include "DataHome.h"
#include "XDriver.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {
QByteArray date(int offsetDays, const char* format = "dd.MM.yyyy") {
    return QDate::currentDate().addDays(offsetDays).toString(QLatin1String(format)).toLatin1();
}

bool UnderWayland() {
    return qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

const QString ReminderTitle = QStringLiteral("Wichtiger Termin:");

// The program as a Wayland client, its protocol log read as it comes.
class WaylandRun {
public:
    // `environment` changes the test's own: a value sets a variable, a null value removes it.
    explicit WaylandRun(const QList<QPair<QString, QString>>& environment) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        for (const auto& [name, value] : environment) {
            if (value.isNull())
                env.remove(name);
            else
                env.insert(name, value);
        }
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(RUDUROZ_BIN), {QStringLiteral("/t")});
    }

    // Waits for the next window of that title to have the keyboard, then presses Enter through
    // the compositor's seat and waits until the window is gone.
    bool confirm(const QString& title) {
        const QRegularExpression titled(
            QStringLiteral(R"(-> xdg_toplevel@(\d+)\.set_title\("%1"\))").arg(QRegularExpression::escape(title)));
        const QRegularExpressionMatch shown = waitFor(titled);
        if (!shown.hasMatch())
            return false;
        if (!waitFor(QRegularExpression(QStringLiteral(R"(wl_keyboard@\d+\.enter\()"))).hasMatch())
            return false;
        XDriver::xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        return waitFor(QRegularExpression(QStringLiteral(R"(-> xdg_toplevel@%1\.destroy\(\))").arg(shown.captured(1))))
            .hasMatch();
    }

    int finish() {
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(XDriver::PatienceMs)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        read();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

    QString log() {
        read();
        return log_;
    }

    QProcess process;

private:
    void read() { log_ += QString::fromUtf8(process.readAllStandardError()); }

    // Looks from the end of the last match on, so that each window is answered once.
    QRegularExpressionMatch waitFor(const QRegularExpression& pattern) {
        QDeadlineTimer deadline(XDriver::PatienceMs);
        for (;;) {
            read();
            QRegularExpressionMatch match = pattern.match(log_, seen_);
            if (match.hasMatch()) {
                seen_ = match.capturedEnd();
                return match;
            }
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return match;
            process.waitForReadyRead(200);
        }
    }

    QString log_;
    qsizetype seen_ = 0;
};

// A home whose ALSA configuration writes whatever is played to a file: the sound the program
// plays through the desktop's sound theme becomes visible.
class SoundRecordingHome {
public:
    SoundRecordingHome() {
        QFile config(dir_.filePath(QStringLiteral(".asoundrc")));
        if (config.open(QIODevice::WriteOnly))
            config.write(QStringLiteral("pcm.!default {\n    type file\n    slave.pcm \"null\"\n    file \"%1\"\n"
                                        "    format \"raw\"\n}\n")
                             .arg(played())
                             .toUtf8());
    }
    QString path() const { return dir_.path(); }
    QString played() const { return dir_.filePath(QStringLiteral("played.raw")); }

private:
    QTemporaryDir dir_;
};

QList<QByteArray> TwoDueAppointments() {
    return {"[Regular]",     "Row1=" + date(0, "dd.MM.") + ",Geburtstag Anna",
            "[Once]",        "Row1=" + date(1) + ",Friseur",
            "[Information]", "BeforeDate=1"};
}
} // namespace

class TestWindowSystems : public QObject {
    Q_OBJECT
private slots:
    // With no choice made by the user, the program takes X11 where it answers and falls back to
    // Wayland where there is no X server.
    void twoRemindersAnsweredEndWithZero() {
        DataHome home;
        home.writeLines(TwoDueAppointments());
        const QByteArray before = home.readDataFile();
        SoundRecordingHome sound;
        if (UnderWayland()) {
            WaylandRun run({{QStringLiteral("QT_QPA_PLATFORM"), QString()},
                            {QStringLiteral("DISPLAY"), QString()},
                            {QStringLiteral("HOME"), sound.path()}});
            QVERIFY2(run.confirm(ReminderTitle), qPrintable(run.log().right(2000)));
            QVERIFY2(run.confirm(ReminderTitle), qPrintable(run.log().right(2000)));
            const int exitCode = run.finish();
            if (exitCode != 0)
                qWarning().noquote() << run.log().right(4000);
            QCOMPARE(exitCode, 0);
            // Wayland has no bell: the sound theme's event sound was played.
            QVERIFY(QFileInfo(sound.played()).size() > 0);
        } else {
            QProcess process;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
            env.insert(QStringLiteral("HOME"), sound.path());
            process.setProcessEnvironment(env);
            process.start(QStringLiteral(RUDUROZ_BIN), {QStringLiteral("/t")});
            QVERIFY2(XDriver::confirmWindow(ReminderTitle), "first reminder missing");
            QVERIFY2(XDriver::confirmWindow(ReminderTitle), "second reminder missing");
            QVERIFY(process.waitForFinished(XDriver::PatienceMs));
            QCOMPARE(process.exitCode(), 0);
            // X11 rings the X server's bell, which the desktop sounds; nothing more.
            QVERIFY(!QFileInfo::exists(sound.played()));
        }
        QCOMPARE(home.readDataFile(), before);
    }

    // In a Wayland session with Xwayland the program behaves as on X11.
    void prefersX11WhereBothAnswer() {
        if (!UnderWayland())
            QSKIP("needs a Wayland compositor beside the X server (with-weston.sh)");
        DataHome home;
        home.writeLines(TwoDueAppointments());
        WaylandRun run({{QStringLiteral("QT_QPA_PLATFORM"), QString()}});
        QVERIFY2(XDriver::confirmWindow(ReminderTitle), "first reminder missing on X11");
        QVERIFY2(XDriver::confirmWindow(ReminderTitle), "second reminder missing on X11");
        QCOMPARE(run.finish(), 0);
        QVERIFY2(!run.log().contains(QStringLiteral("xdg_toplevel")), qPrintable(run.log().left(2000)));
    }

    // The user's own choice stands, also where an X server would answer.
    void explicitChoiceIsRespected() {
        if (!UnderWayland())
            QSKIP("needs a Wayland compositor (with-weston.sh)");
        DataHome home;
        home.writeLines(TwoDueAppointments());
        WaylandRun run({{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland")}});
        QVERIFY2(run.confirm(ReminderTitle), qPrintable(run.log().right(2000)));
        QVERIFY2(run.confirm(ReminderTitle), qPrintable(run.log().right(2000)));
        QCOMPARE(run.finish(), 0);
    }
};

QTEST_GUILESS_MAIN(TestWindowSystems)
#include "tst_WindowSystems.moc"
