// The login check as the whole program: Ruduroz /t in a real X server with a private data home.
#include "DataHome.h"
#include "Utf16Text.h"
#include "XDriver.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {
// Counting from today keeps rows due, passed or far off whichever day the tests run. The format
// "dd.MM." leaves out the year, as yearly rows do.
QByteArray date(int offsetDays, const char* format = "dd.MM.yyyy") {
    return QDate::currentDate().addDays(offsetDays).toString(QLatin1String(format)).toLatin1();
}

// One run of the program. The process starts in the constructor, so a test has to write its data
// file before it creates a Run. It then answers the windows in the order they appear and takes the
// exit code from finish().
struct Run {
    QProcess process;

    // An explicitly empty list starts the program without "/t", which opens the editor.
    explicit Run(const QStringList& args = {QStringLiteral("/t")}) { process.start(QStringLiteral(RUDUROZ_BIN), args); }
    explicit Run(const std::function<void()>& childSetup) {
        // The modifier runs in the child between fork and exec, so it has to be set before
        // start().
        process.setChildProcessModifier(childSetup);
        process.start(QStringLiteral(RUDUROZ_BIN), {QStringLiteral("/t")});
    }

    bool confirm(const QString& title) { return XDriver::confirmWindow(title); }

    // Returns -1 after killing a program that did not end in time and -2 after a crash. Neither
    // can be mistaken for the 0 or 1 that the tests expect.
    int finish() {
        if (!process.waitForFinished(XDriver::PatienceMs)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }
};
} // namespace

class TestCheckMode : public QObject {
    Q_OBJECT
private slots:
    void threeRemindersThenThePassedOne() {
        DataHome home;
        // BeforeDate=2 makes three rows due: today's, the one in two days, which shows that the
        // limit is inclusive, and the one-time row of tomorrow. The row 30 days ahead stays
        // silent, and the one from three days ago has passed.
        home.writeLines({"[Regular]", "Row1=" + date(0, "dd.MM.") + ",Geburtstag Anna",
                         "Row2=" + date(2, "dd.MM.") + ",Hochzeitstag", "[Once]", "Row1=" + date(-3) + ",Zahnarzt",
                         "Row2=" + date(1) + ",Friseur", "Row3=" + date(30) + ",Urlaub", "[Information]",
                         "BeforeDate=2"});
        Run run;
        for (int i = 0; i < 3; ++i)
            QVERIFY2(run.confirm(QStringLiteral("Wichtiger Termin:")), "reminder window missing");
        QVERIFY2(run.confirm(QStringLiteral("Information")), "message about the passed appointment missing");
        QCOMPARE(run.finish(), 0);
        // Only the passed row disappears. The rows left in "Once" keep the keys Row2 and Row3, so
        // the check removes a line without renumbering the others.
        QCOMPARE(home.readDataFile(),
                 "[Regular]\r\nRow1=" + date(0, "dd.MM.") + ",Geburtstag Anna\r\nRow2=" + date(2, "dd.MM.") +
                     ",Hochzeitstag\r\n[Once]\r\nRow2=" + date(1) + ",Friseur\r\nRow3=" + date(30) +
                     ",Urlaub\r\n[Information]\r\nBeforeDate=2\r\n");
    }

    // A data file saved as "Unicode" by a Windows editor was taken for an empty one.
    void utf16FileRemindsItsBirthday() {
        DataHome home;
        const QByteArray bytes = utf16("[Regular]\r\nRow1=" + QString::fromLatin1(date(0, "dd.MM.")) +
                                       ",Geburtstag Jürgen\r\n[Information]\r\nBeforeDate=0\r\n");
        home.writeDataFile(bytes);
        Run run;
        QVERIFY2(run.confirm(QStringLiteral("Wichtiger Termin:")), "reminder window missing");
        QCOMPARE(run.finish(), 0);
        // Nothing has passed here, so the file must keep its exact bytes, including its UTF-16
        // encoding.
        QCOMPARE(home.readDataFile(), bytes);
    }

