// A broken disk and bad data files: the login check and the editor's save each end in the
// program's error or in a clean read, never in a crash, a hang or unbounded memory, and the
// file on disk stays as it was. Each case runs in a child process of its own, so that a size
// limit or a crash stays there and its peak memory can be measured.
#include "DataHome.h"
#include "RecordingWindows.h"

#include "core/errors/Exceptions.h"
#include "core/platform/Clock.h"
#include "core/reminder/DueCheck.h"
#include "core/store/DataFile.h"

#include <QDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <functional>
#include <grp.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono;

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr long MemoryFactor = 30; // shadow memory and the quarantine of freed blocks
#else
constexpr long MemoryFactor = 12;
#endif

std::string Check() {
    RecordingWindows windows;
    RunDueCheck(windows, CheckCaller::Login);
    return "clean: " + std::to_string(windows.Count(RecordingWindows::Window::Reminder)) + " reminders, " +
           std::to_string(windows.Count(RecordingWindows::Window::Information)) + " announced";
}

// What the editor's "Beenden" writes, through the same calls.
std::string Save() {
    DataFile file(DataFileName);
    file.EraseSection("Regular");
    file.WriteString("Regular", "Row1", "24.12.,Heiligabend");
    file.EraseSection("Once");
    file.WriteString("Once", "Row1", ",");
    file.WriteInteger("Information", "BeforeDate", 4);
    file.WriteBool("Information", "AutoCheck", true);
    file.UpdateFile();
    return "saved";
}

