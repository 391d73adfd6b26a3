/*
 * Checks the path helpers, the folders derived from HOME and the XDG variables, the detection of a
 * display and the path of the error log. The folder tests compare strings only and create nothing,
 * so the paths need not exist. They steer the code through the process environment, which all
 * tests here share: a variable that is set and not removed is still there for the slots declared
 * later. A new test should therefore set the variables it depends on itself.
 */
#include "core/platform/AutoStart.h"
#include "core/platform/ProcessEnvironment.h"
#include "core/platform/ProgramFile.h"
#include "core/platform/UserFolders.h"

#include <QTest>
#include <cstdlib>

class TestUZavTools : public QObject {
    Q_OBJECT
private slots:
    void makePath_data() {
        // clang-format off
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addRow("no separator") << "/daten" << "/daten/";
        QTest::addRow("has separator") << "/daten/" << "/daten/";
        QTest::addRow("empty") << "" << "";
        // clang-format on
    }
    void makePath() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(QString::fromStdString(MakePath(in.toStdString())), out);
    }

    void extractFileNameWithoutExt_data() {
        // clang-format off
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // The dot has to be looked for after the last slash. Cutting at the last dot of the whole
        // path would leave "/a".
        QTest::addRow("dot in folder only") << "/a.b/datei" << "datei";
        QTest::addRow("last extension only") << "archiv.tar.gz" << "archiv.tar";
        QTest::addRow("program") << "/opt/ruduroz/Ruduroz" << "Ruduroz";
        // clang-format on
    }
    void extractFileNameWithoutExt() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(QString::fromStdString(ExtractFileNameWithoutExt(in.toStdString())), out);
    }

    void specialFolders() {
        qputenv("HOME", "/home/anna");
        // The trailing slash is deliberate: UserDataFolder drops it, while
        // DataFolderOrProgramFolder ends in exactly one.
        qputenv("XDG_DATA_HOME", "/srv/data/");
        // Without this variable the autostart folder falls back to .config below HOME.
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(UserDataFolder(), std::string("/srv/data"));
        QCOMPARE(DataFolderOrProgramFolder(), std::string("/srv/data/"));
        QCOMPARE(GetAutoStartFolder(), std::string("/home/anna/.config/autostart"));
        // The XDG base directory rules accept absolute paths only, so a relative value counts as
        // not set and the default below HOME applies.
        qputenv("XDG_DATA_HOME", "relative/ignored");
        QCOMPARE(DataFolderOrProgramFolder(), std::string("/home/anna/.local/share/"));
    }

    void stateAndUnitFolders_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("stateHome");
        QTest::addColumn<QByteArray>("configHome");
        QTest::addColumn<QString>("stateFolder");
        QTest::addColumn<QString>("unitFolder");
        QTest::addRow("defaults below home") << QByteArray() << QByteArray() << "/home/anna/.local/state" << "/home/anna/.config/systemd/user";
        // "/srv/state/" loses its slash, and "systemd/user" is appended to the configuration
        // folder.
        QTest::addRow("variables") << QByteArray("/srv/state/") << QByteArray("/srv/config") << "/srv/state" << "/srv/config/systemd/user";
        QTest::addRow("relative ones ignored") << QByteArray("state") << QByteArray("config") << "/home/anna/.local/state" << "/home/anna/.config/systemd/user";
        // clang-format on
    }
    void stateAndUnitFolders() {
        QFETCH(QByteArray, stateHome);
        QFETCH(QByteArray, configHome);
        QFETCH(QString, stateFolder);
        QFETCH(QString, unitFolder);
        qputenv("HOME", "/home/anna");
        // An empty QByteArray sets the variable to an empty value and doesn't remove it, so the
        // "defaults below home" row shows that empty counts as not set.
        qputenv("XDG_STATE_HOME", stateHome);
        qputenv("XDG_CONFIG_HOME", configHome);
        QCOMPARE(QString::fromStdString(GetStateFolder()), stateFolder);
        QCOMPARE(QString::fromStdString(GetUserUnitFolder()), unitFolder);
        qunsetenv("XDG_STATE_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }

    void displayFromTheEnvironment_data() {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<bool>("has");
        // Both variables exist but are empty here, and that must not pass for a display.
        QTest::addRow("none") << QByteArray() << QByteArray() << false;
        QTest::addRow("X11") << QByteArray(":0") << QByteArray() << true;
        QTest::addRow("Wayland") << QByteArray() << QByteArray("wayland-0") << true;
    }
    void displayFromTheEnvironment() {
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, wayland);
        QFETCH(bool, has);
        const QByteArray oldDisplay = qgetenv("DISPLAY"), oldWayland = qgetenv("WAYLAND_DISPLAY");
        qputenv("DISPLAY", display);
        qputenv("WAYLAND_DISPLAY", wayland);
        QCOMPARE(HasDisplay(), has);
        qputenv("DISPLAY", oldDisplay);
        qputenv("WAYLAND_DISPLAY", oldWayland);
    }

    void appErrorFile() {
        qputenv("XDG_DATA_HOME", "/srv/data");
        // The log is named after the running program, so this name has to change along with the
        // test executable's.
        std::string expected = "/srv/data/ZAV Software/ZAV Ruduroz/tst_UserFolders_Err.log";
        QCOMPARE(ErrorLogPathBelowDataFolder("/ZAV Software/ZAV Ruduroz/"), expected);
        // Slashes around the given folder are optional: both spellings lead to the same path.
        QCOMPARE(ErrorLogPathBelowDataFolder("ZAV Software/ZAV Ruduroz"), expected);
        // Once the data folder is the program's own location, no path below it is given and the
        // result is an empty string.
        qputenv("XDG_DATA_HOME", GetApplicationPath().c_str());
        QCOMPARE(ErrorLogPathBelowDataFolder("/ZAV Software/ZAV Ruduroz/"), std::string());
    }
};

QTEST_GUILESS_MAIN(TestUZavTools)
#include "tst_UserFolders.moc"
