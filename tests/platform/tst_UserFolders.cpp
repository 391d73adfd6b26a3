#include "core/platform/ProgramFile.h"
#include "core/platform/UserFolders.h"
#include "core/text/Words.h"

#include <QTest>
#include <cstdlib>

class TestUZavTools : public QObject {
    Q_OBJECT
private slots:
    void makePath_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addRow("no separator") << "/daten"
                                      << "/daten/";
        QTest::addRow("has separator") << "/daten/"
                                       << "/daten/";
        QTest::addRow("empty") << ""
                               << "";
    }
    void makePath() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(QString::fromStdString(MakePath(in.toStdString())), out);
    }

    void extractFileNameWithoutExt_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addRow("dot in folder only") << "/a.b/datei"
                                            << "datei";
        QTest::addRow("last extension only") << "archiv.tar.gz"
                                             << "archiv.tar";
        QTest::addRow("program") << "/opt/ruduroz/Ruduroz"
                                 << "Ruduroz";
    }
    void extractFileNameWithoutExt() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(QString::fromStdString(ExtractFileNameWithoutExt(in.toStdString())), out);
    }

    void words_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("word");
        QTest::addRow("first word") << 1 << "24.12.,Weihnachten" << 1 << "24.12.";
        QTest::addRow("second word") << 2 << "24.12.,Weihnachten" << 8 << "Weihnachten";
        QTest::addRow("leading delimiter skipped") << 1 << ",Geburtstag" << 2 << "Geburtstag";
        QTest::addRow("lone comma") << 1 << "," << 0 << "";
        QTest::addRow("no delimiter") << 1 << "24.12." << 1 << "24.12.";
        QTest::addRow("word zero") << 0 << "a,b" << 0 << "";
        QTest::addRow("empty text") << 1 << "" << 0 << "";
        QTest::addRow("repeated delimiters") << 3 << ",,a,,b,,,c," << 10 << "c";
        QTest::addRow("beyond last word") << 4 << "a,b,c" << 0 << "";
    }
    void words() {
        QFETCH(int, n);
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QString, word);
        std::string s = text.toStdString();
        QCOMPARE(int(WordPosition(n, s, ",")), position);
        QCOMPARE(QString::fromStdString(ExtractWord(n, s, ",")), word);
    }

    // Positions beyond 255 once wrapped around and picked the wrong word.
    void wordsBeyond255Characters() {
        std::string text = std::string(300, 'x') + "," + std::string(3000, 'y') + ",z";
        QCOMPARE(WordPosition(3, text, ","), 3303u);
        QCOMPARE(ExtractWord(2, text, ","), std::string(3000, 'y'));
        QCOMPARE(WordCount(text, ","), 3u);
    }

    void wordCount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addRow("empty") << "" << 0;
        QTest::addRow("limiters only") << "\r\r" << 0;
        QTest::addRow("blank lines dropped") << "a\r\r\rb\r" << 2;
    }
    void wordCount() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(int(WordCount(text.toStdString(), "\r")), count);
    }

    void specialFolders() {
        qputenv("HOME", "/home/anna");
        qputenv("XDG_DATA_HOME", "/srv/data/");
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(GetSpecialFolder(CSIDL_APPDATA), std::string("/srv/data"));
        QCOMPARE(GetAppDataDir(), std::string("/srv/data/"));
        QCOMPARE(GetSpecialFolder(CSIDL_STARTUP), std::string("/home/anna/.config/autostart"));
        qputenv("XDG_DATA_HOME", "relative/ignored");
        QCOMPARE(GetAppDataDir(), std::string("/home/anna/.local/share/"));
        QCOMPARE(GetSpecialFolder(99), std::string());
    }

    void stateAndUnitFolders_data() {
        QTest::addColumn<QByteArray>("stateHome");
        QTest::addColumn<QByteArray>("configHome");
        QTest::addColumn<QString>("stateFolder");
        QTest::addColumn<QString>("unitFolder");
        QTest::addRow("defaults below home") << QByteArray() << QByteArray() << "/home/anna/.local/state"
                                             << "/home/anna/.config/systemd/user";
        QTest::addRow("variables") << QByteArray("/srv/state/") << QByteArray("/srv/config") << "/srv/state"
                                   << "/srv/config/systemd/user";
        QTest::addRow("relative ones ignored")
            << QByteArray("state") << QByteArray("config") << "/home/anna/.local/state"
            << "/home/anna/.config/systemd/user";
    }
    void stateAndUnitFolders() {
        QFETCH(QByteArray, stateHome);
        QFETCH(QByteArray, configHome);
        QFETCH(QString, stateFolder);
        QFETCH(QString, unitFolder);
        qputenv("HOME", "/home/anna");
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
        std::string expected = "/srv/data/ZAV Software/ZAV Ruduroz/tst_UserFolders_Err.log";
        QCOMPARE(SetAppErrorFile("/ZAV Software/ZAV Ruduroz/"), expected);
        QCOMPARE(SetAppErrorFile("ZAV Software/ZAV Ruduroz"), expected);
        qputenv("XDG_DATA_HOME", GetApplicationPath().c_str());
        QCOMPARE(SetAppErrorFile("/ZAV Software/ZAV Ruduroz/"), std::string());
    }
};

QTEST_GUILESS_MAIN(TestUZavTools)
#include "tst_UserFolders.moc"
