/*
 * Checks the error log byte for byte: how an entry is framed, how line breaks and blanks are
 * normalised, and what happens when the file cannot be opened or is locked. Small helpers build
 * the expected header and replay scripted calls on a log, after which the file is read back and
 * compared. The clock is fixed before each test, so the date in the header is predictable. Tests
 * that write do so in a temporary folder of their own and share no files. The last test covers the
 * global error file name and handler state, which a guard object sets up and clears.
 */
#include "core/errors/ErrorLog.h"
#include "core/errors/ExceptionHandlers.h"
#include "core/platform/Clock.h"
#include "core/platform/ProgramFile.h"
#include "core/platform/UserFolders.h"
#include "core/text/Words.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono;

namespace {
// The width counts only the '=' characters; the CR LF comes on top.
QByteArray border(int w) {
    return QByteArray(w, '=') + "\r\n";
}
// Padding is the width less the four frame characters and the text: at width 100 a 19-character
// stamp gets 77 blanks. At width 20 the result would be -3, so it is held at 0 and the line grows
// beyond the border.
QByteArray stampLine(int w, const QByteArray& text) {
    return "= " + text + QByteArray(std::max<int>(w - 4 - int(text.size()), 0), ' ') + " =\r\n";
}
// The default text has to match the time set in init(); change both together.
QByteArray head(int w, const QByteArray& text = "14.03.2005 09:41:07") {
    return border(w) + stampLine(w, text) + border(w);
}

// A script of log calls: "stamp N", "write TEXT", "open", "close".
void run(ErrorLog& log, const QStringList& script) {
    for (const QString& step : script) {
        // "stamp " and "write " are both six characters long, hence mid(6) in either branch.
        // Whatever follows is taken literally, further blanks and line breaks included. A step
        // that matches no branch is skipped silently, so a typo in a script shows only as missing
        // output.
        if (step.startsWith(QLatin1String("stamp ")))
            log.WriteStamp(step.mid(6).toInt());
        else if (step.startsWith(QLatin1String("write ")))
            log.Write(step.mid(6).toStdString());
        else if (step == QLatin1String("open"))
            log.Open();
        else if (step == QLatin1String("close"))
            log.Close();
    }
}

// A missing file and an empty one both give an empty array, so a comparison with empty bytes does
// not prove that the file exists.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestSimpleExceptionLog : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this before every test function and every data row, so a test may set another
    // time without affecting the next.
    void init() {
        Clock::setLocalNowForTesting(LocalDateTime{2005y / March / 14d, hh_mm_ss<seconds>(9h + 41min + 7s)});
    }
    void cleanup() { Clock::setLocalNowForTesting(std::nullopt); }

    void entryBytes_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("before"); // "-" for no file
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QByteArray>("after");

