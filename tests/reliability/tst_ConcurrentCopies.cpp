// Two copies of the program committing to one data file at the same time: the login check
// removing passed appointments from "Once" while the editor saves all sections, "Once"
// included. Each commit leaves a whole file and neither copy undoes the other's last commit;
// each worker verifies that after every commit of its own.
#include "DataHome.h"
#include "WorkerProcess.h"

#include <QTest>

class TestConcurrentCopies : public QObject {
    Q_OBJECT
private slots:
    void checkAndEditorCommitAtOnce() {
        DataHome home;
        home.writeLines({"[Once]", "Row1=31.12.2099,Zukunft"});
        bool ok = false;
        int rounds = qEnvironmentVariableIntValue("ZAV_CONCURRENT_ROUNDS", &ok);
        if (!ok)
            rounds = 150;
        const QString rows = QStringLiteral("40");

        QProcess editor, check;
        editor.start(Worker::path(), {"editor", QString::number(rounds), rows});
        check.start(Worker::path(), {"check", QString::number(rounds), rows});
        QVERIFY(editor.waitForStarted() && check.waitForStarted());
        editor.write("g");
        check.write("g");
        // Flushed to both before either is waited for: QProcess writes only inside its waits.
        QVERIFY(editor.waitForBytesWritten() && check.waitForBytesWritten());
        QVERIFY(editor.waitForFinished(240000));
        QVERIFY(check.waitForFinished(240000));
        QVERIFY2(editor.exitCode() == 0, editor.readAllStandardError().constData());
        QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());

        // The last commit of each is there: the editor's last save, and "Once" cleaned.
        const QByteArray file = home.readDataFile();
        const int last = rounds - 1;
        QVERIFY(file.contains("[Once]\r\nRow1=31.12.2099,Zukunft\r\nRow2=01.06.2099,Editor " +
                              QByteArray::number(last) + "\r\n"));
        QVERIFY(!file.contains("vergangen"));
        QVERIFY(file.contains("Round=" + QByteArray::number(last) + "\r\n"));
        QVERIFY(file.contains("BeforeDate=" + QByteArray::number(last % 15) + "\r\n"));
        QCOMPARE(file.count("Zeile "), 40);
        QCOMPARE(file.count("Termin E" + QByteArray::number(last) + " "), 40);
        QCOMPARE(Worker::tempFilesIn(home.dataFolder()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestConcurrentCopies)
#include "tst_ConcurrentCopies.moc"
