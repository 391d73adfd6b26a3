// What a screen reader reads of the windows: the reminder, the passed-appointment box and the
// exception dialog as alerts that carry their whole message, and the date picker's buttons by
// what they do.
#include "ModalWindows.h"
#include "core/errors/ExceptionHandlers.h"
#include "gui/editor/DatePicker.h"
#include "gui/errors/ExceptionDialog.h"
#include "gui/reminder/ReminderWindow.h"
#include "gui/widgets/MessageDialog.h"

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {
// Plain copies of what the window exposes, so a test can check them after the window has closed. A
// default Read has NoRole and empty strings, which no role check here accepts.
struct Read {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
    QStringList labels; // what the visible labels read, as a screen reader reads them too
    QString appointmentLabel;
};

// Has to run while the window is open: it asks the live widgets and keeps only copied text. A
// window without an accessible interface gives a default Read, so the caller's role check fails
// instead of a null pointer being used.
Read ReadWindow(QWidget* window) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window);
    if (!iface)
        return {};
    Read read{iface->role(), iface->text(QAccessible::Name), iface->text(QAccessible::Description), {}, {}};
    // Hidden labels are left out. Zero-width spaces (U+200B) are stripped so that a label with
    // break points compares equal to the plain message.
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisible())
            read.labels << QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name).remove(QChar(0x200B));
    // Takes the label's own text, not its accessible name. If there is no child with this object
    // name, the field stays empty and the comparison with the appointment fails.
    if (auto* label = window->findChild<QLabel*>(QStringLiteral("TerminName")))
        read.appointmentLabel = label->text().remove(QChar(0x200B));
    return read;
}
} // namespace

class TestWindowsAccessible : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        // Qt Test calls initTestCase before the first test function, so the variable is set before
        // any window is opened. The directory is a member and lasts as long as the test object.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_.path() + "/data"));
    }

    // Qt Test pairs a test with its rows by the _data suffix, so both slots have to be renamed
    // together.
    void reminderReadAsOneAlert_data();
    void reminderReadAsOneAlert();
    void passedAppointmentBoxReadAsAlert();
    void exceptionDialogReadAsAlert();
    void datePickerButtonsNamedByWhatTheyDo_data();
    void datePickerButtonsNamedByWhatTheyDo();
    void datePickerStepsByKeys_data();
    void datePickerStepsByKeys();
};

void TestWindowsAccessible::reminderReadAsOneAlert_data() {
    QTest::addColumn<QString>("appointment");
    QTest::addRow("short") << "Zahnarzt um 14:30";
    // The window adds break opportunities to a word wider than a line; they are not read.
    QTest::addRow("one long word") << QString(120, QLatin1Char('W'));
}

void TestWindowsAccessible::reminderReadAsOneAlert() {
    QFETCH(QString, appointment);
    Read read;
    // The callback is registered before the call that opens the window, because the results are
    // compared as soon as that call returns.
    whenShown([&](QWidget* window) { read = ReadWindow(window); });
    ShowReminderWindow("24.12.2026", appointment.toStdString());
    QCOMPARE(read.role, QAccessible::AlertMessage);
    QCOMPARE(read.name, QStringLiteral("Am 24.12.2026 wichtiger Termin"));
    // The appointment is read from its label; a description repeating it was heard twice.
    QCOMPARE(read.description, QString());
    QCOMPARE(read.appointmentLabel, appointment);
}

void TestWindowsAccessible::passedAppointmentBoxReadAsAlert() {
    Read read;
    whenShown([&](QWidget* window) { read = ReadWindow(window); });
    const QString message = QStringLiteral("Der Termin \"Zahnarzt\" am 01.02.2026 ist abgelaufen und wird gelöscht.");
    ShowMessageDialog(message, mkInformation, mbOK, true);
    QCOMPARE(read.role, QAccessible::AlertMessage);
    // The message is read from the box's label, once: the description does not repeat it.
    QVERIFY2(read.labels.contains(message), qPrintable(read.labels.join(" / ")));
    QVERIFY2(!read.description.contains(message), qPrintable(read.name + " / " + read.description));
}

