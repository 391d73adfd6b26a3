/*
 * Drives the exception dialog with real exceptions, thrown from a key handler, a slot or a timer,
 * and checks the report, the dialog's behaviour and the log file. A test first arranges how the
 * dialog ends, with setNextAnswer() for a prepared answer or whileDialogShown() to inspect the
 * open dialog, and only then throws. The throwing call comes back once the dialog is finished, so
 * values captured by the queued check can be compared after it. One form and one log path serve
 * the whole run; init() and cleanup() restore clock, log and recorded dialogs, which the exact
 * counts and texts rely on.
 */
#include "core/errors/ErrorLog.h"
#include "core/errors/ExceptionHandlers.h"
#include "core/errors/Exceptions.h"
#include "core/platform/Clock.h"
#include "core/platform/ProgramFile.h"
#include "core/text/Words.h"
#include "gui/errors/ExceptionDialog.h"
#include "gui/errors/GuardedApplication.h"
#include "gui/errors/GuardedCall.h"
#include "gui/widgets/MessageBox.h"

#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

using namespace std::chrono;

// Line numbers of the two throw statements, stored at run time just before each throw, so the
// expected "(Line N, ...)" text follows the source when code above it moves.
static int throwLine = 0;
static int slotThrowLine = 0;

// An edit whose key handling fails the way a real handler would, with a conversion error.
class ThrowingEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // throwFromEdit() overwrites this before it presses F2, so a message set by one test does not
    // reach the next.
    std::string message = "'31.02.' is not a valid date";

protected:
    // F2 raises an error that must be reported, F3 the silent abort that must not be. Other keys
    // keep the normal behaviour of a line edit.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_F2) {
            // The throw has to stay on the very next line, or the recorded number no longer
            // matches the one in the stack list.
            throwLine = __LINE__ + 1;
            throw EConvertError(message);
        }
        if (event->key() == Qt::Key_F3)
            throw EAbort("Operation aborted");
        QLineEdit::keyPressEvent(event);
    }
};

// A slot that fails, connected to a button's signal through the guarded call.
class FailingAction : public QObject {
public:
    // Kept out of line so that the function has a stack frame of its own; inlined, the throw could
    // be listed under its caller.
    [[gnu::noinline]] void Run() {
        slotThrowLine = __LINE__ + 1;
        throw EConvertError("'30.02.' is not a valid date");
    }
};

// A window with an edit nested two levels deep. The object names matter: the report lists the
// focused control and its parents by class and name, here Edit1, Panel1 and TestForm.
class TestForm : public QWidget {
    Q_OBJECT
public:
    TestForm() {
        setObjectName("TestForm");
        auto* panel = new QWidget(this);
        panel->setObjectName("Panel1");
        edit = new ThrowingEdit(panel);
        edit->setObjectName("Edit1");
        (new QVBoxLayout(this))->addWidget(panel);
        (new QVBoxLayout(panel))->addWidget(edit);
    }
    ThrowingEdit* edit;
};

// Gives an empty array both for a missing file and for an empty one, so tests that need to know
// whether the log was created ask QFile::exists() instead.
static QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The log entry the dialog writes for a report: the stamp block, then each line trimmed.
static QByteArray expectedEntry(const QString& report) {
    QByteArray border = QByteArray(100, '=') + "\r\n";
    // The stamp line is as wide as the border: 2 characters for "= ", 19 for date and time, 77
    // spaces of padding and 2 for " =" make 100.
    QByteArray entry = border + "= 14.03.2005 09:41:07" + QByteArray(100 - 4 - 19, ' ') + " =\r\n" + border;
    for (QString line : report.split("\r\n")) {
        // Only the end of the line is cut, and control characters go as well as spaces: "ab \t"
        // becomes "ab", while leading blanks stay.
        while (!line.isEmpty() && line.back().unicode() <= 32)
            line.chop(1);
        // The last line gets a line break too, although the report itself ends without one.
        entry += line.toUtf8() + "\r\n";
    }
    return entry;
}

