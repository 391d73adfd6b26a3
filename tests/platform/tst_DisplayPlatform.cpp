// The window system the program asks Qt for, and the beep each one gets.
#include "gui/platform/DisplayPlatform.h"
#include "gui/platform/SystemBeep.h"

#include <QTest>

// QVariant has to know Route before a test table can hold it. Without this line, addColumn and
// QFETCH for the "route" column in beepRoute would not compile.
Q_DECLARE_METATYPE(SystemBeep::Route)

class TestDisplayPlatform : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs a slot named X_data first and then X once per row, so column names and types
    // here must match the QFETCH lines of preferredPlatform.
    void preferredPlatform_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("xServer");
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<QString>("expected");
        QTest::addRow("X11 session") << "" << true << false << "xcb";
        // X goes before Wayland: with both flags true the answer is xcb, and wayland is expected
        // only once xServer is false, as in the next row.
        QTest::addRow("Wayland session with Xwayland") << "" << true << true << "xcb";
        QTest::addRow("Wayland without X server") << "" << false << true << "wayland";
        QTest::addRow("no display at all: Qt reports it") << "" << false << false << "";
        QTest::addRow("the user's choice stands") << "wayland" << true << true << "";
        QTest::addRow("also a list of choices") << "wayland;xcb" << true << false << "";
    }
    void preferredPlatform() {
        QFETCH(QString, chosen);
        QFETCH(bool, xServer);
        QFETCH(bool, wayland);
        QFETCH(QString, expected);
        const DisplayEnvironment environment{chosen.toStdString(), xServer, wayland};
        QCOMPARE(QString::fromStdString(PreferredPlatform(environment)), expected);
    }

    void argumentsKeepTheUsersChoice_data() {
        // clang-format off
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("variable set") << QStringList{"Ruduroz", "/t"} << QByteArray("offscreen") << QStringList{"Ruduroz", "/t"};
        QTest::addRow("argument given") << QStringList{"Ruduroz", "-platform", "offscreen"} << QByteArray() << QStringList{"Ruduroz", "-platform", "offscreen"};
        // clang-format on
    }
    void argumentsKeepTheUsersChoice() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, variable);
        QFETCH(QStringList, expected);
        const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
        // An empty value stands for no variable at all, so the "argument given" row tests the
        // -platform argument on its own, even if the test run itself has QT_QPA_PLATFORM set.
        if (variable.isEmpty())
            qunsetenv("QT_QPA_PLATFORM");
        else
            qputenv("QT_QPA_PLATFORM", variable);
        std::vector<QByteArray> bytes;
        std::vector<char*> argv;
        for (const QString& argument : arguments)
            bytes.push_back(argument.toLocal8Bit());
        // argv points into the buffers that bytes owns. It is filled in a second loop, once bytes
        // has stopped growing, and bytes must live as long as those pointers are read.
        for (QByteArray& b : bytes)
            argv.push_back(b.data());
        PlatformArguments platform(static_cast<int>(argv.size()), argv.data());
        // Written back before the first QCOMPARE, because a failing one returns from the function
        // at once. The arguments are read only after this, so PlatformArguments has to decide in
        // its constructor.
        qputenv("QT_QPA_PLATFORM", saved);
        QStringList result;
        for (int i = 0; i < platform.Argc(); ++i)
            result << QString::fromLocal8Bit(platform.Argv()[i]);
        QCOMPARE(result, expected);
        // The vector passed in has no null pointer after its last entry, so the terminator
        // expected here has to come from PlatformArguments.
        QCOMPARE(platform.Argv()[platform.Argc()], nullptr);
    }

    // No X server where DISPLAY points, a Wayland socket beside: Wayland, asked for by argument.
    void noXServerFallsBackToWayland() {
        const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
        qunsetenv("QT_QPA_PLATFORM");
        qputenv("DISPLAY", ":99999");
        // Just the variable is set; the test creates no socket of that name.
        qputenv("WAYLAND_DISPLAY", "wayland-test");
        char name[] = "Ruduroz";
        char* argv[] = {name, nullptr};
        PlatformArguments platform(1, argv);
        qputenv("QT_QPA_PLATFORM", saved);
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
        // One argument grows to three: the program name, "-platform" and "wayland".
        QCOMPARE(platform.Argc(), 3);
        QCOMPARE(QByteArray(platform.Argv()[1]), QByteArray("-platform"));
        QCOMPARE(QByteArray(platform.Argv()[2]), QByteArray("wayland"));
    }

    void beepRoute_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<SystemBeep::Route>("route");
        QTest::addRow("X11: the X server's bell") << "xcb" << SystemBeep::Route::Bell;
        QTest::addRow("Wayland: the sound theme") << "wayland" << SystemBeep::Route::EventSound;
        // A variant of the platform name must take the same route as plain "wayland".
        QTest::addRow("Wayland with EGL") << "wayland-egl" << SystemBeep::Route::EventSound;
        QTest::addRow("no one to hear") << "offscreen" << SystemBeep::Route::Silent;
    }
    void beepRoute() {
        QFETCH(QString, platform);
        QFETCH(SystemBeep::Route, route);
        QCOMPARE(SystemBeep::RouteFor(platform), route);
    }

    void eventIds() {
        QCOMPARE(QByteArray(SystemBeep::EventId(SystemBeep::Sound::Message)), QByteArray("dialog-information"));
        QCOMPARE(QByteArray(SystemBeep::EventId(SystemBeep::Sound::Refused)), QByteArray("bell"));
        QCOMPARE(QByteArray(SystemBeep::EventId(SystemBeep::Sound::Error)), QByteArray("dialog-error"));
    }
};

// Starts a QCoreApplication and no GUI application, so Qt loads no platform plugin and the tests
// can change DISPLAY and QT_QPA_PLATFORM freely, even on a machine without a screen.
QTEST_GUILESS_MAIN(TestDisplayPlatform)
#include "tst_DisplayPlatform.moc"