void TestWindowsAccessible::exceptionDialogReadAsAlert() {
    ExceptionDialog::reset();
    Read read;
    QString details;
    whenShown([&](QWidget* window) {
        // click() does nothing on a disabled button, so the test first waits for it to become
        // enabled. A failed check in here leaves only the lambda; the checks after ShowException
        // still run.
        QTRY_VERIFY(window->findChild<QPushButton*>("DetailsBtn")->isEnabled());
        window->findChild<QPushButton*>("DetailsBtn")->click();
        read = ReadWindow(window);
        QAccessibleInterface* memo = QAccessible::queryAccessibleInterface(window->findChild<QWidget*>("DetailsMemo"));
        QCOMPARE(memo->text(QAccessible::Name), QStringLiteral("Details"));
        // The end offset is exclusive, so 0 to characterCount() covers the whole text. It is
        // copied out while the dialog still exists.
        details = memo->textInterface()->text(0, memo->textInterface()->characterCount());
    });
    // The exception is filled in by hand, nothing is thrown. Its message is looked for in the
    // description and its class name in the details.
    CaughtException e;
    e.className = "EConvertError";
    e.message = "'31.02.' is not a valid date";
    ExceptionDialog::ShowException(e);
    QCOMPARE(read.role, QAccessible::AlertMessage);
    // Only the ending is fixed; the test leaves open what stands before it.
    QVERIFY2(read.name.endsWith(QStringLiteral(" - Anwendungsfehler")), qPrintable(read.name));
    QVERIFY2(read.description.contains(QStringLiteral("'31.02.' is not a valid date")), qPrintable(read.description));
    QVERIFY2(details.contains(QStringLiteral("EConvertError")), qPrintable(details.left(200)));
}

void TestWindowsAccessible::datePickerButtonsNamedByWhatTheyDo_data() {
    // clang-format off
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    // Each row gives the button's object name, used to find it, and then the name a screen reader
    // should read.
    QTest::addRow("year back") << "PrevYearBtn" << "Letztes Jahr";
    QTest::addRow("month back") << "PrevMonthBtn" << "Vorheriger Monat";
    QTest::addRow("month on") << "NextMonthBtn" << "Nächster Monat";
    QTest::addRow("year on") << "NextYearBtn" << "Nächstes Jahr";
    // clang-format on
}

void TestWindowsAccessible::datePickerButtonsNamedByWhatTheyDo() {
    QFETCH(QString, button);
    QFETCH(QString, name);
    DatePickerDialog picker(nullptr, QDate(2026, 12, 14), QStringLiteral("Bitte Datum auswählen:"));
    auto* b = picker.findChild<QToolButton*>(button);
    // Stops here if no button has that object name, before the pointer is used. The dialog is
    // never shown, as the accessible name can be queried without that.
    QVERIFY(b);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(b);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), name);
}

// The arrow buttons take no focus: the calendar itself steps by the keys a screen-reader user
// has, and the dialog's buttons read the month shown.
void TestWindowsAccessible::datePickerStepsByKeys_data() {
    // clang-format off
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QDate>("selected");
    // The rows start from the 14.12.2026 set in the test. Page Down therefore also crosses the
    // year, to 14.01.2027, while Down adds seven days and gives the 21st.
    QTest::addRow("Page Up: month back") << int(Qt::Key_PageUp) << 0 << QDate(2026, 11, 14);
    QTest::addRow("Page Down: month on") << int(Qt::Key_PageDown) << 0 << QDate(2027, 1, 14);
    QTest::addRow("Ctrl+Page Up: year back") << int(Qt::Key_PageUp) << int(Qt::ControlModifier) << QDate(2025, 12, 14);
    QTest::addRow("Ctrl+Page Down: year on") << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << QDate(2027, 12, 14);
    QTest::addRow("Down: a week on") << int(Qt::Key_Down) << 0 << QDate(2026, 12, 21);
    // clang-format on
}

void TestWindowsAccessible::datePickerStepsByKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QDate, selected);
    DatePickerDialog picker(nullptr, QDate(2026, 12, 14), QStringLiteral("Bitte Datum auswählen:"));
    picker.show();
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // test waits for activation first.
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    QWidget* focus = QApplication::focusWidget();
    // The focus must already be inside the calendar when the dialog opens, without a click or Tab.
    // The key then goes to that widget, as a user's key press would.
    QVERIFY(focus && picker.calendar()->isAncestorOf(focus));
    // Key and modifiers travel through the table as int and are turned back into Qt types here; 0
    // means no modifier.
    QTest::keyClick(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Read while the dialog is still open, so the key alone must have changed the selection,
    // without a button confirming it.
    QCOMPARE(picker.selectedDate(), selected);
}

// Supplies main(), which creates the application object before the test object. The moc include
// below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestWindowsAccessible)
#include "tst_WindowsAccessible.moc"