// Searches the whole tree below the dialog and gives null if no object has both this name and this
// type. The callers use the result unchecked, so a renamed control must be renamed here as well.
template <class T> static T* child(QWidget* dialog, const char* name) {
    return dialog->findChild<T*>(name);
}

class TestExceptionDialog : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString logPath;
    // Created in initTestCase() once the application exists, and owned by this class until
    // cleanupTestCase().
    TestForm* form = nullptr;

    // Runs `check` on the real dialog once its report is built; the dialog is closed afterwards
    // whatever happened, so that a failing check never leaves a modal loop behind.
    void whileDialogShown(std::function<void(ExceptionDialog*)> check) {
        // Has to be queued before the throw: the throwing call does not return while the dialog is
        // open, so the timer fires inside the dialog's own event loop. `check` is captured by
        // value because this function has long returned by then.
        QTimer::singleShot(0, this, [check] {
            ExceptionDialog* dialog = nullptr;
            // The QTRY and QVERIFY macros leave the enclosing function with a plain return when
            // they fail, so only a scope guard reaches the closing code on those paths.
            auto close = qScopeGuard([&] {
                if (dialog && dialog->isVisible())
                    dialog->done(QDialog::Rejected);
            });
            QTRY_VERIFY(ExceptionDialog::ActiveDialog() && ExceptionDialog::ActiveDialog()->isVisible());
            dialog = ExceptionDialog::ActiveDialog();
            // The details button is enabled once the report is built.
            QTRY_VERIFY(child<QPushButton>(dialog, "DetailsBtn")->isEnabled());
            check(dialog);
        });
    }

    // The focus is set first because the report lists the focused control and its parents. Arrange
    // the dialog's end before calling this, or the call waits for a user.
    void throwFromEdit(const std::string& message = "'31.02.' is not a valid date") {
        form->edit->message = message;
        form->edit->setFocus();
        QTest::keyClick(form->edit, Qt::Key_F2);
    }

