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
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdlib>

namespace {
// Starts the program with `argv0` as its name on the command line, as the menu entry ("ruduroz"),
// the login entry and the timer (a full path) or a user's own link start it; empty: its path.
void StartAs(QProcess& process, const QString& argv0, const QStringList& arguments) {
    if (argv0.isEmpty()) {
        process.start(QStringLiteral(RUDUROZ_BIN), arguments);
        return;
    }
    process.start(QStringLiteral("bash"), QStringList{QStringLiteral("-c"), QStringLiteral(R"(exec -a "$0" "$@")"),
                                                      argv0, QStringLiteral(RUDUROZ_BIN)} +
                                              arguments);
}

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
    // `argv0` and `arguments`: the program's name on its command line (empty: its path) and the
    // rest of the command line.
    explicit WaylandRun(const QList<QPair<QString, QString>>& environment, const QString& argv0 = QString(),
                        const QStringList& arguments = {QStringLiteral("/t")}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        for (const auto& [name, value] : environment) {
            if (value.isNull())
                env.remove(name);
            else
                env.insert(name, value);
        }
        process.setProcessEnvironment(env);
        StartAs(process, argv0, arguments);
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

// An X11 window's property as xprop prints it.
QString XProperty(const QString& id, const char* property) {
    QProcess xprop;
    // Whole: xprop cuts a property after some kilobytes, an icon's larger sizes with it.
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-len"), QStringLiteral("10000000"), QStringLiteral("-id"), id,
                                          QString::fromLatin1(property)});
    xprop.waitForFinished(XDriver::PatienceMs);
    return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
}

// The window's place and size on the X screen.
QRect XGeometry(const QString& id) {
    const QString shell = XDriver::xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
    QMap<QString, int> values;
    for (const QString& line : shell.split(QLatin1Char('\n'))) {
        const QStringList pair = line.split(QLatin1Char('='));
        if (pair.size() == 2)
            values[pair[0]] = pair[1].toInt();
    }
    return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
}

// What ties a window to the menu entry: its class and instance, and the icon it carries.
QString XIdentityFaults(const QString& id) {
    QStringList faults;
    const QString windowClass = XProperty(id, "WM_CLASS");
    if (windowClass != QStringLiteral(R"(WM_CLASS(STRING) = "ruduroz", "Ruduroz")"))
        faults << windowClass;
    const QString icon = XProperty(id, "_NET_WM_ICON");
    for (const char* size : {"Icon (48 x 48):", "Icon (256 x 256):"})
        if (!icon.contains(QLatin1String(size)))
            faults << QStringLiteral("_NET_WM_ICON without %1 %2").arg(QLatin1String(size), icon.left(60));
    return faults.join(QStringLiteral("; "));
}

// Without a window manager Qt sets a box off by the frame it assumes (10 and 40 pixels) from the
// centre it aims at.
bool CentredOver(const QRect& box, const QRect& under) {
    const QPoint offset = box.center() - under.center();
    return std::abs(offset.x()) <= 11 && std::abs(offset.y()) <= 41;
}

// Ids and app ids of the Wayland windows in a protocol log, by title.
struct WaylandWindow {
    QString id;
    QString appId;
    QString parent;
};
QMap<QString, WaylandWindow> WaylandWindows(const QString& log) {
    QMap<QString, QString> titles;
    QMap<QString, WaylandWindow> byId;
    static const QRegularExpression request(
        QStringLiteral(R"(-> xdg_toplevel@(\d+)\.(set_title|set_app_id|set_parent)\((.*)\))"));
    for (auto it = request.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        WaylandWindow& window = byId[m.captured(1)];
        window.id = m.captured(1);
        QString value = m.captured(3);
        value.remove(QLatin1Char('"'));
        if (m.captured(2) == QLatin1String("set_title"))
            titles[value] = m.captured(1);
        else if (m.captured(2) == QLatin1String("set_app_id"))
            window.appId = value;
        else
            window.parent = value.remove(QStringLiteral("xdg_toplevel@"));
    }
    QMap<QString, WaylandWindow> byTitle;
    for (auto it = titles.cbegin(); it != titles.cend(); ++it)
        byTitle[it.key()] = byId.value(it.value());
    return byTitle;
}

