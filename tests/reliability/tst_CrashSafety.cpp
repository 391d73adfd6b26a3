// A process killed while it saves a large data file leaves the old or the new file, byte for
// byte, and nothing that trips the next save. A process killed while it replaces any of the
// program's files leaves a temporary file at most, which the next replacement of that kind
// removes.
#include "DataHome.h"
#include "KillAtRename.h"
#include "SystemctlStandIn.h"
#include "WorkerProcess.h"
#include "core/platform/AutoStart.h"
#include "core/platform/UserFolders.h"
#include "core/reminder/LastCheck.h"
#include "core/store/DataFile.h"

#include <QElapsedTimer>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <random>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int Rows = 8000; // about 550 kB, a hundred times a full household calendar

void pause(qint64 ns) {
    timespec wait{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &wait, &wait) == EINTR) {
    }
}

// `StoreWorker loop` with its stdout on a pipe.
class LoopingWorker {
public:
    LoopingWorker() {
        int out[2];
        if (::pipe(out) != 0)
            qFatal("pipe");
        QByteArray program = Worker::path().toLocal8Bit();
        QByteArray rows = QByteArray::number(Rows);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execl(program.constData(), program.constData(), "loop", rows.constData(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        out_ = out[0];
    }
    ~LoopingWorker() {
        kill();
        ::close(out_);
    }
    // Blocks until the worker reports `c` ("s" a commit starts, "." it ended); false at its end.
    bool waitFor(char c) {
        char got;
        while (::read(out_, &got, 1) == 1) {
            saves += got == '.';
            if (got == c)
                return true;
        }
        return false;
    }
    void kill() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        while (waitFor('.')) {
        }
    }
    int saves = 0;

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

// One replacement of a file of the given kind; `round` tells their contents apart.
void replace(const QString& kind, int round) {
    using namespace std::chrono;
    const std::string program = "/opt/Ruduroz" + std::to_string(round);
    if (kind == "data file") {
        DataFile file(DataFileName);
        file.WriteInteger("Information", "Round", round);
        file.UpdateFile();
    } else if (kind == "state file") {
        const year_month_day day = year(2026) / June / std::chrono::day(unsigned(round));
        if (!WriteLastCheck(LastCheckFileName(), LastCheck{day, day}))
            throw std::runtime_error("state file not written");
    } else if (kind == "autostart entry") {
        CreateAutoStartEntry(GetAutoStartFolder(), program);
    } else {
        CreateDailyCheck(GetUserUnitFolder(), program);
    }
}

QByteArray contentOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

int envOr(const char* name, int fallback) {
    bool ok = false;
    int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}
} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT
private slots:
    void killedWhileSavingLeavesOldOrNewFile() {
        DataHome home;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(Worker::run({"save", "B", QString::number(Rows)}), 0);
        const QByteArray b = home.readDataFile();
        QCOMPARE(Worker::run({"save", "A", QString::number(Rows)}), 0);
        const QByteArray a = home.readDataFile();
        const qint64 saveNs = timer.nsecsElapsed() / 2;
        QVERIFY(a != b);
        QVERIFY(a.size() > 500000);

        // The duration of one commit, from its start to the rename.
        qint64 commitNs = 0;
        {
            LoopingWorker worker;
            QVERIFY(worker.waitFor('s'));
            QElapsedTimer commit;
            commit.start();
            QVERIFY(worker.waitFor('.'));
            commitNs = commit.nsecsElapsed();
        }

        const int rounds = envOr("ZAV_CRASH_ROUNDS", 200);
        const unsigned seed = static_cast<unsigned>(envOr("ZAV_CRASH_SEED", 20261214));
        std::mt19937 random(seed);
        // Every other kill falls anywhere in about the first save; the others into a commit,
        // the stretch where the file on disk is being replaced.
        std::uniform_int_distribution<qint64> anywhere(0, 2 * saveNs), inCommit(0, commitNs + commitNs / 2);
        int saves = 0, midWrite = 0, maxTemp = 0;
        for (int round = 0; round < rounds; ++round) {
            {
                LoopingWorker worker;
                if (round % 2 == 0) {
                    pause(anywhere(random));
                } else {
                    QVERIFY(worker.waitFor('s'));
                    pause(inCommit(random));
                }
                worker.kill();
                saves += worker.saves;
            }
            int temp = int(Worker::tempFilesIn(home.dataFolder()).size());
            midWrite += temp > 0;
            maxTemp = std::max(maxTemp, temp);
            const QByteArray now = home.readDataFile();
            QVERIFY2(now == a || now == b, qPrintable(QStringLiteral("round %1 (seed %2): the file is %3 bytes, "
                                                                     "neither the old nor the new content")
                                                          .arg(round)
                                                          .arg(seed)
                                                          .arg(now.size())));
        }
        // A kill leaves at most its own temporary file: the next save removes it first.
        QVERIFY(maxTemp <= 1);

        QCOMPARE(Worker::run({"save", "B", QString::number(Rows)}), 0);
        QCOMPARE(home.readDataFile(), b);
        QCOMPARE(Worker::tempFilesIn(home.dataFolder()), QStringList());
        qInfo("%d rounds (seed %u): %d saves completed before the kills, %d kills left a half-written temporary file",
              rounds, seed, saves, midWrite);
    }