        QTest::addRow("first entry in a new file") << QByteArray("-") << QStringList{"stamp 100", "write Boom."} << head(100) + "Boom.\r\n";
        QTest::addRow("first entry in an empty file") << QByteArray() << QStringList{"stamp 100", "write Boom."} << head(100) + "Boom.\r\n";
        QTest::addRow("later entry begins with an empty line") << QByteArray("old\r\n") << QStringList{"stamp 100", "write Boom."} << "old\r\n\r\n" + head(100) + "Boom.\r\n";
        // The second stamp finds bytes in the file and so puts an empty line before its header;
        // the first one does not.
        QTest::addRow("two entries in one file") << QByteArray() << QStringList{"stamp 100", "write A", "close", "stamp 100", "write B", "close"} << head(100) + "A\r\n\r\n" + head(100) + "B\r\n";
        QTest::addRow("WriteStamp(0) is 100 wide") << QByteArray() << QStringList{"stamp 0"} << head(100);
        QTest::addRow("WriteStamp(5) is 20 wide") << QByteArray() << QStringList{"stamp 5"} << head(20);
        QTest::addRow("WriteStamp(19) is 20 wide") << QByteArray() << QStringList{"stamp 19"} << head(20);
        QTest::addRow("WriteStamp(30)") << QByteArray() << QStringList{"stamp 30"} << head(30);
        // The control character \x01 at the end of the text is dropped along with the blanks and
        // tabs.
        QTest::addRow("trailing blanks and tabs dropped") << QByteArray() << QStringList{"open", "write a \t \nb\t\x01"} << QByteArray("a\r\nb\r\n");
        // The script's own separator takes one of the three blanks, which leaves two in the text.
        QTest::addRow("leading blanks kept") << QByteArray() << QStringList{"open", "write   x"} << QByteArray("  x\r\n");
        QTest::addRow("lone CR and lone LF become CR LF") << QByteArray() << QStringList{"open", "write a\rb\nc\r\nd"} << QByteArray("a\r\nb\r\nc\r\nd\r\n");
        QTest::addRow("LF CR is two breaks") << QByteArray() << QStringList{"open", "write a\n\rb"} << QByteArray("a\r\n\r\nb\r\n");
        QTest::addRow("final break opens no line") << QByteArray() << QStringList{"open", "write a\r\n"} << QByteArray("a\r\n");
        QTest::addRow("one CR LF is one empty line") << QByteArray() << QStringList{"open", "write \r\n"} << QByteArray("\r\n");
        QTest::addRow("empty lines kept") << QByteArray() << QStringList{"open", "write a\n\n\nb"} << QByteArray("a\r\n\r\n\r\nb\r\n");
        QTest::addRow("empty text writes nothing") << QByteArray() << QStringList{"open", "write "} << QByteArray();
        QTest::addRow("write while closed writes nothing") << QByteArray("x") << QStringList{"write abc"} << QByteArray("x");
        // The explicit open comes first and the stamp follows on a log already open; the
        // separating line is then expected although the file holds nothing.
        QTest::addRow("Open twice: empty line even in an empty file") << QByteArray() << QStringList{"open", "stamp 20"} << "\r\n" + head(20);
        // The blank has no line break after it, so the separating CR LF ends that line instead of
        // adding an empty one.
        QTest::addRow("blank-only file is not empty") << QByteArray(" ") << QStringList{"stamp 20"} << " \r\n" + head(20);
        // The literal is split because a hex escape takes in every hex digit that follows, and the
        // 'f' of "fung" would be read as part of \xbc.
        QTest::addRow("umlauts pass as written") << QByteArray() << QStringList{"open", "write Prüfung"} << QByteArray("Pr\xc3\xbc" "fung\r\n");
        // clang-format on
    }
    void entryBytes() {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, script);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        QString path = dir.filePath("Ruduroz_Err.log");
        // With "-" no file is created, so the log has to make it; an empty value creates a file of
        // zero bytes.
        if (before != "-") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        {
            // The inner scope destroys the log before the file is read, since many scripts end
            // without "close".
            ErrorLog log(path.toStdString());
            run(log, script);
        }
        QCOMPARE(readAll(path), after);
    }

    void midnightStampHasNoTime() {
        Clock::setLocalNowForTesting(LocalDateTime{2005y / March / 14d, hh_mm_ss<seconds>(0s)});
        QTemporaryDir dir;
        QString path = dir.filePath("log");
        // The temporary log is destroyed at the end of this statement, before the file is read
        // back.
        ErrorLog(path.toStdString()).WriteStamp(20);
        QCOMPARE(readAll(path), head(20, "14.03.2005"));
    }

    void dateTimeText_data() {
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("s");
        QTest::addColumn<QString>("text");
        // The year 987 shows that years are padded to four digits.
        QTest::addRow("morning") << 9 << 41 << 7 << "01.02.0987 09:41:07";
        QTest::addRow("midnight") << 0 << 0 << 0 << "01.02.0987";
        QTest::addRow("one second past midnight") << 0 << 0 << 1 << "01.02.0987 00:00:01";
    }
    void dateTimeText() {
        QFETCH(int, h);
        QFETCH(int, m);
        QFETCH(int, s);
        QFETCH(QString, text);
        LocalDateTime at{year(987) / February / 1d, hh_mm_ss<seconds>(hours(h) + minutes(m) + seconds(s))};
        QCOMPARE(QString::fromStdString(DateTimeText(at)), text);
    }

    void longStampIsNotCut() {
        QTemporaryDir dir;
        QString path = dir.filePath("log");
        ErrorLog(path.toStdString()).WriteStamp(20);
        QByteArray bytes = readAll(path);
        QCOMPARE(bytes, head(20)); // "14.03.2005 09:41:07" is 19 > 16 characters
        // Splitting at LF leaves the CR on the line, hence the final 1: 24 bytes, where a line
        // that fitted would have 21.
        QCOMPARE(bytes.split('\n')[1].size(), qsizetype(2 + 19 + 2 + 1));
    }

    void missingFolder_data() {
        QTest::addColumn<QString>("relative");
        QTest::addRow("folder does not exist") << "no/such/folder/log";
        QTest::addRow("a plain file where the folder must be") << "plain/log";
        QTest::addRow("the path is a folder") << "folder";
        // Opening a pipe for writing blocks until a reader comes: the program would freeze.
        QTest::addRow("a pipe without reader") << "pipe";
        // With a reader present, opening the pipe for writing would succeed, so the log must turn
        // it down for not being a regular file.
        QTest::addRow("a pipe with a reader") << "pipe+reader";
    }
    void missingFolder() {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        QFile plain(dir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QCOMPARE(::mkfifo(dir.filePath("pipe").toLocal8Bit().constData(), 0666), 0);
        // O_NONBLOCK lets the reading end open at once although nobody is writing yet.
        int reader = relative == "pipe+reader"
                         ? ::open(dir.filePath("pipe").toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK)
                         : -1;
        auto closeReader = qScopeGuard([&] {
            if (reader >= 0)
                ::close(reader);
        });
        // "pipe+reader" is only a label for the row; the path on disk is "pipe".
        if (relative == "pipe+reader") {
            QVERIFY(reader >= 0);
            relative = "pipe";
        }
        QString path = dir.filePath(relative);
        ErrorLog log(path.toStdString());
        // After a failed open, the later Write and Close must pass without effect.
        log.WriteStamp(100);
        log.Write("text");
        QVERIFY(!log.IsOpen());
        log.Close();
        QCOMPARE(QFileInfo(path).isFile(), false);
        char byte;
        // A read gives 0 or -1 when nothing was sent; 1 would mean that log text had reached the
        // pipe.
        if (reader >= 0)
            QVERIFY(::read(reader, &byte, 1) <= 0);
        // The log must not create missing parent folders.
        QVERIFY(!QFileInfo::exists(dir.filePath("no")));
    }

    void entryDroppedWhileAnotherCopyWrites() {
        QTemporaryDir dir;
        QString path = dir.filePath("log");
        int other = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(other >= 0);
        // A flock lock belongs to the open file description, so this descriptor can stand for
        // another running copy even within one process.
        QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
        {
            ErrorLog log(path.toStdString());
            log.WriteStamp(100);
            log.Write("dropped");
            QVERIFY(!log.IsOpen());
        }
        ::close(other);
        // The entry is lost for good, not held back until the lock is released.
        QCOMPARE(readAll(path), QByteArray());
        ErrorLog log(path.toStdString());
        log.WriteStamp(20);
        QVERIFY(log.IsOpen());
        // The dropped entry left the file at zero bytes, so the new log still counts as started
        // empty.
        QVERIFY(log.IsStartedEmpty());
    }

    void closeLogClearsStartedEmpty() {
        QTemporaryDir dir;
        ErrorLog log(dir.filePath("log").toStdString());
        log.Open();
        QVERIFY(log.IsStartedEmpty());
        log.Close();
        QVERIFY(!log.IsStartedEmpty());
        QVERIFY(!log.IsOpen());
    }

    void defaultNameBesideTheProgram() {
        // An empty name makes the log derive its path from the executable, so this test depends on
        // the binary being called tst_ErrorLog.
        ErrorLog log("");
        QCOMPARE(QString::fromStdString(log.FileName()),
                 QCoreApplication::applicationDirPath() + "/tst_ErrorLog_Err.log");
    }

    void handlersSetAndClearErrorFileName() {
        // A value left from before shows that the guard clears the name when it is created.
        ErrorFileName = "stale";
        {
            ExceptionHandlersGuard guard;
            QVERIFY(ErrorHandlersInstalled());
            QVERIFY(LoggingOn);
            QCOMPARE(ErrorFileName, std::string());
            // Set again inside the scope, so that the last comparison proves the guard's
            // destructor clears it too.
            ErrorFileName = ErrorLogPathBelowDataFolder("/ZAV Software/ZAV Ruduroz/");
        }
        QVERIFY(!ErrorHandlersInstalled());
        QCOMPARE(ErrorFileName, std::string());
    }
};

// Creates a QCoreApplication without a GUI, which applicationDirPath() needs.
QTEST_GUILESS_MAIN(TestSimpleExceptionLog)
#include "tst_ErrorLog.moc"