private slots:
    void initTestCase() {
        SetApplicationTitle("ZAV Ruduroz");
        QVERIFY(dir.isValid());
        logPath = dir.filePath("Ruduroz_Err.log");
        form = new TestForm;
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }
    void cleanupTestCase() { delete form; }

    // Where the compositor places windows, it places the dialog over the window of the error.
    void dialogIsTransientForTheFormOfTheError() {
        QWindow* transientParent = nullptr;
        // Read while the dialog is open and compared after it has closed; a check that never ran
        // leaves the pointer null and fails the comparison.
        whileDialogShown([&](ExceptionDialog* dialog) { transientParent = dialog->windowHandle()->transientParent(); });
        throwFromEdit();
        QCOMPARE(transientParent, form->windowHandle());
        form->activateWindow(); // the next tests' reports name the focused control
        QVERIFY(QTest::qWaitForWindowActive(form));
    }
    // Runs before each test function and each data row. The fixed time makes the stamps comparable
    // as text, the removed file lets the log be compared as a whole, and the path is set again
    // because one test points it elsewhere.
    void init() {
        Clock::setLocalNowForTesting(LocalDateTime{2005y / March / 14d, hh_mm_ss<seconds>(9h + 41min + 7s)});
        QFile::remove(logPath);
        ErrorFileName = logPath.toStdString();
    }
    // Runs after a failed test too. The tests compare absolute numbers of shown dialogs and boxes,
    // so records left by an earlier one would break them.
    void cleanup() {
        ExceptionDialog::reset();
        MessageBox::reset();
        Clock::setLocalNowForTesting(std::nullopt);
    }

    void reportOfARealThrow() {
        ExceptionDialog::setNextAnswer();
        throwFromEdit();
        QCOMPARE(ExceptionDialog::shownDialogs().size(), 1);
        const QString report = ExceptionDialog::shownDialogs()[0].report;
        const QStringList lines = report.split("\r\n");
        const QString delimiter(100, '-');

        QCOMPARE(lines[0], QString("'31.02.' is not a valid date."));
        QCOMPARE(lines[1], QString());
        QCOMPARE(lines[2], QString("Exception class: EConvertError"));
        // Beside the absolute address, the module and the offset within it, which stay the same from run to run.
        const QRegularExpression addressLine(
            "^Exception address: ([0-9A-F]{8,16}) \\(tst_ExceptionDialog\\+0x([0-9A-F]+)\\)$");
        // Group 1 is the absolute address, group 2 the offset within the module; both are needed
        // for the comparisons below.
        const QRegularExpressionMatch address = addressLine.match(lines[3]);
        QVERIFY2(address.hasMatch(), qPrintable(lines[3]));
        // The absolute address is the module's load address plus the offset, so the offset has to
        // be the smaller number.
        QVERIFY(address.captured(2).toULongLong(nullptr, 16) < address.captured(1).toULongLong(nullptr, 16));
        QVERIFY(!lines[3].endsWith("00000000"));
        QCOMPARE(lines[4], delimiter);
        QCOMPARE(lines[5], QString("Stack list, generated 14.03.2005 09:41:07"));
        // The first frame is the throwing function, named with its source line.
        QVERIFY2(lines[6].contains("ThrowingEdit::keyPressEvent(QKeyEvent*)"), qPrintable(lines[6]));
        // throwLine was set by the key handler during the throwFromEdit() call above, so it
        // belongs to this report.
        QVERIFY2(lines[6].endsWith(QString("(Line %1, \"tst_ExceptionDialog.cpp\")").arg(throwLine)),
                 qPrintable(lines[6]));
        // The first frame and the address line must name the same place in the code, digit for
        // digit.
        QVERIFY2(lines[6].startsWith("[" + address.captured(1) + "]"), qPrintable(lines[6]));
        // The number of stack frames varies, so the system line is searched for and the lines
        // around it are addressed relative to it.
        qsizetype system =
            lines.indexOf(QRegularExpression("^System   : .+, Version: \\d+\\.\\d+, Build: [0-9A-F]+, \".*\"$"));
        // Also covers a failed search: indexOf() then gives -1, and the index system - 1 below
        // would lie outside the list.
        QVERIFY2(system > 6, qPrintable(report));
        QCOMPARE(lines[system - 1], QStringLiteral("Program  : ZAV Ruduroz 1.4"));
        QCOMPARE(lines[system - 2], delimiter);
        // The space after "MHz" is required even if no "MMX" follows, so such a line ends in a
        // blank. That blank is in the report but not in the log, where line ends are trimmed.
        const QRegularExpression processor("^Processor: .*, .*, \\d+ MHz (MMX)?( \\[FDIV Bug\\])?$");
        QVERIFY2(processor.match(lines[system + 1]).hasMatch(), qPrintable(lines[system + 1]));
        QVERIFY2(QRegularExpression("^Display  : \\d+x\\d+ pixels, \\d+ bpp$").match(lines[system + 2]).hasMatch(),
                 qPrintable(lines[system + 2]));
        QCOMPARE(lines[system + 3], delimiter);
        // mid() takes everything up to the end, so this also proves that nothing follows the last
        // delimiter. The controls run from the focused one outwards to the window.
        QCOMPARE(lines.mid(system + 4), (QStringList{"Active Controls hiearchy:", "ThrowingEdit \"Edit1\"",
                                                     "QWidget \"Panel1\"", "TestForm \"TestForm\"", delimiter}));
        QCOMPARE(readAll(logPath), expectedEntry(report));
    }

    // A slot's exception is caught by the guarded call before it reaches Qt's signal frames, and
    // gives the report an event handler's exception gives: the failing function first, with its
    // file and line.
    void slotThatThrowsGetsTheDialog_data() {
        // clang-format off
        QTest::addColumn<QString>("source");
        // The function expected in the first stack frame, which is the one that throws and not the
        // one that emitted the signal.
        QTest::addColumn<QString>("function");
        QTest::addRow("event handler") << "key" << "ThrowingEdit::keyPressEvent(QKeyEvent*)";
        QTest::addRow("signal emitted by code") << "click" << "FailingAction::Run()";
        QTest::addRow("signal of a mouse click") << "mouse" << "FailingAction::Run()";
        // clang-format on
    }
    void slotThatThrowsGetsTheDialog() {
        QFETCH(QString, source);
        QFETCH(QString, function);
        FailingAction action;
        // A local child of the longer-lived form: its destructor takes it out of the form, and
        // being declared after `action` it is destroyed first, so the connection never outlives
        // its receiver.
        QPushButton button("Fail", form);
        button.setObjectName("FailButton");
        button.show();
        // The wrapper is what is under test: the exception has to be handled inside the slot call,
        // since Qt does not support exceptions passing through its signal code.
        connect(&button, &QPushButton::clicked, &action, Guarded(&action, &FailingAction::Run));
        ExceptionDialog::setNextAnswer();
        if (source == "key")
            throwFromEdit();
        else if (source == "click")
            button.click();
        else
            QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(ExceptionDialog::shownDialogs().size(), 1);
        const QString report = ExceptionDialog::shownDialogs()[0].report;
        const QStringList lines = report.split("\r\n");
        // Read after the throw, because both variables get their value only when the failing
        // function runs.
        const int line = source == "key" ? throwLine : slotThrowLine;
        QCOMPARE(lines[2], QString("Exception class: EConvertError"));
        const QRegularExpressionMatch address =
            QRegularExpression("^Exception address: ([0-9A-F]{8,16}) \\(tst_ExceptionDialog\\+0x[0-9A-F]+\\)$")
                .match(lines[3]);
        QVERIFY2(address.hasMatch(), qPrintable(lines[3]));
        QCOMPARE(lines[4], QString(100, '-'));
        QCOMPARE(lines[5], QString("Stack list, generated 14.03.2005 09:41:07"));
        // Address, function and the blank after it are matched in one piece, so a longer function
        // name that merely begins the same way does not pass.
        QVERIFY2(lines[6].startsWith("[" + address.captured(1) + "] " + function + " "), qPrintable(lines[6]));
        QVERIFY2(lines[6].endsWith(QString("(Line %1, \"tst_ExceptionDialog.cpp\")").arg(line)), qPrintable(lines[6]));
        QCOMPARE(readAll(logPath), expectedEntry(report));
    }

    // An answer is prepared although no dialog is expected: should one come up by mistake, it is
    // counted instead of holding up the run.
    void silentAbortIsDropped() {
        ExceptionDialog::setNextAnswer();
        form->edit->setFocus();
        QTest::keyClick(form->edit, Qt::Key_F3);
        QCOMPARE(ExceptionDialog::shownDialogs().size(), 0);
        QVERIFY(!QFile::exists(logPath));
    }

    // The exception is raised inside the standard library, by asking a string of 3 characters for
    // index 7. There is no recorded stack then, so the address is eight zeros without a module,
    // and the program block directly follows the first delimiter.
    void exceptionFromTheLibraryHasNoStack() {
        ExceptionDialog::setNextAnswer();
        QTimer::singleShot(0, this, [] { (void)std::string("abc").at(7); });
        // Keeps processing events until the timer has fired and the dialog is recorded.
        QTRY_COMPARE(ExceptionDialog::shownDialogs().size(), 1);
        const QStringList lines = ExceptionDialog::shownDialogs()[0].report.split("\r\n");
        QCOMPARE(lines[2], QString("Exception class: std::out_of_range"));
        QCOMPARE(lines[3], QString("Exception address: 00000000"));
        QCOMPARE(lines[5], QStringLiteral("Program  : ZAV Ruduroz 1.4"));
        QVERIFY(lines[6].startsWith("System   : "));
    }

    void messageRules_data() {
        // clang-format off
        QTest::addColumn<QString>("message");
        // The message as it stands in the report, with CR LF breaks. The label is compared with
        // the same text after its breaks are turned into LF.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("scrollBar");
        QTest::addRow("period added") << "Boom" << "Boom." << false;
        QTest::addRow("period added once") << "Boom." << "Boom." << false;
        QTest::addRow("empty message") << "" << "." << false;
        QTest::addRow("LF breaks become CR LF") << "one\ntwo" << "one\r\ntwo." << false;
        QTest::addRow("final break") << "one\n" << "one\r\n." << false;
        // 12 breaks give 13 lines, too many for the label's height. The next row has no break at
        // all: its 603 characters need the scroll bar only because they wrap.
        QTest::addRow("many lines scroll") << QString("line\n").repeated(12) + "end" << QString("line\r\n").repeated(12) + "end." << true;
        QTest::addRow("long line wraps and scrolls") << QString("word ").repeated(120) + "end" << QString("word ").repeated(120) + "end." << true;
        // clang-format on
    }
    void messageRules() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QFETCH(bool, scrollBar);
        QString report;
        whileDialogShown([&](ExceptionDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QString("ZAV Ruduroz - Anwendungsfehler"));
            auto* label = child<QPlainTextEdit>(dialog, "TextLabel");
            // QPlainTextEdit returns its text with LF breaks. replace() changes the string in
            // place, so it works on a copy; `shown` is needed unchanged for the last check.
            QCOMPARE(label->toPlainText(), QString(shown).replace("\r\n", "\n"));
            QCOMPARE(label->verticalScrollBarPolicy(), scrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            report = dialog->ReportText();
        });
        throwFromEdit(message.toStdString());
        // An empty line separates message and class: "Boom." must give "Boom.\r\n\r\nException
        // class: ".
        QVERIFY(report.startsWith(shown + (shown.endsWith("\r\n") ? "\r\n" : "\r\n\r\n") + "Exception class: "));
    }

    void detailsToggling() {
        whileDialogShown([](ExceptionDialog* dialog) {
            auto* details = child<QPushButton>(dialog, "DetailsBtn");
            const int collapsed = dialog->height();
            // Collapsed, the dialog ends exactly where the bevel begins, so everything below that
            // is cut off. Equal minimum and maximum heights keep the user from dragging it open.
            QCOMPARE(collapsed, child<QWidget>(dialog, "Bevel1")->y());
            QCOMPARE(dialog->minimumHeight(), collapsed);
            QCOMPARE(dialog->maximumHeight(), collapsed);
            QCOMPARE(details->text(), QString("&Details >>"));
            QVERIFY(!child<QWidget>(dialog, "DetailsMemo")->isEnabled());

            details->click();
            QCOMPARE(details->text(), QString("<< &Details"));
            // The height of the first expansion, before the user has chosen one.
            QCOMPARE(dialog->height(), 255);
            QCOMPARE(dialog->minimumHeight(), collapsed + 100);
            QVERIFY(child<QWidget>(dialog, "DetailsMemo")->isEnabled());
            dialog->resize(dialog->width() + 50, 400);
            QCOMPARE(dialog->height(), 400);
            // The memo grows with the dialog: top 101 plus height 295 is 396, which leaves a
            // margin of 4 below it at a dialog height of 400.
            QCOMPARE(child<QWidget>(dialog, "DetailsMemo")->geometry(), QRect(4, 101, 474, 295));

            details->click();
            QCOMPARE(details->text(), QString("&Details >>"));
            QCOMPARE(dialog->height(), collapsed);
            QCOMPARE(dialog->minimumHeight(), dialog->maximumHeight());
            details->click();
            // The height the user gave it is remembered over a collapse; it does not fall back to
            // 255.
            QCOMPARE(dialog->height(), 400);
            // An odd number of clicks on the expanded dialog: collapsed, expanded, collapsed.
            for (int i = 0; i < 3; ++i)
                details->click();
            QCOMPARE(details->text(), QString("&Details >>"));
        });
        throwFromEdit();
    }

    void copyKeys_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("copied");
        QTest::addRow("Ctrl+C") << int(Qt::ControlModifier) << true;
        QTest::addRow("Ctrl+Shift+C") << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
        QTest::addRow("C alone") << int(Qt::NoModifier) << false;
        QTest::addRow("Shift+C") << int(Qt::ShiftModifier) << false;
    }
    // The keys go to the button and to both text edits, because a text edit has its own Ctrl+C,
    // which copies just the selection, while here the whole report is wanted.
    void copyKeys() {
        QFETCH(int, modifiers);
        QFETCH(bool, copied);
        whileDialogShown([&](ExceptionDialog* dialog) {
            for (const char* control : {"OkBtn", "DetailsMemo", "TextLabel"}) {
                // Set anew for each control, so that a copy made from the previous one cannot pass
                // for this one's.
                QGuiApplication::clipboard()->setText("before");
                QTest::keyClick(child<QWidget>(dialog, control), Qt::Key_C, Qt::KeyboardModifiers(modifiers));
                QCOMPARE(QGuiApplication::clipboard()->text(), copied ? dialog->ReportText() : QString("before"));
            }
        });
        throwFromEdit();
    }

    void enterClosesEscDoesNot() {
        bool stayedOpen = false;
        // Neither Accepted (1) nor Rejected (0), so a dialog that never finished is told apart
        // from both.
        int result = -1;
        whileDialogShown([&](ExceptionDialog* dialog) {
            connect(dialog, &QDialog::finished, dialog, [&](int r) { result = r; });
            QTest::keyClick(child<QWidget>(dialog, "DetailsMemo"), Qt::Key_Escape);
            QTest::keyClick(child<QWidget>(dialog, "OkBtn"), Qt::Key_Escape);
            // Taken before Return is pressed, as that closes the dialog. The guard in
            // whileDialogShown() then finds it hidden and does not overwrite the result with
            // Rejected.
            stayedOpen = dialog->isVisible();
            QTest::keyClick(child<QWidget>(dialog, "DetailsMemo"), Qt::Key_Return);
        });
        throwFromEdit();
        QVERIFY(stayedOpen);
        QCOMPARE(result, int(QDialog::Accepted));
    }

    // The dialog is on the screen before the report is built: at its Show event it holds
    // only the class and address lines, and the details button is still disabled.
    void reportBuiltAfterTheDialogIsShown() {
        struct ShowWatcher : QObject {
            // Both start with values that fail the checks below, so a Show event that was never
            // seen cannot pass.
            int linesAtShow = -1;
            bool detailsEnabledAtShow = true;
            // Installed on the application, this sees the events of its widgets before they do,
            // hence the test of the object name. Returning false lets the event go on to its
            // receiver.
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::Show && watched->objectName() == "ExceptionDialog") {
                    auto* dialog = static_cast<QWidget*>(watched);
                    linesAtShow = child<QPlainTextEdit>(dialog, "DetailsMemo")->document()->blockCount();
                    detailsEnabledAtShow = child<QPushButton>(dialog, "DetailsBtn")->isEnabled();
                }
                return false;
            }
        } watcher;
        qApp->installEventFilter(&watcher);
        int linesAfter = 0;
        whileDialogShown([&](ExceptionDialog* dialog) {
            linesAfter = child<QPlainTextEdit>(dialog, "DetailsMemo")->document()->blockCount();
        });
        throwFromEdit();
        qApp->removeEventFilter(&watcher);
        // Class, address and the delimiter after them.
        QCOMPARE(watcher.linesAtShow, 3);
        QVERIFY(!watcher.detailsEnabledAtShow);
        // The blocks of a finished report come to sixteen lines with a single stack frame, so more
        // than ten cannot be the head alone.
        QVERIFY(linesAfter > 10);
        QVERIFY(!QApplication::overrideCursor());
    }

    void secondExceptionWhileOpenGetsThePlainBox() {
        MessageBox::setNextAnswer(QMessageBox::Ok);
        whileDialogShown([this](ExceptionDialog*) {
            QVERIFY(ExceptionDialog::HandlerBusy());
            // Fires in the event loop of the open dialog. The wait below keeps that dialog open
            // until the second exception has been dealt with.
            QTimer::singleShot(0, this, [] { throw EConvertError("second"); });
            QTRY_COMPARE(MessageBox::shownBoxes().size(), 1);
        });
        throwFromEdit("first");
        QVERIFY(!ExceptionDialog::HandlerBusy());
        QCOMPARE(MessageBox::shownBoxes().size(), 1);
        QCOMPARE(MessageBox::shownBoxes()[0].title, QString("ZAV Ruduroz"));
        QCOMPARE(MessageBox::shownBoxes()[0].text, QString("second."));
        QCOMPARE(int(MessageBox::shownBoxes()[0].icon), int(QMessageBox::Critical));
        const QByteArray log = readAll(logPath);
        // Only the first exception is logged: one stamp, one class line and no trace of the second
        // message.
        QCOMPARE(log.count("= 14.03.2005 09:41:07"), 1);
        QVERIFY(log.contains("\r\nfirst.\r\n"));
        QCOMPARE(log.count("Exception class: "), 1);
        QVERIFY(!log.contains("\r\nsecond.\r\n"));
    }

    void laterEntriesAreSeparated() {
        // One answer for each of the two dialogs.
        ExceptionDialog::setNextAnswer();
        ExceptionDialog::setNextAnswer();
        throwFromEdit("one");
        throwFromEdit("two");
        QCOMPARE(ExceptionDialog::shownDialogs().size(), 2);
        // The extra break stands only between entries; the first one in a new file has none before
        // it.
        QCOMPARE(readAll(logPath), expectedEntry(ExceptionDialog::shownDialogs()[0].report) + "\r\n" +
                                       expectedEntry(ExceptionDialog::shownDialogs()[1].report));
    }

    void unwritableLogStillShowsTheReport() {
        // The folders do not exist, so the file cannot be opened. They must not be created either,
        // as the last check shows.
        ErrorFileName = dir.filePath("missing/folder/Ruduroz_Err.log").toStdString();
        ExceptionDialog::setNextAnswer();
        throwFromEdit();
        QCOMPARE(ExceptionDialog::shownDialogs().size(), 1);
        QVERIFY(ExceptionDialog::shownDialogs()[0].report.contains("Exception class: EConvertError"));
        QVERIFY(!QFile::exists(dir.filePath("missing")));
    }

    void noFocusNoActiveControlsSection() {
        ExceptionDialog::setNextAnswer();
        form->edit->clearFocus();
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(!focus);
        // Thrown from a timer because throwFromEdit() would give the edit the focus again.
        QTimer::singleShot(0, this, [] { throw EConvertError("timer"); });
        QTRY_COMPARE(ExceptionDialog::shownDialogs().size(), 1);
        const QString report = ExceptionDialog::shownDialogs()[0].report;
        QVERIFY(!report.contains("Active Controls hiearchy:"));
        QVERIFY(report.endsWith(QString(100, '-')));
        QVERIFY(report.contains("Display  : "));
    }
};

// Locals are destroyed in reverse order, so the exception handlers are in place before the
// application starts and until after it is gone. qExec() returns the number of failed tests, which
// makes 0 the exit code for success.
int main(int argc, char** argv) {
    ExceptionHandlersGuard handlers;
    GuardedApplication app(argc, argv);
    TestExceptionDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ExceptionDialog.moc"