    // A kill between writing the temporary file and renaming it used to leave that file for good
    // beside every file but the data file.
    void tempFileOfAKilledReplacementRemovedByTheNext_data() {
        // clang-format off
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("folder"); // below the data home
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("tempPrefix");
        QTest::addRow("data file") << "data file" << "data/ZAV Software/ZAV Ruduroz" << QStringList{"ZAVTerm.ini", "ZAVTerm.ini.lock"} << "ZAVTerm.ini.tmp-";
        QTest::addRow("state file") << "state file" << "state/ZAV Software/ZAV Ruduroz" << QStringList{"LastCheck", "LastCheck.lock"} << "LastCheck.tmp-";
        const QString entry = QStringLiteral("Ruduroz überprüfen.desktop");
        QTest::addRow("autostart entry") << "autostart entry" << "config/autostart" << QStringList{entry} << "." + entry + ".tmp-";
        QTest::addRow("daily check units") << "daily check units" << "config/systemd/user" << QStringList{"ruduroz-check.service", "ruduroz-check.timer"} << ".ruduroz-check.service.tmp-";
        // clang-format on
    }
    void tempFileOfAKilledReplacementRemovedByTheNext() {
        QFETCH(QString, kind);
        QFETCH(QString, folder);
        QFETCH(QStringList, files);
        QFETCH(QString, tempPrefix);
        DataHome home;
        SystemctlStandIn systemctl;
        const QDir dir(home.root() + "/" + folder);
        replace(kind, 1);
        const QString file = dir.filePath(files.first());
        const QByteArray old = contentOf(file);

        pid_t pid = ::fork();
        if (pid == 0) {
            if (!KillAtRename::arm())
                ::_exit(90);
            try {
                replace(kind, 2);
            } catch (...) {
                ::_exit(91);
            }
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, qPrintable(QString::number(status, 16)));
        QStringList left = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : files)
            left.removeOne(name);
        QCOMPARE(left.size(), 1);
        QVERIFY2(left.first().startsWith(tempPrefix), qPrintable(left.first()));
        QCOMPARE(contentOf(file), old);

        // A user's files that only look like one: another length, a character mkstemp never
        // uses, the other kind's hiding, a folder.
        const QString visiblePrefix = tempPrefix.startsWith('.') ? tempPrefix.mid(1) : tempPrefix;
        const QStringList lookAlikes{tempPrefix + "backup1", tempPrefix + "Ab-12C",
                                     tempPrefix.startsWith('.') ? visiblePrefix + "Abc123"
                                                                : "." + tempPrefix + "Abc123"};
        for (const QString& name : lookAlikes)
            QVERIFY(QFile(dir.filePath(name)).open(QIODevice::WriteOnly));
        QVERIFY(dir.mkdir(tempPrefix + "Fold3r"));
        replace(kind, 3);
        QStringList expected = files + lookAlikes, listed = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
        expected.sort();
        listed.sort();
        QCOMPARE(listed, expected);
        QVERIFY(dir.exists(tempPrefix + "Fold3r"));
        QVERIFY(contentOf(file) != old);
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_CrashSafety.moc"
