// The login check as the whole program (Ruduroz /t) on data files that are no data files:
// it reads them cleanly, shows nothing (so it needs no display), ends with exit code 0 and
// leaves the file as it was. Peak memory of the whole program is measured with wait4.
#include "DataHome.h"

#include <QDir>
#include <QTest>

#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct ProgramRun {
    int exitCode = -1; // -1 when it did not end normally
    long peakRssKb = 0;
    QByteArray errors;
};

// Ruduroz /t without a display; stderr is collected. Ends by SIGALRM after two minutes.
ProgramRun runCheck() {
    int err[2];
    if (::pipe(err) != 0)
        qFatal("pipe");
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(err[1], STDERR_FILENO);
        ::close(err[0]);
        ::close(err[1]);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("QT_QPA_PLATFORM");
        ::alarm(120);
        ::execl(RUDUROZ_BIN, RUDUROZ_BIN, "/t", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(err[1]);
    ProgramRun run;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(err[0], buffer, sizeof buffer)) > 0)
        run.errors.append(buffer, n);
    ::close(err[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakRssKb = usage.ru_maxrss;
    return run;
}

QByteArray randomBytes(qsizetype size) {
    std::mt19937 random(14);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// About 100 MB of one-time appointments far ahead: nothing due, nothing passed.
QByteArray hundredMegabytes() {
    QByteArray bytes = "[Once]\r\n";
    bytes.reserve(100 << 20);
    for (int row = 1; bytes.size() < (100 << 20); ++row)
        bytes += "Row" + QByteArray::number(row) + "=31.12.2099,Termin Nummer " + QByteArray::number(row) +
                 " mit etwas Text dabei\r\n";
    return bytes;
}
} // namespace

class TestWholeProgramBadFiles : public QObject {
    Q_OBJECT
private slots:
    void readsCleanlyAndLeavesTheFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addRow("random bytes") << "random";
        QTest::addRow("NUL bytes") << "nul";
        QTest::addRow("10 MB single line") << "line";
        QTest::addRow("data file is a folder") << "folder";
        QTest::addRow("100 MB file") << "100 MB";
    }
    void readsCleanlyAndLeavesTheFile() {
        QFETCH(QString, kind);
        DataHome home;
        QByteArray bytes;
        if (kind == "random")
            bytes = randomBytes(1 << 20);
        else if (kind == "nul")
            bytes = QByteArray(1 << 20, '\0');
        else if (kind == "line")
            bytes = "[Once]\r\nRow1=31.12.2099," + QByteArray(10 << 20, 'x');
        else if (kind == "100 MB")
            bytes = hundredMegabytes();
        if (kind == "folder")
            QVERIFY(QDir().mkpath(home.dataFile()));
        else
            home.writeDataFile(bytes);

        ProgramRun run = runCheck();
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.errors, QByteArray());
        if (kind == "folder")
            QVERIFY(QFileInfo(home.dataFile()).isDir());
        else
            QVERIFY2(home.readDataFile() == bytes, "the data file changed");
        qInfo("Ruduroz /t, %s: peak RSS %ld kB for a file of %lld kB", QTest::currentDataTag(), run.peakRssKb,
              static_cast<long long>(bytes.size() / 1024));
    }
};

QTEST_GUILESS_MAIN(TestWholeProgramBadFiles)
#include "tst_WholeProgramBadFiles.moc"
