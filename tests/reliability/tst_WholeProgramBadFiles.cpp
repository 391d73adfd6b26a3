// The login check as the whole program (Ruduroz /t) on data files that are no data files, run
// without a display: it reads them cleanly and shows nothing (exit code 0), or, where the file
// cannot be read at all, reports that on standard error and ends with exit code 1; either way
// it leaves the file as it was. Peak memory of the whole program is measured with wait4.
#include "DataHome.h"
#include "Utf16Text.h"

#include <QDir>
#include <QTest>

#include <clocale>
#include <cstring>
#include <grp.h>
#include <locale.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct ProgramRun {
    int exitCode = -1; // -1 when it did not end normally
    long peakRssKb = 0;
    QByteArray errors;
};

// Ruduroz (with /t unless `editor`) without a display, as an ordinary user when `asUser`
// (root reads every file); stderr is collected. Ends by SIGALRM after two minutes.
ProgramRun runProgram(const char* program = RUDUROZ_BIN, bool editor = false, bool asUser = false) {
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
        if (asUser && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(126);
        ::execl(program, program, editor ? nullptr : "/t", static_cast<char*>(nullptr));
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

// The reason as the program gives it: it reads the file before anything sets a locale.
QString reasonText(int error) {
    locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    QString text = QString::fromLocal8Bit(::strerror_l(error, c));
    ::freelocale(c);
    return text;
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
    void readsTheFileOrReportsItAndLeavesIt_data() {
        // clang-format off
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reported"); // on standard error, after "Unable to read <file>: "
        QTest::addRow("random bytes") << "random" << 0 << "";
        QTest::addRow("NUL bytes") << "nul" << 0 << "";
        QTest::addRow("10 MB single line") << "line" << 0 << "";
        QTest::addRow("100 MB file") << "100 MB" << 0 << "";
        QTest::addRow("data file is a folder") << "folder" << 1 << reasonText(EISDIR);
        QTest::addRow("data file is a pipe") << "fifo" << 1 << "not a regular file";
        QTest::addRow("data file without read permission") << "mode000" << 1 << reasonText(EACCES);
        QTest::addRow("UTF-32 text") << "utf32" << 1 << "UTF-32 text is not supported";
        QTest::addRow("UTF-16 text cut after an odd byte") << "utf16 odd" << 1 << "UTF-16 text with an odd number of bytes";
        QTest::addRow("UTF-16 text without a byte-order mark") << "utf16 without mark" << 1 << "UTF-16 text without a byte-order mark is not supported";
        // clang-format on
    }
    void readsTheFileOrReportsItAndLeavesIt() {
        QFETCH(QString, kind);
        QFETCH(int, exitCode);
        QFETCH(QString, reported);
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
        else if (kind == "mode000")
            bytes = "[Once]\r\nRow1=01.01.2000,vergangen\r\n";
        else if (kind == "utf32")
            bytes = QByteArray("\xFF\xFE\0\0[\0\0\0O\0\0\0n\0\0\0c\0\0\0e\0\0\0]\0\0\0", 28);
        else if (kind == "utf16 odd")
            bytes = QByteArray("\xFF\xFE[\0O\0n\0c\0e\0]\0\r\0\n\0R", 19);
        else if (kind == "utf16 without mark") // a passed appointment the check would clean
            bytes = utf16(QStringLiteral("[Once]\r\nRow1=01.01.2000,vergangen\r\n")).mid(2);
        if (kind == "folder") {
            QVERIFY(QDir().mkpath(home.dataFile()));
        } else if (kind == "fifo") {
            QVERIFY(QDir().mkpath(home.dataFolder()));
            QCOMPARE(::mkfifo(home.dataFile().toLocal8Bit().constData(), 0666), 0);
        } else {
            home.writeDataFile(bytes);
        }
        if (kind == "mode000") {
            QCOMPARE(::chmod(home.dataFile().toLocal8Bit().constData(), 0), 0);
            for (QString folder = home.dataFolder(); folder.size() >= home.root().size();
                 folder = QFileInfo(folder).path())
                QCOMPARE(::chmod(folder.toLocal8Bit().constData(), 0777), 0);
        }

        ProgramRun run = runProgram(RUDUROZ_BIN, false, kind == "mode000");
        QCOMPARE(run.exitCode, exitCode);
        if (reported.isEmpty()) {
            QCOMPARE(run.errors, QByteArray());
        } else {
            const QString message = "Unable to read " + home.dataFile() + ": " + reported;
            QVERIFY2(QString::fromLocal8Bit(run.errors).contains(message), run.errors.constData());
        }
        if (kind == "folder")
            QVERIFY(QFileInfo(home.dataFile()).isDir());
        else if (kind == "fifo")
            QVERIFY(QFileInfo(home.dataFile()).exists() && !QFileInfo(home.dataFile()).isFile());
        else if (kind == "mode000")
            QVERIFY((::chmod(home.dataFile().toLocal8Bit().constData(), 0644), home.readDataFile() == bytes));
        else
            QVERIFY2(home.readDataFile() == bytes, "the data file changed");
        qInfo("Ruduroz /t, %s: peak RSS %ld kB for a file of %lld kB", QTest::currentDataTag(), run.peakRssKb,
              static_cast<long long>(bytes.size() / 1024));
    }

    // Without its windows library the editor cannot open: it says so and ends with 1.
    void editorWithoutItsWindowsLibrary() {
        QTemporaryDir folder;
        const QString bin = QFileInfo(QStringLiteral(RUDUROZ_BIN)).path();
        for (const char* file : {"Ruduroz", "libRudurozCore.so"})
            QVERIFY(QFile::copy(bin + "/" + file, folder.filePath(file)));
        DataHome home;
        ProgramRun run = runProgram(qPrintable(folder.filePath("Ruduroz")), true);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains("Cannot load the user interface"), run.errors.constData());
    }
};

QTEST_GUILESS_MAIN(TestWholeProgramBadFiles)
#include "tst_WholeProgramBadFiles.moc"