    // With nothing to show the check must not even need a display.
    void nothingDueEndsAtOnceWithoutDisplay() {
        DataHome home;
        // The row lies 20 days ahead and the warning time is one day, so there is neither a
        // reminder nor a passed row to clean up.
        QByteArray bytes("[Regular]\r\nRow1=" + date(20, "dd.MM.") + ",Später\r\n[Information]\r\nBeforeDate=1\r\n");
        home.writeDataFile(bytes);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without these variables a program that tried to open a window would fail or complain,
        // which the checks of the exit code and of standard error would show.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(env);
        // The extra argument after "/t" must change nothing about the check.
        process.start(QStringLiteral(RUDUROZ_BIN), {QStringLiteral("/t"), QStringLiteral("ignored")});
        QVERIFY(process.waitForFinished(XDriver::PatienceMs));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QCOMPARE(home.readDataFile(), bytes);
    }

    // The check that shows nothing never pays for Qt: neither Qt nor the GUI library is loaded.
    void nothingDueLoadsNoQt() {
        DataHome home;
        QByteArray bytes("[Regular]\r\nRow1=" + date(20, "dd.MM.") + ",Später\r\n[Information]\r\nBeforeDate=1\r\n");
        home.writeDataFile(bytes);
        QTemporaryDir trace;
        QVERIFY(trace.isValid());
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With LD_DEBUG=files the glibc loader logs the objects it loads. LD_DEBUG_OUTPUT sends
        // this to files with the process id appended to the name, which is why the whole folder is
        // read below.
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), trace.filePath(QStringLiteral("ld")));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(RUDUROZ_BIN), {QStringLiteral("/t")});
        QVERIFY(process.waitForFinished(XDriver::PatienceMs));
        QCOMPARE(process.exitCode(), 0);
        QByteArray loaded;
        for (const QFileInfo& file : QDir(trace.path()).entryInfoList(QDir::Files)) {
            QFile log(file.filePath());
            QVERIFY(log.open(QIODevice::ReadOnly));
            loaded += log.readAll();
        }
        // This has to be found first: with an empty trace the two checks for absent libraries
        // would pass without proving anything.
        QVERIFY2(loaded.contains("libRudurozCore.so"), "the loader's trace is missing");
        QVERIFY2(!loaded.contains("libQt6"), loaded.constData());
        QVERIFY2(!loaded.contains("libRudurozGui.so"), loaded.constData());
        QCOMPARE(home.readDataFile(), bytes);
    }

    void unreadableDateGivesApplicationError() {
        DataHome home;
        // April has 30 days, so 31.04. can never be a date, while the row of 2001 is valid and
        // long passed. One run therefore meets both the error and the cleaning.
        QByteArray bytes("[Regular]\r\nRow1=31.04.,Kaputt\r\n[Once]\r\nRow1=01.01.2001,Alt\r\n");
        home.writeDataFile(bytes);
        Run run;
        // The passed appointment is cleaned all the same; the error comes last.
        QVERIFY(run.confirm(QStringLiteral("Information")));
        QVERIFY(run.confirm(QStringLiteral("Application Error")));
        QCOMPARE(run.finish(), 1);
        QString err = QString::fromUtf8(run.process.readAllStandardError());
        // The module that holds the throw and the offset within it, which addr2line resolves.
        const QRegularExpressionMatch where =
            QRegularExpression("Exception EConvertError in module (libRudurozCore\\.so) at ([0-9A-F]{8})\\.")
                .match(err);
        QVERIFY2(where.hasMatch(), qPrintable(err));
        // A return address, as every stack tool has it: the throwing call lies just before it.
        const QString call = QString::number(where.captured(2).toULongLong(nullptr, 16) - 1, 16);
        QProcess addr2line;
        // -f prints function names, -C demangles them and -i adds the functions inlined at that
        // address, so the name is found even if the throwing function was inlined into its caller.
        addr2line.start("addr2line",
                        {"-f", "-C", "-i", "-e", QFileInfo(RUDUROZ_BIN).path() + "/" + where.captured(1), "0x" + call});
        QVERIFY(addr2line.waitForFinished());
        const QString resolved = QString::fromUtf8(addr2line.readAllStandardOutput());
        QVERIFY2(resolved.contains("ThrowUnreadableDates"), qPrintable(resolved));
        // The row has no year. The message shows the date completed with the current one.
        QVERIFY2(err.contains(QStringLiteral("'31.04.%1' is not a valid date.").arg(QDate::currentDate().year())),
                 qPrintable(err));
        // The header "[Once]" goes together with its only row, while the unreadable row stays for
        // the user to correct.
        QCOMPARE(home.readDataFile(), QByteArray("[Regular]\r\nRow1=31.04.,Kaputt\r\n"));
    }

    // One unreadable line stopped the check there: the reminders of the lines above it never
    // came, at every login, and passed one-time appointments stayed.
    void oneBadLineHidesTheOtherReminders() {
        DataHome home;
        const QByteArray badRecurring = "Row2=31.04.,Kaputt\r\n";
        // Month 13 makes this date invalid. The blanks around it, the quotes and the trailing
        // spaces are there to show that the rewrite keeps a bad line byte for byte.
        const QByteArray badOnce = "Row2= 5.13.2027 ,Auch \"kaputt\"  \r\n";
        home.writeDataFile("[Regular]\r\nRow1=" + date(0, "dd.MM.") + ",Geburtstag Anna\r\n" + badRecurring + "Row3=" +
                           date(1, "dd.MM.") + ",Hochzeitstag\r\n[Once]\r\nRow1=" + date(-3) + ",Zahnarzt\r\n" +
                           badOnce + "Row3=" + date(1) + ",Friseur\r\n[Information]\r\nBeforeDate=1\r\n");
        Run run;
        // The three reminders are today's birthday, tomorrow's yearly row and tomorrow's one-time
        // row. Two of them stand below an unreadable line in their section.
        for (int i = 0; i < 3; ++i)
            QVERIFY2(run.confirm(QStringLiteral("Wichtiger Termin:")), "reminder window missing");
        QVERIFY2(run.confirm(QStringLiteral("Information")), "message about the passed appointment missing");
        QVERIFY2(run.confirm(QStringLiteral("Application Error")), "the error about the bad lines missing");
        QCOMPARE(run.finish(), 1);
        const QString err = QString::fromUtf8(run.process.readAllStandardError());
        // Both bad dates arrive in one message, in file order and one per line. The second is
        // quoted without its leading blank but with its trailing one.
        QVERIFY2(err.contains(QStringLiteral(".\n'31.04.%1' is not a valid date.\n'5.13.2027 ' is not a valid date.\n")
                                  .arg(QDate::currentDate().year())),
                 qPrintable(err));
        QCOMPARE(home.readDataFile(), "[Regular]\r\nRow1=" + date(0, "dd.MM.") + ",Geburtstag Anna\r\n" + badRecurring +
                                          "Row3=" + date(1, "dd.MM.") + ",Hochzeitstag\r\n[Once]\r\n" + badOnce +
                                          "Row3=" + date(1) + ",Friseur\r\n[Information]\r\nBeforeDate=1\r\n");
    }

    // A file-size limit below the file's size makes the rewrite of "Once" fail, as a write
    // error: the program ignores the signal that would otherwise kill it.
    void failedWriteKeepsTheFile() {
        DataHome home;
        QByteArray bytes("[Once]\r\nRow1=01.01.2001,Alt\r\n");
        // These 198 rows of at least 43 bytes come to more than 8 KB, far above the limit of 1024
        // bytes set below. Only the first row has passed, so the rewrite still has all of them to
        // write.
        for (int i = 2; i < 200; ++i)
            bytes += "Row" + QByteArray::number(i) + "=" + date(100) + ",Ein Termin mit etwas Text\r\n";
        home.writeDataFile(bytes);
        Run run([] {
            // An ignored signal stays ignored across exec. Resetting it here makes sure that it is
            // the program itself that ignores SIGXFSZ, not a setting inherited from the test's
            // surroundings.
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{1024, 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        // The box about the passed row comes before the rewrite is attempted, so the error can
        // only follow it.
        QVERIFY(run.confirm(QStringLiteral("Information")));
        QVERIFY(run.confirm(QStringLiteral("Application Error")));
        QCOMPARE(run.finish(), 1);
        QString err = QString::fromUtf8(run.process.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("Unable to write to %1").arg(home.dataFile())), qPrintable(err));
        QCOMPARE(home.readDataFile(), bytes);
        // Only the data file and its lock may remain, so a failed write must not leave a temporary
        // file behind.
        QCOMPARE(QDir(home.dataFolder()).entryList(QDir::Files),
                 QStringList({QStringLiteral("ZAVTerm.ini"), QStringLiteral("ZAVTerm.ini.lock")}));
    }

    // At login the passed appointment's box may wait unseen while the user opens the editor
    // and saves: answering it afterwards must not undo that save.
    void editorSaveWhileThePassedBoxWaitsSurvives() {
        DataHome home;
        home.writeLines({"[Once]", "Row1=" + date(-3) + ",Zahnarzt", "[Information]", "BeforeDate=0"});
        Run check;
        // The box is only located here and stays unanswered until the editor has saved and ended.
        const QString checkBox = XDriver::waitForWindow(QStringLiteral("Information"));
        QVERIFY2(!checkBox.isEmpty(), "the check's message about the passed appointment missing");

        Run editor(QStringList{});
        // The editor announces the same passed appointment in a box of its own.
        QDeadlineTimer deadline(XDriver::PatienceMs);
        QStringList boxes;
        // Both programs use the same title, so the test waits for two such windows and then takes
        // out the known id to find the editor's own box.
        while ((boxes = XDriver::windowsTitled(QStringLiteral("Information"))).size() < 2 && !deadline.hasExpired())
            QThread::msleep(300);
        boxes.removeAll(checkBox);
        QCOMPARE(boxes.size(), 1);
        XDriver::pressKeys(boxes[0], {QStringLiteral("Return")});
        const QString window = XDriver::waitForWindow(QStringLiteral("ZAV Ruduroz 1.4"));
        QVERIFY2(!window.isEmpty(), "the editor did not open");
        // Warning days, login check box, page tabs, on to the one-time page, into its list.
        XDriver::pressKeys(window, {"alt+e", "Tab", "Tab", "Right", "Tab"});
        XDriver::typeText(window, QString::fromLatin1(date(30)));
        XDriver::pressKeys(window, {"Tab"});
        XDriver::typeText(window, QStringLiteral("Urlaub"));
        // Alt+B saves and ends the editor, so the new row is in the file before the check's box is
        // answered.
        XDriver::pressKeys(window, {"alt+b"});
        QCOMPARE(editor.finish(), 0);

        XDriver::pressKeys(checkBox, {QStringLiteral("Return")});
        QCOMPARE(check.finish(), 0);
        const QByteArray file = home.readDataFile();
        // The check must remove its passed row from the file as it is now. Writing back what it
        // read at its start would lose the row "Urlaub" added in the meantime.
        QVERIFY2(file.contains("=" + date(30) + ",Urlaub\r\n"), file.constData());
        QVERIFY2(!file.contains("Zahnarzt"), file.constData());
    }

    // A file kept by hand: comments, a switched-off appointment, blank lines and appointments
    // written without a key, through a login check and a save from the editor.
    void handWrittenLinesSurviveTheCheckAndTheEditor() {
        DataHome home;
        // The rows for "Oma" and "Zahnarzt" have no key, and ";Row3=" is a comment. The check must
        // act on the first two and leave the third alone.
        home.writeLines({"[Regular]", "; Geburtstage der Familie", date(0, "dd.MM.") + ",Oma", ";Row3=01.04.,Tante",
                         "Row1=" + date(20, "dd.MM.") + ",Später", "", "[Once]", "; Einmalige", date(-3) + ",Zahnarzt",
                         "Row1=" + date(30) + ",Urlaub", "", "[Information]", "BeforeDate=0"});
        Run check;
        QVERIFY2(check.confirm(QStringLiteral("Wichtiger Termin:")), "no reminder of the line without a key");
        QVERIFY2(check.confirm(QStringLiteral("Information")), "no message about the passed line without a key");
        QCOMPARE(check.finish(), 0);
        // The check takes out the passed line and nothing else: comments and blank lines stay, and
        // the line for "Oma" is still without a key.
        QCOMPARE(home.readDataFile(), "[Regular]\r\n; Geburtstage der Familie\r\n" + date(0, "dd.MM.") +
                                          ",Oma\r\n;Row3=01.04.,Tante\r\nRow1=" + date(20, "dd.MM.") +
                                          ",Später\r\n\r\n[Once]\r\n; Einmalige\r\nRow1=" + date(30) +
                                          ",Urlaub\r\n\r\n[Information]\r\nBeforeDate=0\r\n");

        Run editor(QStringList{});
        const QString window = XDriver::waitForWindow(QStringLiteral("ZAV Ruduroz 1.4"));
        QVERIFY2(!window.isEmpty(), "the editor did not open");
        XDriver::pressKeys(window, {"alt+b"});
        // Today's row is due again for the editor, which shows its reminder after saving and ends
        // only once that is answered.
        QVERIFY2(editor.confirm(QStringLiteral("Wichtiger Termin:")), "no reminder after the save");
        QCOMPARE(editor.finish(), 0);
        // Saving does number the rows: the line for "Oma" becomes Row1 and the former Row1 becomes
        // Row2. The commented row is not counted, comments and blank lines keep their places, and
        // AutoCheck=0 is added.
        QCOMPARE(home.readDataFile(), "[Regular]\r\n; Geburtstage der Familie\r\nRow1=" + date(0, "dd.MM.") +
                                          ",Oma\r\n;Row3=01.04.,Tante\r\nRow2=" + date(20, "dd.MM.") +
                                          ",Später\r\n\r\n[Once]\r\n; Einmalige\r\nRow1=" + date(30) +
                                          ",Urlaub\r\n\r\n[Information]\r\nBeforeDate=0\r\nAutoCheck=0\r\n");
    }

    // Passed-appointment boxes stay above other windows, as the reminders do.
    void passedBoxStaysOnTop() {
        DataHome home;
        home.writeLines({"[Once]", "Row1=" + date(-3) + ",Zahnarzt"});
        Run run;
        const QString box = XDriver::waitForWindow(QStringLiteral("Information"));
        QVERIFY(!box.isEmpty());
        QProcess props;
        props.start(QStringLiteral("xprop"), {QStringLiteral("-id"), box, QStringLiteral("_NET_WM_STATE")});
        QVERIFY(props.waitForFinished());
        const QByteArray state = props.readAllStandardOutput();
        // The state is read while the box is open, and the box is answered before the verdict, so
        // the program has ended normally by the time the check on the state can fail.
        XDriver::pressKeys(box, {QStringLiteral("Return")});
        QCOMPARE(run.finish(), 0);
        QVERIFY2(state.contains("_NET_WM_STATE_ABOVE"), state.constData());
    }

    // A data file that cannot be read stops the reminders: the user must learn why.
    void unreadableDataFileGivesApplicationError() {
        DataHome home;
        // A folder in place of the file makes reading fail for every user, whereas permission bits
        // would not stop root.
        QVERIFY(QDir().mkpath(home.dataFile()));
        Run run;
        QVERIFY(run.confirm(QStringLiteral("Application Error")));
        QCOMPARE(run.finish(), 1);
        const QString err = QString::fromUtf8(run.process.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("Unable to read %1: ").arg(home.dataFile())), qPrintable(err));
        QVERIFY(QFileInfo(home.dataFile()).isDir());
    }

    void dataFolderBlockedShowsNothing() {
        DataHome home;
        QDir().mkpath(home.dataDir());
        // A plain file with the data folder's name keeps that folder from being created. Unlike an
        // unreadable data file, this must end silently and with exit code 0.
        QFile blocker(home.dataDir() + QStringLiteral("/ZAV Software"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Run run;
        QCOMPARE(run.finish(), 0);
    }
};

// The test process needs no GUI application object of its own, because the windows belong to the
// programs it starts.
QTEST_GUILESS_MAIN(TestCheckMode)
#include "tst_CheckMode.moc"
