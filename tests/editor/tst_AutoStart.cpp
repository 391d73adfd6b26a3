/*
 * Checks how the program arranges to be started at login, through a desktop entry, and every day,
 * through a systemd service and timer. Some tests compare generated text directly. Others put a
 * real script in a scratch folder, let the code write its files for it, and hand those to gio,
 * desktop-file-validate or systemd-analyze, so that the tools' own reading decides. Tests that
 * write files each use a temporary folder of their own. What the tests share is the process
 * environment, so those that change XDG_CONFIG_HOME or PATH change it back before later ones run.
 * A SystemctlStandIn is set up before units are created, because creating them also calls
 * systemctl.
 */
#include "SystemctlStandIn.h"
#include "core/errors/Exceptions.h"
#include "core/platform/AutoStart.h"
#include "core/platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A file that cannot be opened reads as an empty string, so callers can poll for a file that does
// not exist yet.
QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Without `perms` the new file keeps the mode the system gives it. With them, failing to set the
// mode also returns false.
bool writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions perms = {}) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(bytes);
    f.close();
    return perms == QFile::Permissions() || f.setPermissions(perms);
}

// The entry's file name has a blank and an umlaut. Both the files on disk and the paths in error
// messages are compared with this spelling.
QString entryIn(const QString& folder) {
    return folder + QStringLiteral("/Ruduroz überprüfen.desktop");
}

// What systemd makes of a unit's condition line, in the user's service manager.
bool conditionHolds(const QProcessEnvironment& env, const QString& condition) {
    QProcess analyze;
    analyze.setProcessEnvironment(env);
    analyze.start(QStringLiteral("systemd-analyze"),
                  {QStringLiteral("--user"), QStringLiteral("condition"), condition});
    // A tool that cannot be started or that crashes gives false too, just like a condition that
    // does not hold. A false therefore means something only after the same condition has given
    // true.
    return analyze.waitForFinished() && analyze.exitStatus() == QProcess::NormalExit && analyze.exitCode() == 0;
}
} // namespace