const QString EditorTitle = QStringLiteral("ZAV Ruduroz 1.4");
const QString NoticeTitle = QStringLiteral("Information");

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

    void identityWhateverTheProgramIsCalled_data() {
        QTest::addColumn<QString>("argv0");
        QTest::addRow("the menu entry's command") << "ruduroz";
        QTest::addRow("the program file's name") << "Ruduroz";
        QTest::addRow("the installed command's path") << "/usr/bin/ruduroz";
        QTest::addRow("the program file's path") << QString();
    }
    // Every window carried no icon, and the window class followed argv[0]: the taskbar showed a
    // generic icon, and the windows were not tied to the menu entry. The notice of a passed
    // appointment also appeared in the screen's corner, before the editor.
    void identityWhateverTheProgramIsCalled() {
        QFETCH(QString, argv0);
        DataHome home;
        home.writeLines({"[Once]", "Row1=" + date(-3) + ",Zahnarzt", "Row2=" + date(1) + ",Friseur", "[Information]",
                         "BeforeDate=1"});
        if (UnderWayland()) {
            WaylandRun editor({{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland")}}, argv0, {});
            QVERIFY2(editor.confirm(NoticeTitle), qPrintable(editor.log().right(2000)));
            const QMap<QString, WaylandWindow> windows = WaylandWindows(editor.log());
            editor.process.kill();
            editor.finish();
            QCOMPARE(windows.value(EditorTitle).appId, QStringLiteral("ruduroz"));
            QCOMPARE(windows.value(NoticeTitle).appId, QStringLiteral("ruduroz"));
            // The notice belongs to the editor.
            QVERIFY(!windows.value(EditorTitle).id.isEmpty());
            QCOMPARE(windows.value(NoticeTitle).parent, windows.value(EditorTitle).id);

            WaylandRun check({{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland")}}, argv0);
            QVERIFY2(check.confirm(ReminderTitle), qPrintable(check.log().right(2000)));
            QVERIFY2(check.confirm(NoticeTitle), qPrintable(check.log().right(2000)));
            QCOMPARE(check.finish(), 0);
            const QMap<QString, WaylandWindow> checkWindows = WaylandWindows(check.log());
            QCOMPARE(checkWindows.value(ReminderTitle).appId, QStringLiteral("ruduroz"));
            QCOMPARE(checkWindows.value(NoticeTitle).appId, QStringLiteral("ruduroz"));
            return;
        }
        QProcess editor;
        auto end = qScopeGuard([&editor] {
            editor.kill();
            editor.waitForFinished();
        });
        StartAs(editor, argv0, {});
        const QString notice = XDriver::waitForWindow(NoticeTitle);
        QVERIFY2(!notice.isEmpty(), "no notice of the passed appointment");
        const QStringList editorIds = XDriver::windowsTitled(EditorTitle);
        QVERIFY2(editorIds.size() == 1, "the notice came before the editor was shown");
        QCOMPARE(XIdentityFaults(editorIds[0]), QString());
        QCOMPARE(XIdentityFaults(notice), QString());
        const QRect noticeRect = XGeometry(notice), editorRect = XGeometry(editorIds[0]);
        QVERIFY2(CentredOver(noticeRect, editorRect),
                 qPrintable(QStringLiteral("notice at %1,%2 %3x%4, editor at %5,%6 %7x%8")
                                .arg(noticeRect.x())
                                .arg(noticeRect.y())
                                .arg(noticeRect.width())
                                .arg(noticeRect.height())
                                .arg(editorRect.x())
                                .arg(editorRect.y())
                                .arg(editorRect.width())
                                .arg(editorRect.height())));
        end.dismiss();
        editor.kill();
        editor.waitForFinished();

        QProcess check;
        StartAs(check, argv0, {QStringLiteral("/t")});
        const QString reminder = XDriver::waitForWindow(ReminderTitle);
        QVERIFY2(!reminder.isEmpty(), "no reminder");
        QCOMPARE(XIdentityFaults(reminder), QString());
        XDriver::pressKeys(reminder, {QStringLiteral("Return")});
        const QString checkNotice = XDriver::waitForWindow(NoticeTitle);
        QVERIFY2(!checkNotice.isEmpty(), "no notice in the check");
        QCOMPARE(XIdentityFaults(checkNotice), QString());
        // No window of its own beneath it: centred on the screen.
        QVERIFY(CentredOver(XGeometry(checkNotice), QRect(0, 0, 1280, 1024)));
        XDriver::pressKeys(checkNotice, {QStringLiteral("Return")});
        QVERIFY(check.waitForFinished(XDriver::PatienceMs));
        QCOMPARE(check.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestWindowSystems)
#include "tst_WindowSystems.moc"
