// The whole program in a real X server: an error escaping a window's event handling reaches the
// exception dialog, the program goes on, and the error log holds the report.
#include "DataHome.h"
#include "XDriver.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

class TestErrorDialogProgram : public QObject {
    Q_OBJECT
private slots:
    void failedSaveShowsTheDialogAndLogsTheReport() {
        DataHome home;
        // The data file links into a folder that is not there: it reads as empty, and the save
        // in "&Beenden" cannot write it.
        QVERIFY(QDir().mkpath(home.dataFolder()));
        QVERIFY(QFile::link(home.root() + QStringLiteral("/missing/ZAVTerm.ini"), home.dataFile()));
        QProcess program;
        program.start(QStringLiteral(RUDUROZ_BIN), {});
        auto stop = qScopeGuard([&] {
            if (program.state() != QProcess::NotRunning) {
                program.kill();
                program.waitForFinished();
            }
        });

        QString editor = XDriver::waitForWindow(QStringLiteral("ZAV Ruduroz 1.4"));
        QVERIFY2(!editor.isEmpty(), "editor window missing");
        XDriver::pressKeys(editor, {QStringLiteral("alt+b")});
        QString dialog = XDriver::waitForWindow(QStringLiteral("ZAV Ruduroz - Anwendungsfehler"));
        QVERIFY2(!dialog.isEmpty(), "exception dialog missing");
        // Esc leaves the dialog open; Enter closes it, and the editor stays.
        XDriver::pressKeys(dialog, {QStringLiteral("Escape")});
        QThread::msleep(300);
        QVERIFY(XDriver::windowsTitled(QStringLiteral("ZAV Ruduroz - Anwendungsfehler")).contains(dialog));
        XDriver::pressKeys(dialog, {QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(XDriver::windowsTitled(QStringLiteral("ZAV Ruduroz - Anwendungsfehler")).isEmpty(),
                                 XDriver::PatienceMs);
        QVERIFY(XDriver::windowsTitled(QStringLiteral("ZAV Ruduroz 1.4")).contains(editor));
        program.terminate();
        QVERIFY(program.waitForFinished(XDriver::PatienceMs));

        QFile log(home.dataFolder() + QStringLiteral("/Ruduroz_Err.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"));
        const QString border(100, QLatin1Char('='));
        const QString delimiter(100, QLatin1Char('-'));
        QCOMPARE(lines[0], border);
        QVERIFY2(QRegularExpression(QStringLiteral("^= \\d\\d\\.\\d\\d\\.\\d{4}( \\d\\d:\\d\\d:\\d\\d)? +=$"))
                     .match(lines[1])
                     .hasMatch(),
                 qPrintable(lines[1]));
        QCOMPARE(lines[1].size(), 100);
        QCOMPARE(lines[2], border);
        QCOMPARE(lines[3], QStringLiteral("Unable to write to %1.").arg(home.dataFile()));
        QCOMPARE(lines[4], QString());
        QCOMPARE(lines[5], QStringLiteral("Exception class: EIniFileException"));
        const QRegularExpressionMatch address =
            QRegularExpression(
                QStringLiteral("^Exception address: ([0-9A-F]{8,16}) \\(libRuduroz\\w+\\.so\\+0x[0-9A-F]+\\)$"))
                .match(lines[6]);
        QVERIFY2(address.hasMatch(), qPrintable(lines[6]));
        QCOMPARE(lines[7], delimiter);
        QVERIFY(lines[8].startsWith(QStringLiteral("Stack list, generated ")));
        QVERIFY(lines[9].startsWith(QStringLiteral("[%1]").arg(address.captured(1))));
        // The handler that raised it, named with its source line.
        const QRegularExpression handlerFrame(
            QStringLiteral("^\\[[0-9A-F]+\\] EditorWindow::SaveAndClose\\(\\) \\(Line \\d+, \"EditorWindow.cpp\"\\)$"));
        QVERIFY2(lines.indexOf(handlerFrame) > 8, qPrintable(lines.join('\n')));
        QVERIFY(lines.indexOf(QRegularExpression(QStringLiteral("System   : .*"))) > 9);
        qsizetype controls = lines.indexOf(QStringLiteral("Active Controls hiearchy:"));
        QVERIFY2(controls > 9, qPrintable(lines.join('\n')));
        QVERIFY(lines.last().isEmpty());
        QCOMPARE(lines[lines.size() - 2], delimiter);
        QCOMPARE(lines.count(border), 2);
    }
};

QTEST_GUILESS_MAIN(TestErrorDialogProgram)
#include "tst_ErrorDialogProgram.moc"