// Qt Test runs the slots in the order they are declared. A slot ending in _data only fills a
// table, and the slot of the same name without that ending then runs once for each row.
class TestAutoStart : public QObject {
    Q_OBJECT

private slots:
    void execArgument_data() {
        // clang-format off
        QTest::addColumn<QString>("argument");
        // The result always stands in double quotes. Within them a double quote, backtick, dollar
        // or backslash gets a backslash in front, and a percent sign is doubled.
        QTest::addColumn<QString>("expected");
        QTest::addRow("plain") << "/opt/r/Ruduroz" << "\"/opt/r/Ruduroz\"";
        QTest::addRow("blank") << "/a b/R" << "\"/a b/R\"";
        QTest::addRow("double quote") << "/a\"b" << "\"/a\\\"b\"";
        QTest::addRow("backtick") << "/a`b" << "\"/a\\`b\"";
        QTest::addRow("dollar") << "/a$b" << "\"/a\\$b\"";
        // Read without the C++ escapes: the four characters /a\b become "/a\\b", seven characters
        // with the quotes. This is the quoting of one Exec argument only; the escaping of a string
        // value is a separate step with its own test.
        QTest::addRow("backslash") << "/a\\b" << "\"/a\\\\b\"";
        // In an Exec line %u is a field code that the launcher replaces; doubled, it stands for a
        // plain percent sign and a u.
        QTest::addRow("percent") << "/a%u" << "\"/a%%u\"";
        QTest::addRow("single quote stays") << "/a'b" << "\"/a'b\"";
        // clang-format on
    }
    void execArgument() {
        QFETCH(QString, argument);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(DesktopExecArgument(argument.toStdString())), expected);
    }

    void stringValue_escapesBackslashAndBreaks() {
        // The nine input characters hold a backslash, a line feed, a tab and a carriage return.
        // Each of the four comes out as two characters, thirteen in all. A raw line break would
        // end the value and turn its rest into a line of its own.
        QCOMPARE(QString::fromStdString(DesktopStringValue("a\\b\nc\td\re")), QStringLiteral("a\\\\b\\nc\\td\\re"));
    }

    void entryText_holdsTheFields() {
        // The blank in the path shows the difference between the keys: Exec is a command line and
        // needs the quotes, while TryExec and Path take the path bare.
        const QString text = QString::fromStdString(AutoStartEntryText("/opt/ZAV Ruduroz/Ruduroz"));
        const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        // The group header has to come before any key, so its place is checked. The keys may stand
        // in any order, hence contains() for the rest.
        QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        QVERIFY(lines.contains(QStringLiteral("Exec=\"/opt/ZAV Ruduroz/Ruduroz\" /t")));
        QVERIFY(lines.contains(QStringLiteral("TryExec=/opt/ZAV Ruduroz/Ruduroz")));
        QVERIFY(lines.contains(QStringLiteral("Path=/opt/ZAV Ruduroz/")));
        QVERIFY(lines.contains(QStringLiteral("Comment=ZAV Ruduroz überprüfen")));
        QVERIFY(lines.contains(QStringLiteral("Icon=ruduroz")));
        QVERIFY(lines.contains(QStringLiteral("Name=Ruduroz überprüfen")));
    }

    void entryText_refusesWhatAnEntryCannotHold_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("path");
        // The literal is split because a hex escape takes every hex digit that follows: the d of
        // "duroz" would become part of it. The column holds bytes, as a QString could not carry a
        // lone FC unchanged.
        QTest::addRow("not UTF-8") << QByteArray("/opt/R\xfc" "duroz");
        // Byte 01 is valid UTF-8, so this row is refused for being a control character and not for
        // its encoding.
        QTest::addRow("control character") << QByteArray("/opt/R\x01");
        // clang-format on
    }
    void entryText_refusesWhatAnEntryCannotHold() {
        QFETCH(QByteArray, path);
        QVERIFY_THROWS_EXCEPTION(Exception, AutoStartEntryText(path.toStdString()));
    }

    // Overlong forms, UTF-16 surrogates and code points above U+10FFFF were once taken for UTF-8
    // here, although the data file's reader refuses them: a path is UTF-8 by the one strict rule.
    void utf8OfProgramPath_byTheStrictRule_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("refused");
        QTest::addRow("two bytes") << QByteArray("/opt/R\xc3\xbc") << false;
        QTest::addRow("three bytes") << QByteArray("/opt/R\xe2\x82\xac") << false;
        QTest::addRow("four bytes") << QByteArray("/opt/R\xf0\x9f\x98\x80") << false;
        // The highest code point allowed. The row "above U+10FFFF" is its direct neighbour, F4 90
        // 80 80, which would be U+110000, so the two rows pin the limit from both sides.
        QTest::addRow("U+10FFFF") << QByteArray("/opt/R\xf4\x8f\xbf\xbf") << false;
        // C0 AF would decode to 2F, the slash, which has a one-byte form. The three-byte and
        // four-byte rows below spell the same slash in still longer ways.
        QTest::addRow("overlong two bytes") << QByteArray("/opt/R\xc0\xaf") << true;
        QTest::addRow("overlong three bytes") << QByteArray("/opt/R\xe0\x80\xaf") << true;
        QTest::addRow("overlong four bytes") << QByteArray("/opt/R\xf0\x80\x80\xaf") << true;
        // ED A0 80 would decode to U+D800, the first of the surrogates, which UTF-8 may not
        // encode.
        QTest::addRow("surrogate") << QByteArray("/opt/R\xed\xa0\x80") << true;
        QTest::addRow("above U+10FFFF") << QByteArray("/opt/R\xf4\x90\x80\x80") << true;
        QTest::addRow("lead byte F5") << QByteArray("/opt/R\xf5\x80\x80\x80") << true;
        // The first two bytes of the three-byte character in the accepted row E2 82 AC.
        QTest::addRow("cut off") << QByteArray("/opt/R\xe2\x82") << true;
        QTest::addRow("lone continuation byte") << QByteArray("/opt/R\x80") << true;
    }
    void utf8OfProgramPath_byTheStrictRule() {
        QFETCH(QByteArray, path);
        QFETCH(bool, refused);
        const std::string program = path.toStdString();
        QTemporaryDir tmp;
        if (refused) {
            // All three ways in must refuse the same bytes. The check for the file then shows that
            // the refusal leaves no entry behind, not even an empty one.
            QVERIFY_THROWS_EXCEPTION(Exception, AutoStartEntryText(program));
            QVERIFY_THROWS_EXCEPTION(Exception, DailyCheckServiceText(program));
            QVERIFY_THROWS_EXCEPTION(Exception, CreateAutoStartEntry(tmp.path().toStdString(), program));
            QVERIFY(!QFileInfo::exists(entryIn(tmp.path())));
        } else {
            CreateAutoStartEntry(tmp.path().toStdString(), program);
            // Compared as bytes, so the path must arrive in the file exactly as given. Nothing
            // exists at that path: writing an entry does not need the program to be there.
            QVERIFY(readAll(entryIn(tmp.path())).toUtf8().contains("TryExec=" + path + "\n"));
            QVERIFY(DailyCheckServiceText(program).find(program) != std::string::npos);
        }
    }

    // Each program path is a real script; the entry must pass the validator and, launched the
    // way a desktop session does, start exactly that script with the single argument "/t".
    void hostileProgramPaths_data() {
        // The rows also serve dailyCheckUnitsPassTheChecker, so a new one has to suit both tests.
        // A name with a percent sign is not launched here, and one with a quote or backslash must
        // be refused there.
        QTest::addColumn<QString>("name");
        QTest::addRow("plain") << "Ruduroz";
        QTest::addRow("blanks") << "ZAV  Ruduroz";
        QTest::addRow("double quotes") << "R \"quoted\"";
        QTest::addRow("single quote") << "R'q";
        QTest::addRow("dollar") << "R$HOME";
        QTest::addRow("backticks") << "R`id`";
        // The name is R\n\\x, with a real backslash and the letter n. If one layer of escaping
        // were missing, a reader of the entry would turn that pair into a line break.
        QTest::addRow("backslash") << "R\\n\\\\x";
        QTest::addRow("umlauts") << "Prüfung überall";
        QTest::addRow("percent") << "R 100%";
        QTest::addRow("field code") << "R%u";
        QTest::addRow("all at once") << "a $b `c` \\d \"e\" 'f'";
        // Kept apart from the row above because a percent sign ends the test before the launch;
        // without that row the mixture would never really be started.
        QTest::addRow("all at once with percent") << "a $b `c` \\d \"e\" 'f' 50%";
    }
    void hostileProgramPaths() {
        QFETCH(QString, name);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // The folder carries the same characters as the program, so the entry's Path key is put to
        // the test along with Exec and TryExec.
        const QString programDir = tmp.path() + "/prog " + name;
        const QString program = programDir + "/" + name;
        const QString marker = tmp.path() + "/marker";
        const QString autostart = tmp.path() + "/config/autostart";
        QVERIFY(QDir().mkpath(programDir));
        // The script writes its own path, the number of its arguments, the arguments and its
        // working folder, one to a line. The marker's path comes through the environment, since
        // the entry passes nothing but "/t".
        QVERIFY(writeFile(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$#\" \"$@\" \"$(pwd)\" >\"$RUDUROZ_MARKER\"\n",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        // The autostart folder does not exist yet; creating the entry has to create it too.
        CreateAutoStartEntry(autostart.toStdString(), program.toStdString());
        const QString entry = entryIn(autostart);
        // Hidden files are listed as well, so a temporary file left over from writing would be
        // noticed.
        QCOMPARE(QDir(autostart).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(entry).fileName()});

        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY(validate.waitForFinished());
        // The validator can print warnings and still exit with 0, so its silence is required in
        // addition to the exit code.
        QCOMPARE(QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError()), QString());
        QCOMPARE(validate.exitCode(), 0);

        if (name.contains('%'))
            QSKIP("GLib, systemd and dex look for the program before they turn %% back into %, so no launcher "
                  "here can start such a path; the entry is written by the rules and validated above");

        QProcess launch;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RUDUROZ_MARKER"), marker);
        launch.setProcessEnvironment(env);
        launch.start(QStringLiteral("gio"), {QStringLiteral("launch"), entry});
        QVERIFY(launch.waitForFinished());
        QCOMPARE(QString::fromUtf8(launch.readAllStandardError()), QString());
        // The launcher may return before the script has written its lines, so the marker is
        // polled. Four line ends are the path, the count, the one argument and the folder.
        QTRY_COMPARE(readAll(marker).count('\n'), 4);
        const QStringList ran = readAll(marker).split('\n');
        QCOMPARE(ran.value(0), program);
        QCOMPARE(ran.value(1), QStringLiteral("1"));
        QCOMPARE(ran.value(2), QStringLiteral("/t"));
        QCOMPARE(ran.value(3), programDir);

        // The program gone, the entry starts nothing: no error at every login, no other program.
        QVERIFY(QFile::remove(program));
        // The marker of the first launch has to go, or its presence at the end would say nothing
        // about the second.
        QVERIFY(QFile::remove(marker));
        QProcess stale;
        stale.setProcessEnvironment(env);
        stale.start(QStringLiteral("gio"), {QStringLiteral("launch"), entry});
        QVERIFY(stale.waitForFinished());
        QVERIFY(stale.exitCode() != 0);
        QVERIFY(!QFile::exists(marker));
    }

    // The installed program is started through the command that the install puts on PATH, which
    // outlasts updates; anything else through its own path.
    void lastingProgramPath_data() {
        // clang-format off
        QTest::addColumn<QString>("program"); // below a scratch folder, as all paths here
        // The link's target is relative to the link's folder: from usr/bin,
        // "../lib/ruduroz/Ruduroz" is usr/lib/ruduroz/Ruduroz, the program itself, so the command
        // is expected.
        QTest::addColumn<QString>("command"); // made a symbolic link when not empty
        QTest::addColumn<QString>("leadsTo"); // the link's target, created when missing
        QTest::addColumn<QString>("expected");
        QTest::addRow("installed") << "usr/lib/ruduroz/Ruduroz" << "usr/bin/ruduroz" << "../lib/ruduroz/Ruduroz" << "usr/bin/ruduroz";
        // The command is looked for beside the program's own lib folder and not below a fixed
        // /usr.
        QTest::addRow("installed below blanks and umlauts") << "Meine Programme/Über/lib/ruduroz/Ruduroz" << "Meine Programme/Über/bin/ruduroz" << "../lib/ruduroz/Ruduroz" << "Meine Programme/Über/bin/ruduroz";
        QTest::addRow("build folder") << "build/bin/Ruduroz" << QString() << QString() << "build/bin/Ruduroz";
        QTest::addRow("installed without its command") << "usr/lib/ruduroz/Ruduroz" << QString() << QString() << "usr/lib/ruduroz/Ruduroz";
        // From usr/bin the link leads to opt/ruduroz/Ruduroz, which exists but is a different
        // file. Starting the command would start the other copy, so the program's own path is
        // expected.
        QTest::addRow("command of another copy") << "usr/lib/ruduroz/Ruduroz" << "usr/bin/ruduroz" << "../../opt/ruduroz/Ruduroz" << "usr/lib/ruduroz/Ruduroz";
        QTest::addRow("command leading nowhere") << "usr/lib/ruduroz/Ruduroz" << "usr/bin/ruduroz" << "../lib/ruduroz/Fehlt" << "usr/lib/ruduroz/Ruduroz";
        // clang-format on
    }
    void lastingProgramPath() {
        QFETCH(QString, program);
        QFETCH(QString, command);
        QFETCH(QString, leadsTo);
        QFETCH(QString, expected);
        QTemporaryDir tmp;
        const QDir root(tmp.path());
        QVERIFY(QDir().mkpath(QFileInfo(root.filePath(program)).path()));
        QVERIFY(
            writeFile(root.filePath(program), "#!/bin/sh\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        if (!command.isEmpty()) {
            QVERIFY(QDir().mkpath(QFileInfo(root.filePath(command)).path()));
            QVERIFY(QFile::link(leadsTo, root.filePath(command)));
            // The target is spelled out from the link's folder, because a bare relative path would
            // be looked up from the test's working folder.
            const QString target = QFileInfo(root.filePath(command)).path() + '/' + leadsTo;
            // In the installed rows the target is the program and exists already. "Fehlt" has to
            // stay missing for the row whose link leads nowhere. That leaves only the other copy
            // to be created.
            if (!leadsTo.contains(QStringLiteral("Fehlt")) && !QFile::exists(target)) {
                QVERIFY(QDir().mkpath(QFileInfo(target).path()));
                QVERIFY(writeFile(target, "#!/bin/sh\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            }
        }
        const std::string programFile = root.filePath(program).toStdString();
        QCOMPARE(QString::fromStdString(LastingProgramPath(programFile)), root.filePath(expected));
        // The entry and the service start that path; the entry's working folder stays the program's.
        const QStringList lines = QString::fromStdString(AutoStartEntryText(programFile)).split('\n');
        QVERIFY(lines.contains("Exec=\"" + root.filePath(expected) + "\" /t"));
        QVERIFY(lines.contains("TryExec=" + root.filePath(expected)));
        QVERIFY(lines.contains("Path=" + QFileInfo(root.filePath(program)).path() + '/'));
        QVERIFY(QString::fromStdString(DailyCheckServiceText(programFile))
                    .contains("ExecStart=\"" + root.filePath(expected) + "\" /t /daily\n"));
    }

    void createOverwritesAnExistingEntry() {
        QTemporaryDir tmp;
        const QString entry = entryIn(tmp.path());
        QVERIFY(writeFile(entry, "old"));
        CreateAutoStartEntry(tmp.path().toStdString(), "/opt/Ruduroz");
        QVERIFY(readAll(entry).contains(QStringLiteral("Exec=\"/opt/Ruduroz\" /t")));
        // Exactly one file, hidden ones included: the old entry was replaced, with no backup or
        // temporary file beside it.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void failures_nameTheEntry_data() {
        QTest::addColumn<bool>("create");
        QTest::addRow("create below a plain file") << true;
        QTest::addRow("delete an entry that is a folder") << false;
    }
    void failures_nameTheEntry() {
        QFETCH(bool, create);
        QTemporaryDir tmp;
        const QString folder = tmp.path() + "/autostart";
        // Both obstacles hold whatever the user's rights, even for root, which a folder without
        // write permission would not. The entry's folder gets a child because an empty folder
        // could simply be removed.
        if (create)
            QVERIFY(writeFile(folder, "a file where the folder must be"));
        else
            QVERIFY(QDir().mkpath(entryIn(folder) + "/inside"));
        // Stays empty when nothing is thrown, and an empty message does not contain the path, so a
        // missing exception fails the test as well.
        QString message;
        try {
            if (create)
                CreateAutoStartEntry(folder.toStdString(), "/opt/Ruduroz");
            else
                DeleteAutoStartEntry(folder.toStdString());
        } catch (const Exception& e) {
            message = QString::fromUtf8(e.what());
        }
        QVERIFY2(message.contains(entryIn(folder)), qPrintable(message));
    }

    void deleteRemovesTheEntry_andAMissingOneIsNoFailure() {
        QTemporaryDir tmp;
        CreateAutoStartEntry(tmp.path().toStdString(), "/opt/Ruduroz");
        QVERIFY(QFile::exists(entryIn(tmp.path())));
        DeleteAutoStartEntry(tmp.path().toStdString());
        QVERIFY(!QFile::exists(entryIn(tmp.path())));
        DeleteAutoStartEntry(tmp.path().toStdString());
        // Here even the folder is missing. No check has to follow, as an exception leaving the
        // slot fails the test.
        DeleteAutoStartEntry((tmp.path() + "/missing/folder").toStdString());
    }

    void folderFollowsXdgConfigHome() {
        qputenv("XDG_CONFIG_HOME", "/tmp/zav-config");
        QCOMPARE(QString::fromStdString(GetAutoStartFolder()), QStringLiteral("/tmp/zav-config/autostart"));
        QCOMPARE(QString::fromStdString(GetUserUnitFolder()), QStringLiteral("/tmp/zav-config/systemd/user"));
        // Left unset, so that later tests and the tools they start do not inherit the invented
        // folder.
        qunsetenv("XDG_CONFIG_HOME");
    }

    void systemdExecPath_data() {
        // clang-format off
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::addRow("plain") << "/opt/r/Ruduroz" << "\"/opt/r/Ruduroz\"";
        QTest::addRow("blank") << "/a b/R" << "\"/a b/R\"";
        // In a unit %h is a specifier that systemd replaces with the user's home folder, so the
        // percent sign is doubled.
        QTest::addRow("specifier") << "/a%h" << "\"/a%%h\"";
        // Unlike in the Exec argument of a desktop entry, the dollar and the backtick get no
        // backslash here.
        QTest::addRow("dollar, backtick stay") << "/a$HOME`b`" << "\"/a$HOME`b`\"";
        // clang-format on
    }
    void systemdExecPath() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(SystemdExecPath(path.toStdString())), expected);
    }

    // Each program path is a real script: systemd's own checker must find that very file as the
    // service's program (it refuses a command that is not an executable file) and accept both units.
    void dailyCheckUnitsPassTheChecker_data() { hostileProgramPaths_data(); }
    void dailyCheckUnitsPassTheChecker() {
        QFETCH(QString, name);
        QTemporaryDir tmp;
        const QString programDir = tmp.path() + "/prog " + name;
        const QString program = programDir + "/" + name;
        const QString units = tmp.path() + "/config/systemd/user";
        QVERIFY(QDir().mkpath(programDir));
        QVERIFY(QDir().mkpath(tmp.path() + "/run"));
        QVERIFY(writeFile(program, "#!/bin/sh\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        SystemctlStandIn systemctl;
        // Matches a single quote, a double quote or a backslash, which five of the twelve rows
        // contain. Names with a percent sign, a dollar or backticks alone go on to the checker.
        if (name.contains(QRegularExpression(QStringLiteral("['\"\\\\]")))) {
            // systemd refuses such a program name ("contains special characters"): no units then.
            QVERIFY_THROWS_EXCEPTION(Exception, CreateDailyCheck(units.toStdString(), program.toStdString()));
            // The units' folder was never made by the test, so its absence shows that the name is
            // refused before anything is created.
            QVERIFY(!QFileInfo::exists(units));
            return;
        }
        CreateDailyCheck(units.toStdString(), program.toStdString());
        QCOMPARE(QDir(units).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"ruduroz-check.service", "ruduroz-check.timer"}));
        // For the name "R 100%" the line must hold "R 100%%". The replacement works on a copy, as
        // `program` is still needed to remove the file below.
        QVERIFY(readAll(units + "/ruduroz-check.service")
                    .contains("ExecStart=\"" + QString(program).replace('%', "%%") + "\" /t /daily\n"));

        QProcess verify;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both folders point into the scratch folder, so the checker looks for units there and not
        // in the user's own configuration.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.path() + "/config");
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp.path() + "/run");
        verify.setProcessEnvironment(env);
        verify.start(QStringLiteral("systemd-analyze"),
                     {QStringLiteral("--user"), QStringLiteral("verify"), units + "/ruduroz-check.timer",
                      units + "/ruduroz-check.service"});
        QVERIFY(verify.waitForFinished());
        // As with the desktop entry, a warning need not change the exit code, so any output at all
        // counts as a failure.
        QCOMPARE(QString::fromUtf8(verify.readAllStandardOutput() + verify.readAllStandardError()), QString());
        QCOMPARE(verify.exitCode(), 0);

        // The service starts the program only while it is there, as systemd reads its condition.
        const QString service = readAll(units + "/ruduroz-check.service");
        // With MultilineOption the caret matches at each line's start, so the whole line is taken,
        // key and value, which is the form `systemd-analyze condition` expects.
        const QString condition =
            QRegularExpression(QStringLiteral("^Condition[^\n]*"), QRegularExpression::MultilineOption)
                .match(service)
                .captured();
        QVERIFY2(!condition.isEmpty(), qPrintable(service));
        // The same condition is asked twice with only the program removed in between. The true
        // answer comes first and proves that the tool works, so the later false is about the
        // missing file.
        QCOMPARE(conditionHolds(env, condition), true);
        QVERIFY(QFile::remove(program));
        QCOMPARE(conditionHolds(env, condition), false);
    }

    void dailyCheckTimerFiresAtMidnightAndCatchesUp() {
        const QStringList lines = QString::fromStdString(DailyCheckTimerText()).split('\n');
        QVERIFY(lines.contains(QStringLiteral("OnCalendar=*-*-* 00:00:00")));
        // With this setting systemd remembers the last run on disk and makes up for a missed
        // midnight when the timer is next active, for instance after the computer was switched
        // off.
        QVERIFY(lines.contains(QStringLiteral("Persistent=true")));
        // Enabling the timer links it to this target; without the line, `systemctl enable` would
        // have nothing to link, and the timer would not come back after the next login.
        QVERIFY(lines.contains(QStringLiteral("WantedBy=timers.target")));
    }

    void dailyCheckServiceRefusesWhatAUnitCannotHold() {
        QVERIFY_THROWS_EXCEPTION(Exception, DailyCheckServiceText("/opt/R\x01"));
        QVERIFY_THROWS_EXCEPTION(Exception, DailyCheckServiceText("/opt/R\xfc"));
    }

    // What the program asks of the user's service manager, in this order; removing twice, or
    // without units, is no failure.
    void dailyCheckCallsSystemctl() {
        QTemporaryDir tmp;
        const std::string units = (tmp.path() + "/units").toStdString();
        SystemctlStandIn systemctl;
        CreateDailyCheck(units, "/opt/Ruduroz");
        // The reload comes first, since the manager has to read the new files before it can enable
        // the timer.
        QCOMPARE(systemctl.takeCalls(),
                 QStringList({"--user daemon-reload", "--user enable --now ruduroz-check.timer"}));
        DeleteDailyCheck(units);
        // On removal the order is reversed: the timer is disabled while its file is still there,
        // and the reload makes the manager forget it. The list holds only these two calls because
        // takeCalls() above has already taken the earlier ones.
        QCOMPARE(systemctl.takeCalls(),
                 QStringList({"--user disable --now ruduroz-check.timer", "--user daemon-reload"}));
        QCOMPARE(QDir(tmp.path() + "/units").entryList(QDir::Files | QDir::Hidden), QStringList());
        DeleteDailyCheck(units);
    }

    // No systemd at all: the units are written, and nothing fails.
    void noSystemctlIsNoFailure() {
        QTemporaryDir tmp;
        const QByteArray path = qgetenv("PATH");
        // The scratch folder is empty at this point, so no systemctl can be found through PATH.
        qputenv("PATH", QFile::encodeName(tmp.path()));
        CreateDailyCheck((tmp.path() + "/units").toStdString(), "/opt/Ruduroz");
        // Put back before the check, so that whatever is started by name afterwards is found
        // again.
        qputenv("PATH", path);
        QVERIFY(QFile::exists(tmp.path() + "/units/ruduroz-check.timer"));
    }

    void dailyCheckFailureNamesTheUnit() {
        QTemporaryDir tmp;
        const QString units = tmp.path() + "/units";
        QVERIFY(writeFile(units, "a file where the folder must be"));
        SystemctlStandIn systemctl;
        QString message;
        try {
            CreateDailyCheck(units.toStdString(), "/opt/Ruduroz");
        } catch (const Exception& e) {
            message = QString::fromUtf8(e.what());
        }
        // The service is the unit that must be named, so a change in the order of writing the two
        // files would show here.
        QVERIFY2(message.contains(units + "/ruduroz-check.service"), qPrintable(message));
        // A unit that could not be written stops the work before systemctl is asked for anything,
        // so no timer is enabled without its files.
        QCOMPARE(systemctl.takeCalls(), QStringList());
    }
};

// Runs with a QCoreApplication only, so the tests need no display.
QTEST_GUILESS_MAIN(TestAutoStart)
#include "tst_AutoStart.moc"
