#include "tools/AutoStart.h"
#include "tools/ZavExceptions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions perms = {}) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(bytes);
    f.close();
    return perms == QFile::Permissions() || f.setPermissions(perms);
}

QString entryIn(const QString& folder) {
    return folder + '/' + QString::fromUtf8(AutoStartEntryName);
}
} // namespace

class TestAutoStart : public QObject {
    Q_OBJECT

private slots:
    void execArgument_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("expected");
        QTest::addRow("plain") << "/opt/r/Ruduroz"
                               << "\"/opt/r/Ruduroz\"";
        QTest::addRow("blank") << "/a b/R"
                               << "\"/a b/R\"";
        QTest::addRow("double quote") << "/a\"b"
                                      << "\"/a\\\"b\"";
        QTest::addRow("backtick") << "/a`b"
                                  << "\"/a\\`b\"";
        QTest::addRow("dollar") << "/a$b"
                                << "\"/a\\$b\"";
        QTest::addRow("backslash") << "/a\\b"
                                   << "\"/a\\\\b\"";
        QTest::addRow("percent") << "/a%u"
                                 << "\"/a%%u\"";
        QTest::addRow("single quote stays") << "/a'b"
                                            << "\"/a'b\"";
    }
    void execArgument() {
        QFETCH(QString, argument);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(DesktopExecArgument(argument.toStdString())), expected);
    }

    void stringValue_escapesBackslashAndBreaks() {
        QCOMPARE(QString::fromStdString(DesktopStringValue("a\\b\nc\td\re")), QStringLiteral("a\\\\b\\nc\\td\\re"));
    }

    void entryText_holdsTheFields() {
        const QString text = QString::fromStdString(AutoStartEntryText("/opt/ZAV Ruduroz/Ruduroz"));
        const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        QVERIFY(lines.contains(QStringLiteral("Exec=\"/opt/ZAV Ruduroz/Ruduroz\" /t")));
        QVERIFY(lines.contains(QStringLiteral("Path=/opt/ZAV Ruduroz/")));
        QVERIFY(lines.contains(QStringLiteral("Comment=ZAV Ruduroz überprüfen")));
        QVERIFY(lines.contains(QStringLiteral("Icon=ruduroz")));
        QVERIFY(lines.contains(QStringLiteral("Name=Ruduroz überprüfen")));
    }

    void entryText_refusesWhatAnEntryCannotHold_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addRow("not UTF-8") << QByteArray("/opt/R\xfc"
                                                 "duroz");
        QTest::addRow("control character") << QByteArray("/opt/R\x01");
    }
    void entryText_refusesWhatAnEntryCannotHold() {
        QFETCH(QByteArray, path);
        QVERIFY_THROWS_EXCEPTION(Exception, AutoStartEntryText(path.toStdString()));
    }

    // Each program path is a real script; the entry must pass the validator and, launched the
    // way a desktop session does, start exactly that script with the single argument "/t".
    void hostileProgramPaths_data() {
        QTest::addColumn<QString>("name");
        QTest::addRow("plain") << "Ruduroz";
        QTest::addRow("blanks") << "ZAV  Ruduroz";
        QTest::addRow("double quotes") << "R \"quoted\"";
        QTest::addRow("single quote") << "R'q";
        QTest::addRow("dollar") << "R$HOME";
        QTest::addRow("backticks") << "R`id`";
        QTest::addRow("backslash") << "R\\n\\\\x";
        QTest::addRow("umlauts") << "Prüfung überall";
        QTest::addRow("percent") << "R 100%";
        QTest::addRow("field code") << "R%u";
        QTest::addRow("all at once") << "a $b `c` \\d \"e\" 'f'";
        QTest::addRow("all at once with percent") << "a $b `c` \\d \"e\" 'f' 50%";
    }
    void hostileProgramPaths() {
        QFETCH(QString, name);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString programDir = tmp.path() + "/prog " + name;
        const QString program = programDir + "/" + name;
        const QString marker = tmp.path() + "/marker";
        const QString autostart = tmp.path() + "/config/autostart";
        QVERIFY(QDir().mkpath(programDir));
        QVERIFY(writeFile(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$#\" \"$@\" \"$(pwd)\" >\"$RUDUROZ_MARKER\"\n",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        CreateAutoStartEntry(autostart.toStdString(), program.toStdString());
        const QString entry = entryIn(autostart);
        QCOMPARE(QDir(autostart).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(entry).fileName()});

        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY(validate.waitForFinished());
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
        QTRY_COMPARE(readAll(marker).count('\n'), 4);
        const QStringList ran = readAll(marker).split('\n');
        QCOMPARE(ran.value(0), program);
        QCOMPARE(ran.value(1), QStringLiteral("1"));
        QCOMPARE(ran.value(2), QStringLiteral("/t"));
        QCOMPARE(ran.value(3), programDir);
    }

    void createOverwritesAnExistingEntry() {
        QTemporaryDir tmp;
        const QString entry = entryIn(tmp.path());
        QVERIFY(writeFile(entry, "old"));
        CreateAutoStartEntry(tmp.path().toStdString(), "/opt/Ruduroz");
        QVERIFY(readAll(entry).contains(QStringLiteral("Exec=\"/opt/Ruduroz\" /t")));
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
        if (create)
            QVERIFY(writeFile(folder, "a file where the folder must be"));
        else
            QVERIFY(QDir().mkpath(entryIn(folder) + "/inside"));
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
        DeleteAutoStartEntry((tmp.path() + "/missing/folder").toStdString());
    }

    void folderFollowsXdgConfigHome() {
        qputenv("XDG_CONFIG_HOME", "/tmp/zav-config");
        QCOMPARE(QString::fromStdString(GetAutoStartFolder()), QStringLiteral("/tmp/zav-config/autostart"));
        qunsetenv("XDG_CONFIG_HOME");
    }
};

QTEST_GUILESS_MAIN(TestAutoStart)
#include "tst_AutoStart.moc"
