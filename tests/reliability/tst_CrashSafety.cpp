// A process killed while it saves a large data file leaves the old or the new file, byte for
// byte, and nothing that trips the next save.
#include "DataHome.h"
#include "WorkerProcess.h"

#include <QElapsedTimer>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <random>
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
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_CrashSafety.moc"