// Save, as an ordinary user (65534) in the group 100 that shares the data file.
std::string SaveAsGroupMember() {
    const gid_t shared = 100;
    if (::geteuid() == 0 && (::setgroups(1, &shared) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
        return "could not become an ordinary user";
    return Save();
}

struct ChildResult {
    QString outcome;    // what the operation ended in: "clean: ...", "saved" or the error's text
    int signal = 0;     // the signal that ended the child, 0 when it ended normally
    long peakRssKb = 0; // the child's peak resident memory
};

// Runs `operation` in a forked child under `limitFileSize` (bytes, 0: none). A hang ends by
// SIGALRM after two minutes instead of blocking the test.
ChildResult runInChild(const std::function<std::string()>& operation, rlim_t limitFileSize = 0) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        qFatal("pipe");
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        ::alarm(120);
        if (limitFileSize) {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{limitFileSize, limitFileSize};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::string outcome;
        try {
            outcome = operation();
        } catch (const std::exception& e) {
            outcome = e.what();
        }
        ssize_t written = ::write(pipeFds[1], outcome.data(), outcome.size());
        ::_exit(written == static_cast<ssize_t>(outcome.size()) ? 0 : 3);
    }
    ::close(pipeFds[1]);
    QByteArray outcome;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        outcome.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    return {QString::fromUtf8(outcome), WIFSIGNALED(status) ? WTERMSIG(status) : 0, usage.ru_maxrss};
}

// The state of a path, to compare before and after: a file's bytes, a folder's listing.
QByteArray snapshot(const QString& path) {
    QFileInfo info(path);
    if (info.isSymLink())
        return "link to " + info.symLinkTarget().toUtf8();
    if (info.isDir())
        return "folder: " +
               QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join('|').toUtf8();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "missing";
    return file.readAll();
}

QByteArray randomBytes(qsizetype size, unsigned seed) {
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// A data file of about `size` bytes: one section of recurring appointments, row after row.
QByteArray largeDataFile(qsizetype size) {
    QByteArray bytes = "[Information]\r\nBeforeDate=3\r\n[Regular]\r\n";
    bytes.reserve(size + 100);
    for (int row = 1; bytes.size() < size; ++row)
        bytes += "Row" + QByteArray::number(row) + "=" + QByteArray::number(row % 28 + 1).rightJustified(2, '0') + "." +
                 QByteArray::number(row % 12 + 1).rightJustified(2, '0') + ".,Geburtstag Nummer " +
                 QByteArray::number(row) + " mit etwas Text\r\n";
    return bytes;
}

QString unableToWrite(const DataHome& home) {
    return QStringLiteral("Unable to write to ") + home.dataFile();
}
} // namespace

class TestFaults : public QObject {
    Q_OBJECT
    long baselineKb_ = 0;

private slots:
    void initTestCase() {
        // Today: 20 December 2026, so that "24.12." lies within a window of 14 days.
        Clock::setLocalNowForTesting(LocalDateTime{year(2026) / December / 20});
        baselineKb_ = runInChild([] { return std::string("nothing"); }).peakRssKb;
        qInfo("a child that does nothing: peak RSS %ld kB (counted in every figure below)", baselineKb_);
    }

    void faults_data() {
        // clang-format off
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("expected"); // "" for "Unable to write to <the data file>"

        QTest::addRow("disk full (size limit), check") << "passed, large" << "check" << "";
        QTest::addRow("disk full (size limit), save") << "passed, large" << "save" << "";
        // A link to a device is followed: the device is no data file to read or replace.
        QTest::addRow("data file is /dev/full, check") << "/dev/full" << "check" << "<unreadable> not a regular file";
        QTest::addRow("data file is /dev/full, save") << "/dev/full" << "save" << "<unreadable> not a regular file";
        QTest::addRow("folder cannot be created, check") << "blocked folder" << "check" << "clean: 0 reminders, 0 announced";
        QTest::addRow("folder cannot be created, save") << "blocked folder" << "save" << "";
        QTest::addRow("data file is a folder, check") << "folder" << "check" << "<unreadable> " + QString::fromLocal8Bit(std::strerror(EISDIR));
        QTest::addRow("data file is a folder, save") << "folder" << "save" << "<unreadable> " + QString::fromLocal8Bit(std::strerror(EISDIR));
        // The rename would split the file from its other name, or take it from its owner.
        QTest::addRow("data file with a second hard link, save") << "hard link" << "save" << "<refused> the file has other hard links";
        QTest::addRow("another user's file shared with a group, save by a member") << "shared" << "save as group member" << "<refused> the file belongs to another user";
        QTest::addRow("random bytes, check") << "random" << "check" << "clean: 0 reminders, 0 announced";
        QTest::addRow("NUL bytes, check") << "nul" << "check" << "clean: 0 reminders, 0 announced";
        QTest::addRow("invalid date, check") << "invalid date" << "check" << "'31.04.2004' is not a valid date";
        QTest::addRow("10 MB single line, check") << "long line" << "check" << "clean: 1 reminders, 0 announced";
        // 1 784 663 appointments, of which those from 20 to 23 December are due
        QTest::addRow("100 MB file, check") << "100 MB" << "check" << "clean: 21246 reminders, 0 announced";
        // clang-format on
    }

    void faults() {
        QFETCH(QString, setup);
        QFETCH(QString, operation);
        QFETCH(QString, expected);
        DataHome home;
        QDir().mkpath(home.dataFolder());
        rlim_t limit = 0;
        QString watched = home.dataFile();
        if (setup == "passed, large") {
            QByteArray bytes = largeDataFile(200000) + "[Once]\r\nRow1=01.01.2000,vergangen\r\n";
            home.writeDataFile(bytes);
            limit = 64; // smaller than any file either operation writes
        } else if (setup == "/dev/full") {
            QVERIFY(QFile::link("/dev/full", home.dataFile()));
        } else if (setup == "blocked folder") {
            QDir(home.dataDir()).removeRecursively();
            QDir().mkpath(home.dataDir());
            QFile blocker(home.dataDir() + "/ZAV Software");
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.write("a plain file where the folder belongs");
            watched = blocker.fileName();
        } else if (setup == "folder") {
            QDir().mkpath(home.dataFile() + "/inside");
        } else if (setup == "hard link") {
            home.writeLines({"[Regular]", "Row1=24.12.,Heiligabend"});
            QCOMPARE(::link(qPrintable(home.dataFile()), qPrintable(home.dataFolder() + "/Sicherung.ini")), 0);
        } else if (setup == "shared") {
            if (::geteuid() != 0)
                QSKIP("only root can give the data file to another user");
            home.writeLines({"[Regular]", "Row1=24.12.,Heiligabend"});
            QCOMPARE(::chown(qPrintable(home.dataFile()), 1234, 100), 0);
            QCOMPARE(::chmod(qPrintable(home.dataFile()), 0660), 0);
            for (QString folder = home.dataFolder(); folder.size() >= home.root().size();
                 folder = QFileInfo(folder).path())
                QCOMPARE(::chmod(qPrintable(folder), 0777), 0);
        } else if (setup == "random") {
            home.writeDataFile(randomBytes(1 << 20, 8));
        } else if (setup == "nul") {
            home.writeDataFile(QByteArray(1 << 20, '\0'));
        } else if (setup == "invalid date") {
            home.writeLines({"[Once]", "Row1=31.04.2004,Zahnarzt"});
        } else if (setup == "long line") {
            home.writeDataFile("[Information]\r\nBeforeDate=14\r\n[Regular]\r\nRow1=24.12.," +
                               QByteArray(10 << 20, 'x'));
        } else if (setup == "100 MB") {
            home.writeDataFile(largeDataFile(100 << 20));
        }
        const QByteArray before = snapshot(watched);

        ChildResult result = runInChild(operation == "check"  ? Check
                                        : operation == "save" ? Save
                                                              : SaveAsGroupMember,
                                        limit);
        QCOMPARE(result.signal, 0);
        if (expected.isEmpty())
            expected = unableToWrite(home);
        else if (expected.startsWith("<unreadable> "))
            expected = "Unable to read " + home.dataFile() + ": " + expected.mid(13);
        else if (expected.startsWith("<refused> "))
            expected = unableToWrite(home) + ": " + expected.mid(10);
        QCOMPARE(result.outcome, expected);
        QVERIFY2(snapshot(watched) == before, "the file on disk changed");
        struct stat st {};
        QCOMPARE(::stat(qPrintable(watched), &st), 0);
        if (setup == "hard link")
            QCOMPARE(int(st.st_nlink), 2);
        if (setup == "shared")
            QCOMPARE(int(st.st_uid), 1234);
        QVERIFY(QFileInfo(home.dataFolder()).isDir() || setup == "blocked folder");
        if (setup != "folder" && setup != "blocked folder")
            QCOMPARE(QDir(home.dataFolder()).entryList({"*.tmp-*"}, QDir::Files | QDir::Hidden), QStringList());
        const QFileInfo watchedInfo(watched);
        const long fileKb = watchedInfo.isFile() && !watchedInfo.isSymLink() ? watchedInfo.size() / 1024 : 0;
        qInfo("%s: peak RSS %ld kB above the baseline, for a file of %ld kB", QTest::currentDataTag(),
              result.peakRssKb - baselineKb_, fileKb);
        // Memory grows with the file, by a small factor, and not beyond.
        QVERIFY(result.peakRssKb - baselineKb_ < MemoryFactor * fileKb + 64 * 1024);
    }
};

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_Faults.moc"
