/*
 * Runs the editor window of a reminder program through Qt Test, from the data file on disk through
 * its two lists and settings to the bytes a save leaves behind. Most tests follow one path: write
 * a data file, construct an EditorWindow on it, change cells or settings, save or discard, then
 * compare the file, the window's result and the boxes shown. Files live in a scratch home, the
 * clock is fixed, and message boxes, the date picker, reminder windows and systemctl calls are
 * recorded rather than left to the desktop. Answers to boxes must be queued before the step that
 * opens them. init() and cleanup() reset this shared state around every test row, so no test may
 * rely on what another one left.
 */
#include "DataHome.h"
#include "RecordingWindows.h"
#include "SystemctlStandIn.h"
#include "core/platform/AutoStart.h"
#include "core/platform/Clock.h"
#include "core/platform/ProgramFile.h"
#include "core/store/DataFile.h"
#include "core/text/Words.h"
#include "gui/editor/DatePicker.h"
#include "gui/editor/EditorWindow.h"
#include "gui/grid/InplaceEdit.h"
#include "gui/grid/ListGridInplaceEdit.h"
#include "gui/widgets/MessageBox.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextCharFormat>
#include <QTimer>

using namespace std::chrono;

namespace {
// The reminders shown, each as "<date> <appointment>".
QStringList remindersOf(const RecordingWindows& windows) {
    QStringList reminders;
    for (const auto& reminder : windows.Of(RecordingWindows::Window::Reminder))
        reminders << QString::fromStdString(reminder.dateText + " " + reminder.text);
    return reminders;
}

// Ends every line with CR LF, the last one too: {"[Once]", "Row1=a"} gives "[Once]\r\nRow1=a\r\n".
// Tests that expect an untouched file compare its bytes with this form, so a changed line ending
// counts as a difference.
QByteArray crlf(const QStringList& lines) {
    return (lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8();
}

// The loose counterpart of crlf(): line endings are unified and blank lines dropped. A comparison
// through it cannot notice a lost blank line or a changed line ending; tests that care about those
// compare the raw bytes.
QStringList linesOf(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    // A byte order mark left at the front would become part of the first line and make it unequal
    // to a plain "[Information]".
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.split('\n', Qt::SkipEmptyParts);
}

// Not a valid desktop entry. It serves where only the presence of the entry file matters, not what
// it says.
const QString OldEntry = QStringLiteral("old entry\n");
} // namespace

// Fixture and tests in one class. Qt Test runs each private slot as a test, fed by the slot of the
// same name ending in _data where there is one; initTestCase(), init() and cleanup() are its
// reserved hooks. The helpers stand above "private slots", since below it they would be run as
// tests themselves.
class TestEditorWindow : public QObject {
    Q_OBJECT

    DataHome home_;
    // Receives the systemctl calls the program makes, so that no test touches the user's real
    // systemd. init() empties the record, and a test then compares just the calls of its own save.
    SystemctlStandIn systemctl_;
    // Runs through the whole test program, except in the one test that answers real boxes with a
    // timer of its own.
    QTimer watchdog_;
    // Window titles of the modal windows the watchdog had to close during the current test.
    // cleanup() demands that it is empty.
    QStringList unexpected_;

    QString autostartFolder() const { return home_.configDir() + "/autostart"; }
    // The blank and the umlauts belong to the file name, so the tests that use this path also
    // cover writing, finding and deleting a non-ASCII name.
    QString entry() const { return autostartFolder() + QStringLiteral("/Ruduroz überprüfen.desktop"); }

    // Must run before the EditorWindow is constructed: the window loads the file in its
    // constructor, and the tests read the cells straight after it.
    void writeData(const QStringList& lines) { home_.writeDataFile(crlf(lines)); }
    // A missing file, an empty one and a folder of that name all give empty bytes. Where the
    // difference matters, the caller has to check for existence as well.
    QByteArray readFile(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString unit(const char* name) const { return home_.configDir() + "/systemd/user/" + name; }
    // Puts both systemd units in place as if an earlier save had made them. QVERIFY returns only
    // from this helper, not from the test that called it: a failure is recorded, but the calling
    // test runs on. That is also why the helper has to return void.
    void writeUnits(const QString& service, const QString& timer) {
        QDir().mkpath(home_.configDir() + "/systemd/user");
        for (const auto& [name, text] :
             {std::pair{"ruduroz-check.service", service}, std::pair{"ruduroz-check.timer", timer}}) {
            QFile f(unit(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text.toUtf8());
        }
    }
    void writeEntry(const QString& text) {
        QDir().mkpath(autostartFolder());
        QFile f(entry());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // The entry and the units as a copy of the program at `program` wrote them; "older" leaves
    // out what an earlier version did not write (the entry's TryExec, the service's condition).
    void writeLoginCheck(const QString& kind, const QString& program) {
        // Both texts come from the program's own generators, so an entry for a removed program
        // differs from a current one only in the path it names. Had the texts been copied here, a
        // change of the generators would turn "current" into "stale" unnoticed.
        QString entryText = QString::fromStdString(AutoStartEntryText(program.toStdString()));
        QString serviceText = QString::fromStdString(DailyCheckServiceText(program.toStdString()));
        if (kind == "older") {
            // Each pattern takes the line break along with the line, so that no blank line stays
            // behind where the key was.
            entryText.remove(QRegularExpression(QStringLiteral("TryExec=[^\n]*\n")));
            serviceText.remove(QRegularExpression(QStringLiteral("Condition[^\n]*\n")));
        }
        // The extra line makes the entry differ from the generated text, although it still starts
        // this program. The outcome "kept" for a current entry therefore shows that the window
        // does not simply compare whole texts.
        if (kind == "current")
            entryText += QStringLiteral("X-GNOME-Autostart-Delay=10\n"); // the user's own: it stays
        writeEntry(entryText);
        writeUnits(serviceText, QString::fromStdString(DailyCheckTimerText()));
    }

    // Fixes the program's clock at 10:11:12 on the given day; window() looks for exactly this time
    // in the status bar. The setting is global and holds until cleanup() removes it.
    static void setToday(int y, unsigned m, unsigned d) {
        Clock::setLocalNowForTesting(
            LocalDateTime{year(y) / month(m) / day(d), hh_mm_ss<seconds>(hours(10) + minutes(11) + seconds(12))});
    }
    // Shows the window and puts the keyboard in a cell's editor, as a user clicking into it.
    static InplaceEdit* editCell(EditorWindow& form, ListGrid* grid, int col, int row) {
        // The keyboard focus goes only to an active window, so the window has to be shown and
        // activated first. If the desktop does not activate it in time the result is null, which
        // callers must check before they send keys.
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            return nullptr;
        // A grid on the hidden page cannot take the focus. Its parent is the tab page, which is
        // what the tab widget wants to be given here.
        form.pages->setCurrentWidget(grid->parentWidget());
        grid->setFocus();
        grid->FocusCell(col, row);
        return grid->InplaceEditor();
    }
    // The texts of the boxes shown since the last MessageBox::reset(), in the order they appeared.
    // Comparing the whole list thus also proves that no further box came up.
    static QStringList shownTexts() {
        QStringList texts;
        for (const auto& box : MessageBox::shownBoxes())
            texts << box.text;
        return texts;
    }

private slots:
    void initTestCase() {
        QVERIFY(QFileInfo(home_.root()).isDir());
        // The expected titles of the warning and information boxes, such as "ZAV Ruduroz -
        // Warnung", begin with this title.
        SetApplicationTitle("ZAV Ruduroz");
        // A box that no test answered would wait for a human: close it and fail instead.
        connect(&watchdog_, &QTimer::timeout, this, [this] {
            // The editor window may be the active modal window itself and has to stay open.
            // inherits() goes by the class name, so renaming EditorWindow would need a change
            // here, which the compiler would not point out.
            if (QWidget* modal = QApplication::activeModalWidget(); modal && !modal->inherits("EditorWindow")) {
                unexpected_ << modal->windowTitle();
                // Closing the box ends its event loop, so the blocked test goes on and finishes;
                // the title noted above then makes cleanup() fail it.
                modal->close();
            }
        });
        watchdog_.start(200);
    }
    // Runs before every test and before every data row of it. Wiping the home removes the data
    // file, the remembered window size, the autostart entry and the units of the row before.
    void init() {
        // The dates expected in the tests rest on this day: 14.06.2026 has passed, 16.06. is
        // tomorrow, and 5.1. without a year next comes round in 2027. Moving it means working
        // those dates out again.
        setToday(2026, 6, 15);
        QDir(home_.root()).removeRecursively();
        // The root was deleted along with its contents and has to exist again before a test writes
        // below it.
        QDir().mkpath(home_.root());
        unexpected_.clear();
        systemctl_.takeCalls();
    }
    void cleanup() {
        // A title in this list belongs to a window that opened without a queued answer. The
        // failure prints it, which tells which box it was.
        QCOMPARE(unexpected_, QStringList());
        MessageBox::reset();
        DatePicker::reset();
        // f1() installs an opener that writes to one of its local variables. Dropping it here
        // keeps a later test from calling it after that variable is gone.
        EditorWindow::SetHelpOpenerForTesting(nullptr);
        Clock::setLocalNowForTesting(std::nullopt);
    }

    // The positions are those of the design, at a window width of 390. The object names do not
    // match the captions as one would expect: CancelBtn is "&Schließen", which discards, and
    // CloseBtn is "&Beenden", which saves.
    void components_data() {
        // clang-format off
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QRect>("geometry");
        QTest::addRow("AddBtn") << "AddBtn" << "&Hinzufügen" << "Neuen Termin hinzufügen." << QRect(296, 8, 81, 25);
        QTest::addRow("DeleteBtn") << "DeleteBtn" << "&Löschen" << "Markierten Termin löschen." << QRect(296, 62, 81, 25);
        QTest::addRow("NewBtn") << "NewBtn" << "&Neu" << "Alle Ruduroz löschen." << QRect(296, 117, 81, 25);
        QTest::addRow("CancelBtn") << "CancelBtn" << "&Schließen" << "ZAV Ruduroz beenden und Änderungen nicht speichern." << QRect(296, 171, 81, 25);
        QTest::addRow("CloseBtn") << "CloseBtn" << "&Beenden" << "ZAV Ruduroz beenden und Änderungen speichern." << QRect(296, 226, 81, 25);
        QTest::addRow("InfoBtn") << "InfoBtn" << "&Info" << "Info über ZAV Ruduroz 1.1 anzeigen." << QRect(296, 280, 81, 25);
        QTest::addRow("CBAutostart") << "CBAutostart" << "Bei jedem Start &prüfen" << "Auswählen, ob die Ruduroz bei jeder Anmeldung überprüft\nwerden soll." << QRect(248, 8, 130, 17);
        // clang-format on
    }
    // The buttons' design positions are shifted by what the window is wider than 390. In a window
    // of 410, for instance, AddBtn is expected at x = 296 + 20 = 316 and keeps its y, width and
    // height.
    void components() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        QFETCH(QRect, geometry);
        RecordingWindows windows;
        EditorWindow form(windows);
        // Searches by object name. QAbstractButton covers both the push buttons and the check box,
        // so one lookup serves all rows.
        auto* button = form.findChild<QAbstractButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->text(), text);
        QCOMPARE(button->toolTip(), hint);
        if (name == "CBAutostart") {
            // As wide as its text needs in the fonts at hand, never narrower than its design.
            QCOMPARE(button->y(), geometry.y());
            QVERIFY(button->width() >= geometry.width());
            QVERIFY(button->height() >= geometry.height());
            // A check box grown to fit its text must still end inside the panel, or the end of its
            // caption would be cut off.
            QVERIFY(button->geometry().right() < form.settingsPanel->width());
        } else {
            // The button column keeps to the right edge of a window that its texts made wider.
            QCOMPARE(button->geometry(), geometry.translated(form.width() - 390, 0));
        }
    }

    void window() {
        RecordingWindows windows;
        EditorWindow form(windows);
        QCOMPARE(form.windowTitle(), QStringLiteral("ZAV Ruduroz 1.4"));
        // The design's 390 x 366, wider only where the check box's text needs it (DejaVu).
        QCOMPARE(form.height(), 366);
        QVERIFY(form.width() >= 390);
        QCOMPARE(form.settingsPanel->width(), form.width());
        QCOMPARE(form.statusBar->width(), form.width());
        QVERIFY(form.saveButton->isDefault());
        // What the texts add to the design's width goes to the lists.
        QCOMPARE(form.pages->geometry(), QRect(0, 0, 281 + form.width() - 390, 305));
        QCOMPARE(form.pages->tabText(0), QStringLiteral("Regelmäßige Ruduroz"));
        QCOMPARE(form.pages->tabText(1), QStringLiteral("Einmalige Ruduroz"));
        QCOMPARE(form.ActivePage(), 0);
        // The parts stack to the design height: the lists end at 305, the panel runs from 312 to
        // 347 and the status bar from there to 366.
        QCOMPARE(form.settingsPanel->geometry(), QRect(0, 312, form.width(), 35));
        QCOMPARE(form.warningDaysEdit->geometry(), QRect(65, 7, 49, 22));
        QCOMPARE(form.warningDaysEdit->minimum(), 0);
        QCOMPARE(form.warningDaysEdit->maximum(), 14);
        QCOMPARE(form.warningDaysLabel->text(), QStringLiteral("T&ermine "));
        // The buddy is what makes Alt+E, from the "&e" in the label, put the focus into the spin
        // box; warningDaysTyped() uses that way in.
        QCOMPARE(form.warningDaysLabel->buddy(), form.warningDaysEdit);
        QCOMPARE(form.daysAheadLabel->text(), QStringLiteral("Tage vorher anzeigen."));
        QCOMPARE(form.statusBar->geometry(), QRect(0, 347, form.width(), 19));
        // Cells() takes the column first and the row second, and row 0 is the fixed heading.
        // Appointments therefore start at row 1 throughout these tests.
        for (ListGrid* grid : {form.recurringGrid, form.oneTimeGrid}) {
            QCOMPARE(grid->ColCount(), 2);
            QCOMPARE(grid->FixedRows(), 1);
            QCOMPARE(grid->FixedCols(), 0);
            QCOMPARE(grid->Cells(0, 0), QStringLiteral("Datum"));
            QCOMPARE(grid->Cells(1, 0), QStringLiteral("Termin"));
            // The comma separates the two cells of a row in the data file, as in
            // "Row1=24.12.,Weihnachten".
            QCOMPARE(grid->CellDelimiter(), QLatin1Char(','));
        }
        QCOMPARE(form.recurringGrid->ColWidths(0), 84);
        QCOMPARE(form.recurringGrid->ColWidths(1), 175 + form.width() - 390);
        QCOMPARE(form.oneTimeGrid->ColWidths(1), 172 + form.width() - 390);
        // The status bar shows today's date and the time at once.
        QCOMPARE(form.dateLabel->text(), QLocale().toString(QDate(2026, 6, 15), QLocale::ShortFormat));
        const QString time = form.timeLabel->text();
        // Only the start is compared, as the locale may put something after the seconds.
        QVERIFY2(time.startsWith(QStringLiteral("10:11:12")), qPrintable(time));
    }

    // The window grows from its design size: the lists take the room, the text column the
    // width, the buttons keep to the right edge and the panel and status bar to the bottom.
    void growsWithTheListsTakingTheRoom() {
        // The growth of 300 by 200 is followed through every part. At a width of 390 the lists go
        // from 281 to 581 and from 305 to 505 high, while panel and status bar only move down by
        // 200 and keep their heights.
        RecordingWindows windows;
        EditorWindow form(windows);
        const QSize smallest = form.size();
        // The opening size is also the smallest one, which the last part of this test relies on
        // when it asks for less.
        QCOMPARE(form.minimumSize(), smallest);
        QVERIFY(form.maximumWidth() > 2000 && form.maximumHeight() > 2000);
        const int dateWidth = form.recurringGrid->ColWidths(0);
        const QList<int> textWidths{form.recurringGrid->ColWidths(1), form.oneTimeGrid->ColWidths(1)};
        form.resize(smallest + QSize(300, 200));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.pages->geometry(), QRect(0, 0, smallest.width() - 109 + 300, 305 + 200));
        QCOMPARE(form.recurringGrid->ColWidths(0), dateWidth);
        QCOMPARE(form.recurringGrid->ColWidths(1), textWidths[0] + 300);
        QCOMPARE(form.oneTimeGrid->ColWidths(1), textWidths[1] + 300);
        QCOMPARE(form.recurringGrid->width(), form.pages->currentWidget()->width());
        // The distance of 94 is the design width less the buttons' design position, 390 - 296.
        // Measured from the right edge it must stay the same at every window width.
        for (QPushButton* button : {form.addButton, form.deleteButton, form.clearButton, form.discardButton,
                                    form.saveButton, form.infoButton})
            QCOMPARE(form.width() - button->x(), 94);
        QCOMPARE(form.addButton->y(), 8);
        QCOMPARE(form.settingsPanel->geometry(), QRect(0, 312 + 200, form.width(), 35));
        QCOMPARE(form.statusBar->geometry(), QRect(0, 347 + 200, form.width(), 19));
        // Back to the smallest size, the design's layout again.
        form.resize(QSize(100, 100));
        // The request for 100 x 100 is raised to the minimum size, so this also shows that growing
        // and shrinking leaves no drift in the columns.
        QCOMPARE(form.size(), smallest);
        QCOMPARE(form.recurringGrid->ColWidths(1), textWidths[0]);
        QCOMPARE(form.pages->height(), 305);
    }

    // Two windows in turn: the first is made larger and closed, the second has to open at that
    // size. The comparison of the data file in between shows that the size goes elsewhere.
    void remembersItsSizeOutsideTheDataFile() {
        writeData({"[Regular]", "Row1=24.12.,Weihnachten"});
        const QByteArray data = home_.readDataFile();
        const QString sizeFile = home_.stateDir() + QStringLiteral("/ZAV Software/ZAV Ruduroz/EditorSize");
        RecordingWindows windows;
        {
            // The block destroys the first window before the second is made, so the second can
            // know the size only from what was stored.
            EditorWindow form(windows);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.resize(form.size() + QSize(123, 45));
            // Closes by discarding, on purpose: the size is remembered even when the edits are not
            // saved.
            form.DiscardAndClose();
        }
        QCOMPARE(home_.readDataFile(), data);
        QVERIFY(QFile::exists(sizeFile));
        EditorWindow form(windows);
        QCOMPARE(form.size(), form.minimumSize() + QSize(123, 45));
    }

    // Stored sizes that must not be taken as they are: text and an empty value, a negative and a
    // number too large for a 32-bit int, one below the design size, and one larger than the
    // screen.
    void rememberedSizeWithinScreenAndDesign_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("opens");
        QTest::addRow("broken") << QByteArray("Width=abc\nHeight=\n") << "smallest";
        QTest::addRow("absurd") << QByteArray("Width=-5\nHeight=99999999999\n") << "smallest";
        QTest::addRow("below the design") << QByteArray("Width=100\nHeight=50\n") << "smallest";
        QTest::addRow("larger than the screen") << QByteArray("Width=20000\nHeight=15000\n") << "screen";
    }
    void rememberedSizeWithinScreenAndDesign() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, opens);
        QSize smallest;
        RecordingWindows windows;
        {
            // This window is only there to measure the smallest size, which depends on the fonts
            // at hand. It is gone before the size file is written, and opening that file for
            // writing replaces whatever was in it.
            EditorWindow form(windows);
            smallest = form.size();
        }
        QDir().mkpath(home_.stateDir() + QStringLiteral("/ZAV Software/ZAV Ruduroz"));
        QFile file(home_.stateDir() + QStringLiteral("/ZAV Software/ZAV Ruduroz/EditorSize"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[EditorSize]\n" + stored);
        file.close();
        EditorWindow form(windows);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        if (opens == "smallest") {
            QCOMPARE(form.size(), smallest);
        } else {
            // The oversized value is reduced, not thrown away: the window still opens larger than
            // its smallest size.
            QVERIFY(form.width() > smallest.width() && form.height() > smallest.height());
            // The frame is checked rather than the client area, so that title bar and borders also
            // lie within the screen's usable part.
            QVERIFY(form.screen()->availableGeometry().contains(form.frameGeometry()));
        }
    }

    // Two rows means the heading and one empty row. A list is never shown without a row to type
    // into, so an empty list and a missing section look alike.
    void missingSections_openWithOneEmptyRowEach() {
        RecordingWindows windows;
        EditorWindow form(windows);
        for (ListGrid* grid : {form.recurringGrid, form.oneTimeGrid}) {
            QCOMPARE(grid->RowCount(), 2);
            QCOMPARE(grid->Cells(0, 1).trimmed(), QString());
            QCOMPARE(grid->Cells(1, 1).trimmed(), QString());
        }
        // With no file the warning time is 4 days and the login check is off.
        QCOMPARE(form.warningDaysEdit->value(), 4);
        QVERIFY(!form.autoStartBox->isChecked());
        // Opening the window must not create the data file; only a save does.
        QVERIFY(!QFile::exists(home_.dataFile()));
    }

    // The file may hold more than the spin box allows. The value is cut to the maximum of 14 on
    // loading, and the next save writes the cut value back.
    void beforeDate20_shownAs14_writtenAs14() {
        writeData({"[Information]", "BeforeDate=20"});
        RecordingWindows windows;
        EditorWindow form(windows);
        QCOMPARE(form.warningDaysEdit->value(), 14);
        form.SaveAndClose();
        QVERIFY(linesOf(home_.readDataFile()).contains(QStringLiteral("BeforeDate=14")));
    }

    void passedOneTimeAppointment_announcedAndDroppedFromTheGridOnly() {
        const QStringList lines{"[Once]", "Row1=14.06.2026,Zahnarzt", "Row2=20.06.2026,Friseur"};
        writeData(lines);
        // Queued before the window exists, as the box appears without further action once the
        // window is shown.
        MessageBox::setNextAnswer(QMessageBox::Ok);
        RecordingWindows windows;
        {
            EditorWindow form(windows);
            // Announced over the window, once it is shown.
            QVERIFY(shownTexts().isEmpty());
            form.show();
            // The announcement comes from the event loop after show(), so the comparison has to be
            // repeated until it arrives.
            QTRY_COMPARE(shownTexts(), QStringList{"Termin am 14.06.2026 verstrichen: Zahnarzt"});
            QCOMPARE(MessageBox::shownBoxes().value(0).title, QStringLiteral("Information"));
            // Heading and one appointment: the passed row is gone and "Friseur" has moved up to
            // row 1.
            QCOMPARE(form.oneTimeGrid->RowCount(), 2);
            QCOMPARE(form.oneTimeGrid->Cells(0, 1), QStringLiteral("20.06.2026"));
            form.DiscardAndClose();
        }
        // The purge touches only the grid. As this window is closed by discarding, the passed
        // appointment is still in the file, byte for byte.
        QCOMPARE(home_.readDataFile(), crlf(lines));
    }

    // April has 30 days, so Row1 holds a date that cannot be read. The purge has to leave this row
    // alone and still go on to Row2, which has passed.
    void unreadableDateMetByThePurge_keepsItsRowAndTheRestOfTheLoadRuns() {
        writeData({"[Information]", "AutoCheck=1", "[Once]", "Row1=31.04.2026,Kaputt", "Row2=14.06.2026,Vorbei"});
        writeEntry(OldEntry);
        MessageBox::setNextAnswer(QMessageBox::Ok);
        RecordingWindows windows;
        EditorWindow form(windows);
        form.show();
        QTRY_COMPARE(shownTexts(), QStringList{"Termin am 14.06.2026 verstrichen: Vorbei"});
        QCOMPARE(form.oneTimeGrid->RowCount(), 2);
        QCOMPARE(form.oneTimeGrid->Cells(0, 1), QStringLiteral("31.04.2026"));
        // The box is ticked only when AutoCheck=1 and an entry are both there. Finding it ticked
        // shows that the loading was not broken off at the unreadable date.
        QVERIFY(form.autoStartBox->isChecked());
        QCOMPARE(form.windowTitle(), QStringLiteral("ZAV Ruduroz 1.4"));
    }

    void badRecurringDateWhileOneTimePageActive_showsRecurringPageWithCursorOnIt() {
        writeData({"[Regular]", "Row1=01.01.,Neujahr", "Row2=31.4.,Kaputt", "Row3=5.3,Geburtstag"});
        const QByteArray before = home_.readDataFile();
        MessageBox::setNextAnswer(QMessageBox::Ok);
        RecordingWindows windows;
        EditorWindow form(windows);
        // The bad date is in the other list, so the save has to turn the page before it can put
        // the cursor on the cell.
        form.pages->setCurrentIndex(1);
        // Would create an autostart entry if the save went through. Its absence at the end shows
        // that the dates are checked before anything outside the window is changed.
        form.autoStartBox->setChecked(true);
        form.SaveAndClose();
        QCOMPARE(shownTexts(), QStringList{"31.4. ist kein gültiges Datum!"});
        QCOMPARE(MessageBox::shownBoxes().value(0).title, QStringLiteral("Warning"));
        QCOMPARE(form.ActivePage(), 0);
        QCOMPARE(form.recurringGrid->Row(), 2);
        QCOMPARE(form.recurringGrid->Col(), 0);
        // The row below the bad one has already been brought into the stored form, "5.3" to
        // "05.03.". The dates are worked through from the last row up.
        QCOMPARE(form.recurringGrid->Cells(0, 3), QStringLiteral("05.03."));
        QCOMPARE(form.recurringGrid->Cells(0, 1), QStringLiteral("01.01."));
        QCOMPARE(form.result(), int(QDialog::Rejected));
        // One bad date stops the whole save. The valid changes are not written either, and the
        // window stays open for the correction.
        QCOMPARE(home_.readDataFile(), before);
        QVERIFY(!QFile::exists(entry()));
    }

    // Shows the order in which the dates are checked: from the last row up, ending at the first
    // bad one. Rows 7 and 6 are rewritten, row 5 ("12.13.") gives the warning, and rows 4 to 1
    // stay as typed, so the second bad date in row 2 is not reported yet.
    void badDatesInRows2And5_warningNamesRow5() {
        RecordingWindows windows;
        EditorWindow form(windows);
        const QStringList dates{"1.1.", "0.5.", "2.2", "3.3.", "12.13.", "4.4", "5.5"};
        // One more than the dates, for the heading row; dates[i] therefore stands in row i + 1.
        form.oneTimeGrid->SetRowCount(dates.size() + 1);
        for (int i = 0; i < dates.size(); ++i)
            form.oneTimeGrid->SetCells(0, i + 1, dates[i]);
        MessageBox::setNextAnswer(QMessageBox::Ok);
        // The return value true means that a bad date was found, which is the sign for the caller
        // to stop.
        QVERIFY(form.NormalizeDates(form.oneTimeGrid));
        QCOMPARE(shownTexts(), QStringList{"12.13. ist kein gültiges Datum!"});
        QCOMPARE(form.oneTimeGrid->Row(), 5);
        // 4.4 has passed on 15 June 2026, so a one-time date without a year gets 2027.
        QCOMPARE(form.oneTimeGrid->Cells(0, 6), QStringLiteral("04.04.2027"));
        QCOMPARE(form.oneTimeGrid->Cells(0, 7), QStringLiteral("05.05.2027"));
        QCOMPARE(form.oneTimeGrid->Cells(0, 4), QStringLiteral("3.3."));
        QCOMPARE(form.oneTimeGrid->Cells(0, 2), QStringLiteral("0.5."));
    }

    // Another copy of the program saved while this window was open: the save asks first, and
    // only where what it would replace changed.
    void saveOverAnotherCopysSave_data() {
        // clang-format off
        QTest::addColumn<QString>("otherWrites"); // section|key|value
        QTest::addColumn<int>("answer");          // 0: no question expected
        QTest::addColumn<bool>("saved");
        QTest::addRow("a list changed, replace") << "Once|Row2|02.07.2026,neu" << int(QMessageBox::Yes) << true;
        QTest::addRow("a list changed, keep") << "Once|Row2|02.07.2026,neu" << int(QMessageBox::No) << false;
        QTest::addRow("a setting changed, keep") << "Information|BeforeDate|9" << int(QMessageBox::No) << false;
        QTest::addRow("another section changed") << "Other|Key|x" << 0 << true;
        // Lines typed into the file by hand, at the end of the one-time list.
        QTest::addRow("a comment added by hand, keep") << "hand|; Notiz" << int(QMessageBox::No) << false;
        // "hand|" splits into "hand" and an empty text, so just a line break is appended. Even
        // this counts as a change, because the save would replace the section it stands in.
        QTest::addRow("a blank line added by hand, keep") << "hand|" << int(QMessageBox::No) << false;
        QTest::addRow("an appointment without a key added by hand, keep") << "hand|02.07.2026,neu" << int(QMessageBox::No) << false;
        QTest::addRow("an appointment without a key added by hand, replace") << "hand|02.07.2026,neu" << int(QMessageBox::Yes) << true;
        // clang-format on
    }
    void saveOverAnotherCopysSave() {
        QFETCH(QString, otherWrites);
        QFETCH(int, answer);
        QFETCH(bool, saved);
        writeData({"[Once]", "Row1=01.07.2026,alt"});
        RecordingWindows windows;
        EditorWindow form(windows);
        // Two ways of changing the file behind the window's back: raw bytes at its end, as from a
        // text editor, or a second DataFile, as from another running copy. In both cases the
        // window has already loaded the older state.
        if (const QStringList w = otherWrites.split('|'); w[0] == "hand") {
            QFile file(home_.dataFile());
            QVERIFY(file.open(QIODevice::Append));
            file.write(w[1].toUtf8() + "\r\n");
        } else {
            DataFile other(DataFileName);
            other.WriteString(w[0].toStdString(), w[1].toStdString(), w[2].toStdString());
            other.UpdateFile();
        }
        // Taken after the other change: when the user answers No, that is the content which must
        // survive.
        const QByteArray before = home_.readDataFile();
        // This window edits the recurring list while the other change is mostly in the one-time
        // list. The question is still expected, since a save writes both lists.
        form.recurringGrid->SetCells(0, 1, QStringLiteral("1.1."));
        form.recurringGrid->SetCells(1, 1, QStringLiteral("Neujahr"));
        if (answer)
            MessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
        form.SaveAndClose();
        QCOMPARE(MessageBox::shownBoxes().size(), answer ? 1 : 0);
        // Answering No ends like an invalid date does: nothing written and the result not
        // Accepted.
        QCOMPARE(form.result(), int(saved ? QDialog::Accepted : QDialog::Rejected));
        if (saved)
            QVERIFY(
                home_.readDataFile().contains("[Regular]\r\nRow1=01.01.,Neujahr\r\n[Once]\r\nRow1=01.07.2026,alt\r\n"));
        else
            QCOMPARE(home_.readDataFile(), before);
    }

    // A hand-edited file with a second block and a copied key: every line is a row, and the
    // save writes them all back in one block.
    void duplicateBlocksAndKeys_allShownAndKept() {
        // Section names are matched without regard to case, so [ONCE] continues [Once]. Two lines
        // with the same key Row1 are two appointments; neither hides the other.
        writeData({"[Once]", "Row1=01.07.2026,erster", "Row1=02.07.2026,kopiert", "[Information]", "BeforeDate=9",
                   "[ONCE]", "Row1=03.07.2026,zweiter Block", "[information]", "BeforeDate=2"});
        RecordingWindows windows;
        EditorWindow form(windows);
        QCOMPARE(form.oneTimeGrid->RowCount(), 4);
        QCOMPARE(form.oneTimeGrid->Cells(1, 3), QStringLiteral("zweiter Block"));
        // For a setting the first block counts: 9, not the 2 of the later [information].
        QCOMPARE(form.warningDaysEdit->value(), 9);
        form.SaveAndClose();
        // The lists are renumbered Row1 to Row3 in one block, whereas the second settings block
        // stays as it was. A recurring list without appointments is stored as the single row
        // "Row1=,".
        QCOMPARE(linesOf(home_.readDataFile()),
                 (QStringList{"[Information]", "BeforeDate=9", "AutoCheck=0", "[information]", "BeforeDate=2",
                              "[Regular]", "Row1=,", "[Once]", "Row1=01.07.2026,erster", "Row2=02.07.2026,kopiert",
                              "Row3=03.07.2026,zweiter Block"}));
    }

    // Comments, switched-off appointments and blank lines in the lists were erased by every
    // save; an appointment written without a key was neither shown nor kept.
    void saveKeepsCommentsAndBlankLines_andShowsLinesWithoutKey() {
        // Four kinds of lines stand in the recurring list: a comment, two appointments, one of
        // them without a key, and a switched-off appointment that starts with a semicolon. Only
        // the two appointments may become rows.
        writeData({"[Regular]", "; Geburtstage der Familie", "Row1=01.01.,Neujahr", ";Row3=01.04.,Tante", "15.08.,Oma",
                   "", "[Once]", "# nichts", "Row1=01.07.2026,Zahnarzt", "[Information]", "BeforeDate=4"});
        RecordingWindows windows;
        EditorWindow form(windows);
        QCOMPARE(form.recurringGrid->RowCount(), 3);
        QCOMPARE(form.recurringGrid->Cells(0, 2), QStringLiteral("15.08."));
        QCOMPARE(form.recurringGrid->Cells(1, 2), QStringLiteral("Oma"));
        form.recurringGrid->SetCells(1, 2, QStringLiteral("Oma Erna"));
        // Appends an empty third row, which has to end up in the file right behind the last
        // appointment and before the blank line that closes the section.
        form.AddRow();
        form.recurringGrid->SetCells(0, 3, QStringLiteral("24.12."));
        form.recurringGrid->SetCells(1, 3, QStringLiteral("Heiligabend"));
        form.SaveAndClose();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // Compared as bytes, because linesOf() would drop the very blank line this test is about.
        // The appointment without a key has received Row2, and the switched-off ";Row3=" line does
        // not keep the new row from being called Row3.
        QCOMPARE(home_.readDataFile(),
                 crlf({"[Regular]", "; Geburtstage der Familie", "Row1=01.01.,Neujahr", ";Row3=01.04.,Tante",
                       "Row2=15.08.,Oma Erna", "Row3=24.12.,Heiligabend", "", "[Once]", "# nichts",
                       "Row1=01.07.2026,Zahnarzt", "[Information]", "BeforeDate=4", "AutoCheck=0"}));
    }

    // A list of more rows than the grid holds showed empty, and the save replaced it by nothing.
    void listTooLargeForTheGrid_notSavedOver() {
        // Built as one byte array and written directly, as a string list of this many lines would
        // cost far more memory and time.
        QByteArray bytes = "[Regular]\r\n; viele\r\n";
        // Holds the rest of one line and the start of the next. Beginning with "Row", each round
        // adds a number and this text: "Row1=01.01.,x", line break, "Row2=01.01.,x" and so on.
        const QByteArray row = "=01.01.,x\r\nRow";
        bytes.reserve(40'000'000);
        bytes += "Row";
        // MaxRowCount appointments are one row too many, because the heading takes a row of the
        // grid as well.
        for (int i = 1; i <= ListGrid::MaxRowCount; ++i)
            bytes += QByteArray::number(i) + row;
        // Removes the "Row" which the last round has put in front of a line that does not follow.
        bytes.chop(3);
        bytes += "[Once]\r\nRow1=01.07.2026,alt\r\n";
        QDir().mkpath(home_.dataFolder());
        {
            QFile f(home_.dataFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        const QString title = QStringLiteral("ZAV Ruduroz - Warnung");
        // The warning comes up inside the constructor, so its answer has to be queued before the
        // window is made.
        MessageBox::setNextAnswer(QMessageBox::Ok);
        RecordingWindows windows;
        EditorWindow form(windows);
        QCOMPARE(shownTexts(), QStringList{"Die Liste „Regelmäßige Ruduroz“ konnte nicht geladen werden und wird beim "
                                           "Beenden nicht gespeichert.\n\nGrid too large for operation"});
        QCOMPARE(MessageBox::shownBoxes().value(0).title, title);
        // After the failed load the grid is back to heading and one empty row, not left half
        // filled.
        QCOMPARE(form.recurringGrid->RowCount(), 2);
        QCOMPARE(form.recurringGrid->Cells(0, 1), QString());
        // The failure concerns one list only; the other is loaded and stays editable.
        QCOMPARE(form.oneTimeGrid->Cells(1, 1), QStringLiteral("alt"));
        QCOMPARE(form.windowTitle(), QStringLiteral("ZAV Ruduroz 1.4"));

        // Text typed into the list that failed to load must not reach the file, where it would
        // replace the rows the window never showed.
        form.recurringGrid->SetCells(0, 1, QStringLiteral("2.2."));
        form.recurringGrid->SetCells(1, 1, QStringLiteral("nicht gespeichert"));
        form.oneTimeGrid->SetCells(1, 1, QStringLiteral("neu"));
        // Forgets the box shown at loading, so that the next comparison sees only the one shown at
        // saving.
        MessageBox::reset();
        MessageBox::setNextAnswer(QMessageBox::Ok);
        form.SaveAndClose();
        QCOMPARE(shownTexts(), QStringList{"Die Liste „Regelmäßige Ruduroz“ wird nicht gespeichert, weil sie nicht "
                                           "vollständig geladen werden konnte."});
        QCOMPARE(MessageBox::shownBoxes().value(0).title, title);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        const QByteArray saved = home_.readDataFile();
        const qsizetype once = bytes.indexOf("[Once]");
        // Everything before [Once] must be byte for byte the same, the comment and the large list
        // included, while the other list and the settings are saved as usual.
        QVERIFY(saved.startsWith(bytes.left(once)));
        QCOMPARE(saved.mid(once),
                 QByteArray("[Once]\r\nRow1=01.07.2026,neu\r\n[Information]\r\nBeforeDate=4\r\nAutoCheck=0\r\n"));
    }

    // The save drops rows without a date, and with them a text the user typed.
    void rowWithTextButNoDate_warnedAndNotSaved() {
        RecordingWindows windows;
        EditorWindow form(windows);
        // Heading and two rows: row 1 is complete, row 2 has only a text.
        form.recurringGrid->SetRowCount(3);
        form.recurringGrid->SetCells(0, 1, QStringLiteral("1.1."));
        form.recurringGrid->SetCells(1, 1, QStringLiteral("Neujahr"));
        form.recurringGrid->SetCells(1, 2, QStringLiteral("Zahnarzt, 10 Uhr"));
        MessageBox::setNextAnswer(QMessageBox::Ok);
        form.SaveAndClose();
        QCOMPARE(shownTexts(), QStringList{"Der Termin „Zahnarzt, 10 Uhr“ hat kein Datum!"});
        // The cursor waits in the empty date cell, where the missing date is to be typed.
        QCOMPARE(form.recurringGrid->Row(), 2);
        QCOMPARE(form.recurringGrid->Col(), 0);
        // The complete first row is not written either: the check comes before the file is
        // touched.
        QVERIFY(!QFile::exists(home_.dataFile()));
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    void save_writesBothListsAndSettingsOnce_thenShowsTheDueReminders() {
        // Follows several spellings through one save. " 16.6 " becomes "16.06.", the blank row 2
        // disappears so that row 3 is stored as Row2, and "24.12.03" becomes "24.12.2003". The
        // one-time "5.1." gets the year 2027, while a recurring date without a year stays without
        // one.
        writeData({"[Other]", "Key=kept"});
        RecordingWindows windows;
        EditorWindow form(windows);
        form.recurringGrid->SetRowCount(4);
        form.recurringGrid->SetCells(0, 1, QStringLiteral(" 16.6 "));
        form.recurringGrid->SetCells(1, 1, QStringLiteral("Geburtstag"));
        form.recurringGrid->SetCells(0, 2, QStringLiteral(" "));
        form.recurringGrid->SetCells(1, 2, QStringLiteral(" "));
        form.recurringGrid->SetCells(0, 3, QStringLiteral("24.12.03"));
        form.recurringGrid->SetCells(1, 3, QStringLiteral("Heiligabend"));
        form.oneTimeGrid->SetCells(0, 1, QStringLiteral("5.1."));
        form.oneTimeGrid->SetCells(1, 1, QStringLiteral("Zahnarzt"));
        // Two days of warning from 15 June reach the appointment on 16.06. but neither the one in
        // December nor the one in January.
        form.warningDaysEdit->setValue(2);
        form.SaveAndClose();
        QCOMPARE(
            linesOf(home_.readDataFile()),
            (QStringList{"[Other]", "Key=kept", "[Regular]", "Row1=16.06.,Geburtstag", "Row2=24.12.2003,Heiligabend",
                         "[Once]", "Row1=05.01.2027,Zahnarzt", "[Information]", "BeforeDate=2", "AutoCheck=0"}));
        // A recurring appointment is shown with the year of its next occurrence. The single entry
        // also shows that the reminders come up once, after the save.
        QCOMPARE(remindersOf(windows), QStringList{"16.06.2026 Geburtstag"});
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }

    // What the box does to the autostart entry and the daily check at "&Beenden", for every row
    // of the outcomes: the daily check's units and systemd calls follow the entry. Kept on, an
    // entry or units that no longer start this very program are written anew.
    void autostartOutcomes_data() {
        // clang-format off
        QTest::addColumn<QString>("autoCheckInFile");
        // "none"; "current" (as this program writes it); "stale" (naming a removed program);
        // "older" (this program, as an earlier version wrote it); "blocked" (cannot be written);
        // "undeletable" (a folder in its place)
        QTest::addColumn<QString>("entryAtOpening");
        QTest::addColumn<QString>("removedWhileOpen"); // by hand: "", "entry" or "units"
        QTest::addColumn<bool>("boxAtOpening");
        QTest::addColumn<bool>("boxAtSaving");
        QTest::addColumn<QString>("entryAfter"); // "none", "kept" (as it was before saving), "new"
        QTest::addColumn<bool>("warned");
        QTest::addColumn<QString>("reason");     // the warning's end, after the entry's name
        QTest::addColumn<QString>("dailyCheck"); // "untouched", "created", "removed"
        // The box opens ticked only if AutoCheck is 1 and an entry exists; with either missing it
        // opens cleared. The rows combine that opening state with what the user leaves the box at.
        QTest::addRow("on, present: kept on") << "1" << "current" << QString() << true << true << "kept" << false << QString() << "untouched";
        QTest::addRow("on, present naming a removed program: kept on, renewed") << "1" << "stale" << QString() << true << true << "new" << false << QString() << "created";
        QTest::addRow("on, present from an older version: kept on, renewed") << "1" << "older" << QString() << true << true << "new" << false << QString() << "created";
        // Entry and units are looked after separately. Here only the entry is gone, so it is
        // written again without a systemctl call; the next row is the reverse case.
        QTest::addRow("on, present, entry deleted by hand: kept on, created again") << "1" << "current" << "entry" << true << true << "new" << false << QString() << "untouched";
        QTest::addRow("on, present, units deleted by hand: kept on, created again") << "1" << "current" << "units" << true << true << "kept" << false << QString() << "created";
        // A folder in the entry's place counts as present, so the box is ticked, but it cannot be
        // written. The daily check is then not attempted.
        QTest::addRow("on, present as a folder: kept on, warned") << "1" << "undeletable" << QString() << true << true << "kept" << true << " konnte nicht geschrieben werden: Ist ein Verzeichnis." << "untouched";
        QTest::addRow("on, present: cleared, deleted") << "1" << "stale" << QString() << true << false << "none" << false << QString() << "removed";
        QTest::addRow("on, missing: left off") << "1" << "none" << QString() << false << false << "none" << false << QString() << "untouched";
        QTest::addRow("on, missing: ticked, created") << "1" << "none" << QString() << false << true << "new" << false << QString() << "created";
        // A cleared box that stays cleared is no order to delete: the entry found at opening is
        // left alone. It is removed only when the user clears a ticked box.
        QTest::addRow("off, present: left off, stays") << "0" << "stale" << QString() << false << false << "kept" << false << QString() << "untouched";
        QTest::addRow("off, missing: left off") << "0" << "none" << QString() << false << false << "none" << false << QString() << "untouched";
        QTest::addRow("off, present: ticked, overwritten") << "0" << "stale" << QString() << false << true << "new" << false << QString() << "created";
        QTest::addRow("off, missing: ticked, created") << "0" << "none" << QString() << false << true << "new" << false << QString() << "created";
        QTest::addRow("missing key: ticked, created") << QString() << "none" << QString() << false << true << "new" << false << QString() << "created";
        // Neither this failure nor the next stops the save. The user gets one warning, and
        // AutoCheck is stored as the box stands.
        QTest::addRow("create fails: warned, saved") << "0" << "blocked" << QString() << false << true << "kept" << true << " konnte nicht angelegt werden: Ist kein Verzeichnis." << "untouched";
        QTest::addRow("delete fails: warned, saved") << "1" << "undeletable" << QString() << true << false << "kept" << true << " konnte nicht gelöscht werden: Ist ein Verzeichnis." << "untouched";
        // clang-format on
    }
    // Sets the scene for one row, opens the window, removes files behind its back where asked, and
    // then saves. The files are read just before the save, so "kept" and "untouched" are judged
    // against the state the save found.
    void autostartOutcomes() {
        QFETCH(QString, autoCheckInFile);
        QFETCH(QString, entryAtOpening);
        QFETCH(QString, removedWhileOpen);
        QFETCH(bool, boxAtOpening);
        QFETCH(bool, boxAtSaving);
        QFETCH(QString, entryAfter);
        QFETCH(bool, warned);
        QFETCH(QString, reason);
        QFETCH(QString, dailyCheck);
        writeData(autoCheckInFile.isEmpty() ? QStringList{"[Information]"}
                                            : QStringList{"[Information]", "AutoCheck=" + autoCheckInFile});
        // The path of the running test program itself, since that is the program an entry has to
        // start in order to count as current.
        const QString program = QString::fromStdString(GetApplicationFileName());
        // A path below the scratch home where nothing exists, like that of a program which has
        // since been moved or uninstalled.
        if (entryAtOpening == "stale")
            writeLoginCheck(entryAtOpening, home_.root() + "/removed/Ruduroz");
        if (entryAtOpening == "current" || entryAtOpening == "older")
            writeLoginCheck(entryAtOpening, program);
        if (entryAtOpening == "blocked") {
            QDir().mkpath(home_.configDir());
            QFile f(autostartFolder());
            QVERIFY(f.open(QIODevice::WriteOnly)); // a plain file where the folder must be
        }
        // The folder also has a subfolder, so it is not empty and cannot be taken away as an empty
        // folder could.
        if (entryAtOpening == "undeletable")
            QVERIFY(QDir().mkpath(entry() + "/inside")); // present, but no file that can be removed
        if (warned)
            MessageBox::setNextAnswer(QMessageBox::Ok);

        RecordingWindows windows;
        EditorWindow form(windows);
        QCOMPARE(form.autoStartBox->isChecked(), boxAtOpening);
        // Must come after the window is made: had the entry been missing at opening, the box would
        // have started cleared.
        if (removedWhileOpen == "entry")
            QVERIFY(QFile::remove(entry()));
        for (const char* name : {"ruduroz-check.timer", "ruduroz-check.service"})
            if (removedWhileOpen == "units")
                QVERIFY(QFile::remove(unit(name)));
        const bool entryBefore = QFileInfo::exists(entry());
        const QByteArray entryTextBefore = readFile(entry());
        const QByteArray timerBefore = readFile(unit("ruduroz-check.timer"));
        const QByteArray serviceBefore = readFile(unit("ruduroz-check.service"));
        form.autoStartBox->setChecked(boxAtSaving);
        form.SaveAndClose();

        if (entryAfter == "none") {
            QVERIFY(!QFileInfo::exists(entry()));
        } else if (entryAfter == "kept") {
            // The existence is compared as well, because a folder and a missing file both read as
            // empty bytes.
            QCOMPARE(QFileInfo::exists(entry()), entryBefore);
            QCOMPARE(readFile(entry()), entryTextBefore);
        } else {
            // The whole text is compared, so a new entry holds nothing from the old one. Path ends
            // with a slash, which QFileInfo::path() leaves out, hence the one added by hand.
            QCOMPARE(
                QString::fromUtf8(readFile(entry())),
                "[Desktop Entry]\nType=Application\nName=Ruduroz überprüfen\nComment=ZAV Ruduroz überprüfen\nTryExec=" +
                    program + "\nExec=\"" + program + "\" /t\nPath=" + QFileInfo(program).path() +
                    "/\nIcon=ruduroz\nTerminal=false\n");
        }
        QCOMPARE(MessageBox::shownBoxes().size(), warned ? 1 : 0);
        if (warned) {
            // All German: the reason too, whatever the system's language.
            QCOMPARE(MessageBox::shownBoxes()[0].text, "Der Autostart-Eintrag „" + entry() + "“" + reason);
            QCOMPARE(MessageBox::shownBoxes()[0].title, QStringLiteral("ZAV Ruduroz - Warnung"));
        }
        // The setting follows the box even if the entry could not be made or deleted.
        QVERIFY(linesOf(home_.readDataFile()).contains(QStringLiteral("AutoCheck=") + (boxAtSaving ? "1" : "0")));
        QCOMPARE(form.result(), int(QDialog::Accepted));

        const QStringList calls = systemctl_.takeCalls();
        if (dailyCheck == "created") {
            // The order matters: systemd has to reload its unit files before it can enable a timer
            // that was just written.
            QCOMPARE(calls, QStringList({"--user daemon-reload", "--user enable --now ruduroz-check.timer"}));
            QCOMPARE(QString::fromUtf8(readFile(unit("ruduroz-check.timer"))),
                     QStringLiteral("[Unit]\nDescription=ZAV Ruduroz: Termine jeden Tag prüfen\n\n[Timer]\n"
                                    "OnCalendar=*-*-* 00:00:00\nPersistent=true\nUnit=ruduroz-check.service\n\n"
                                    "[Install]\nWantedBy=timers.target\n"));
            QCOMPARE(QString::fromUtf8(readFile(unit("ruduroz-check.service"))),
                     "[Unit]\nDescription=ZAV Ruduroz: tägliche Prüfung der Termine\nConditionFileIsExecutable=" +
                         program + "\n\n[Service]\nType=exec\nExecStart=\"" + program + "\" /t /daily\n");
        } else if (dailyCheck == "removed") {
            // The reverse order: the timer is stopped and disabled while its unit still exists,
            // and the reload afterwards makes systemd drop the deleted units.
            QCOMPARE(calls, QStringList({"--user disable --now ruduroz-check.timer", "--user daemon-reload"}));
            QVERIFY(!QFileInfo::exists(unit("ruduroz-check.timer")));
            QVERIFY(!QFileInfo::exists(unit("ruduroz-check.service")));
        } else {
            // No systemctl call at all, and the unit files as they were. Units that were missing
            // compare as empty on both sides.
            QCOMPARE(calls, QStringList());
            QCOMPARE(readFile(unit("ruduroz-check.timer")), timerBefore);
            QCOMPARE(readFile(unit("ruduroz-check.service")), serviceBefore);
        }
    }

    // Units that cannot be written: the login entry is made, the user is told that the daily check
    // is not, and the save goes on.
    void dailyCheckThatCannotBeMadeIsReported() {
        QDir().mkpath(home_.configDir() + "/systemd");
        QFile blocker(home_.root() + "/config/systemd/user");
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a plain file where the units' folder must be
        blocker.close();
        writeData({"[Information]", "AutoCheck=0"});
        MessageBox::setNextAnswer(QMessageBox::Ok);
        RecordingWindows windows;
        EditorWindow form(windows);
        form.autoStartBox->setChecked(true);
        form.SaveAndClose();
        // The login entry is made independently of the units and is not taken back when they fail.
        QVERIFY(QFileInfo::exists(entry()));
        QCOMPARE(MessageBox::shownBoxes().size(), 1);
        // Only the opening sentence is fixed here; what follows it in the box is left open.
        QVERIFY2(MessageBox::shownBoxes()[0].text.startsWith(
                     QStringLiteral("Die tägliche Prüfung konnte nicht angelegt werden.")),
                 qPrintable(MessageBox::shownBoxes()[0].text));
        // Without unit files there is nothing to reload or enable, so systemctl must not be
        // called.
        QCOMPARE(systemctl_.takeCalls(), QStringList());
        QVERIFY(linesOf(home_.readDataFile()).contains(QStringLiteral("AutoCheck=1")));
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }

    void schliessenAndCloseBox_discardEverything_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::addRow("&Schließen") << false;
        QTest::addRow("close box") << true;
    }
    // Changes a cell, the box and the warning days, then leaves in one of two ways. Neither may
    // write the file, create the autostart folder or show reminders, which a save would do.
    void schliessenAndCloseBox_discardEverything() {
        QFETCH(bool, closeBox);
        const QStringList lines{"[Information]", "AutoCheck=0", "[Regular]", "Row1=24.12.,Heiligabend"};
        writeData(lines);
        RecordingWindows windows;
        EditorWindow form(windows);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.recurringGrid->SetCells(0, 1, QStringLiteral("1.1."));
        form.autoStartBox->setChecked(true);
        form.warningDaysEdit->setValue(9);
        if (closeBox)
            form.close();
        else
            QTest::mouseClick(form.discardButton, Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(home_.readDataFile(), crlf(lines));
        QVERIFY(!QFileInfo::exists(autostartFolder()));
        QCOMPARE(remindersOf(windows), QStringList());
    }

    // A QDialog closes on Escape by default, which would throw away the edits at a single key
    // press. The key goes to a button, so that no cell editor can take it first.
    void escapeDoesNotClose() {
        RecordingWindows windows;
        EditorWindow form(windows);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.addButton->setFocus();
        QTest::keyClick(form.addButton, Qt::Key_Escape);
        QVERIFY(form.isVisible());
    }

    void neu_data() {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("cleared");
        QTest::addRow("Yes") << QMessageBox::Yes << true;
        QTest::addRow("No") << QMessageBox::No << false;
        QTest::addRow("Cancel") << QMessageBox::Cancel << false;
    }
    // Works on the second page, to show that the question and the clearing concern the active list
    // and that only Yes clears it.
    void neu() {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, cleared);
        writeData({"[Regular]", "Row1=01.01.,A", "Row2=02.02.,B", "[Once]", "Row1=01.01.2027,C", "Row2=02.02.2027,D"});
        RecordingWindows windows;
        EditorWindow form(windows);
        form.pages->setCurrentIndex(1);
        MessageBox::setNextAnswer(answer);
        form.ClearActiveList();
        QCOMPARE(shownTexts(), QStringList{"Sollen alle Ruduroz auf dieser Seite wirklich gelöscht werden?"});
        QCOMPARE(MessageBox::shownBoxes()[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Cleared means heading and one empty row; otherwise heading and both appointments.
        QCOMPARE(form.oneTimeGrid->RowCount(), cleared ? 2 : 3);
        QCOMPARE(form.oneTimeGrid->Cells(0, 1), cleared ? QString() : QStringLiteral("01.01.2027"));
        QCOMPARE(form.oneTimeGrid->Cells(1, 1), cleared ? QString() : QStringLiteral("C"));
        QCOMPARE(form.oneTimeGrid->Cells(0, 0), QStringLiteral("Datum"));
        QCOMPARE(form.oneTimeGrid->Cells(1, 0), QStringLiteral("Termin"));
        // The list on the other page keeps its two rows whatever the answer is.
        QCOMPARE(form.recurringGrid->RowCount(), 3);
    }

    void addAndDelete_actOnTheActivePage() {
        writeData({"[Regular]", "Row1=01.01.,A", "[Once]", "Row1=01.01.2027,C", "Row2=02.02.2027,D"});
        RecordingWindows windows;
        EditorWindow form(windows);
        form.AddRow();
        QCOMPARE(form.recurringGrid->RowCount(), 3);
        // Adding a row at the end leaves the cursor where it was.
        QCOMPARE(form.recurringGrid->Row(), 1);
        QCOMPARE(form.recurringGrid->Cells(0, 2), QString());
        form.pages->setCurrentIndex(1);
        form.oneTimeGrid->FocusCell(0, 1);
        form.DeleteCurrentRow();
        QCOMPARE(form.oneTimeGrid->RowCount(), 2);
        // Deleting row 1 moves the next appointment up into it.
        QCOMPARE(form.oneTimeGrid->Cells(1, 1), QStringLiteral("D"));
        // The last remaining row is emptied rather than removed, so the list keeps a row to type
        // into.
        form.DeleteCurrentRow();
        QCOMPARE(form.oneTimeGrid->RowCount(), 2);
        QCOMPARE(form.oneTimeGrid->Cells(1, 1), QString());
        QCOMPARE(form.recurringGrid->RowCount(), 3);
    }

    // Of the four rows, 1 and 4 hold only blanks, a tab among them, and are dropped. Row 2 has a
    // date and row 3 a text, and one filled cell is enough to stay: three rows remain with the
    // heading.
    void trimCells_dropsRowsBlankInBothCells() {
        RecordingWindows windows;
        EditorWindow form(windows);
        ListGrid* grid = form.recurringGrid;
        grid->SetRowCount(5);
        const QStringList dates{" ", "01.01.", "", " \t"};
        const QStringList texts{"", " ", "Nur Text", "  "};
        for (int r = 1; r <= 4; ++r) {
            grid->SetCells(0, r, dates[r - 1]);
            grid->SetCells(1, r, texts[r - 1]);
        }
        TrimCells(grid);
        QCOMPARE(grid->RowCount(), 3);
        QCOMPARE(grid->Cells(0, 1), QStringLiteral("01.01."));
        // Despite its name TrimCells() leaves the content of the rows it keeps alone; the single
        // blank is still there.
        QCOMPARE(grid->Cells(1, 1), QStringLiteral(" "));
        QCOMPARE(grid->Cells(1, 2), QStringLiteral("Nur Text"));
    }

    void inplaceStyle_buttonOnTheOneTimeDateColumnOnly() {
        RecordingWindows windows;
        EditorWindow form(windows);
        // The style is handed over by reference and may be left untouched. It starts as plain each
        // time, so a button can only come from the call.
        InplaceStyle style = isPlain;
        form.ChooseInplaceStyle(form.oneTimeGrid, 0, 1, style);
        QCOMPARE(int(style), int(isButton));
        style = isPlain;
        form.ChooseInplaceStyle(form.oneTimeGrid, 1, 1, style);
        QCOMPARE(int(style), int(isPlain));
        QVERIFY(form.oneTimeGrid->GetInplaceStyle);
        // The recurring list has no handler at all, so its date cells are plain.
        QVERIFY(!form.recurringGrid->GetInplaceStyle);
        QVERIFY(form.oneTimeGrid->OnEditButtonClick);
    }

    // In the rows that confirm, the picker always answers 3 July 2026. The others cancel, so there
    // only the start date is tested and the cell has to keep its text, blanks included.
    void datePicker_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("expected");
        QTest::addRow("empty cell starts today") << "" << QDate(2026, 6, 15) << true << "03.07.2026";
        QTest::addRow("no date starts today") << "Ostern" << QDate(2026, 6, 15) << true << "03.07.2026";
        QTest::addRow("cell date") << "24.12.2027" << QDate(2027, 12, 24) << true << "03.07.2026";
        QTest::addRow("cancel leaves the cell") << "24.12.2027" << QDate(2027, 12, 24) << false << "24.12.2027";
        // The date the save would store: without a year, the next occurrence.
        QTest::addRow("no year, passed this year: next year") << "3.3" << QDate(2027, 3, 3) << false << "3.3";
        QTest::addRow("no year, closing dot") << " 3.3. " << QDate(2027, 3, 3) << false << " 3.3. ";
        QTest::addRow("no year, still to come") << "20.6" << QDate(2026, 6, 20) << false << "20.6";
        QTest::addRow("no year, today") << "15.6." << QDate(2026, 6, 15) << false << "15.6.";
        // 31 April does not exist, so the cell is treated like one without a date.
        QTest::addRow("invalid day starts today") << "31.4." << QDate(2026, 6, 15) << false << "31.4.";
    }
    void datePicker() {
        QFETCH(QString, cell);
        QFETCH(QDate, start);
        QFETCH(bool, confirm);
        QFETCH(QString, expected);
        RecordingWindows windows;
        EditorWindow form(windows);
        form.oneTimeGrid->SetCells(0, 1, cell);
        // An empty answer stands for a cancelled dialog; no real picker is opened.
        DatePicker::setNextAnswer(confirm ? std::optional<QDate>(QDate(2026, 7, 3)) : std::nullopt);
        form.PickDate(form.oneTimeGrid, 0, 1);
        QCOMPARE(DatePicker::shownStartDates(), QList<QDate>{start});
        QCOMPARE(form.oneTimeGrid->Cells(0, 1), expected);
    }

    // Tests the real dialog class without running it. The four buttons are clicked in turn from
    // June 2026: a year back gives June 2025, a month back May, a month on June again, and a year
    // on June 2026.
    void datePickerDialog_lookAndNavigation() {
        DatePickerDialog dialog(nullptr, QDate(2026, 6, 15), QStringLiteral("Bitte Datum auswählen:"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Bitte Datum auswählen:"));
        QCOMPARE(dialog.calendar()->firstDayOfWeek(), Qt::Monday);
        QCOMPARE(dialog.calendar()->weekdayTextFormat(Qt::Sunday).foreground().color(), QColor(Qt::red));
        QVERIFY(dialog.calendar()->weekdayTextFormat(Qt::Saturday).foreground().color() != QColor(Qt::red));
        const QList<QPair<QString, QString>> buttons{{"PrevYearBtn", "Letztes Jahr"},
                                                     {"PrevMonthBtn", "Vorheriger Monat"},
                                                     {"NextMonthBtn", "Nächster Monat"},
                                                     {"NextYearBtn", "Nächstes Jahr"}};
        const QList<QPair<int, int>> shown{{2025, 6}, {2025, 5}, {2025, 6}, {2026, 6}};
        for (int i = 0; i < buttons.size(); ++i) {
            auto* b = dialog.findChild<QAbstractButton*>(buttons[i].first);
            QVERIFY(b);
            QCOMPARE(b->toolTip(), buttons[i].second);
            b->click();
            QCOMPARE(qMakePair(dialog.calendar()->yearShown(), dialog.calendar()->monthShown()), shown[i]);
        }
        // Turning the pages changes only the month shown. The selected day stays, so leafing
        // through the calendar does not alter the result.
        QCOMPARE(dialog.selectedDate(), QDate(2026, 6, 15));
    }

    void datePickerDialog_realDialogConfirmedWithEnter() {
        std::optional<QDate> chosen;
        // SelectDate() blocks in its own event loop, so the answer has to be scheduled before the
        // call. The timer fires inside that loop, when the dialog is the active modal window.
        QTimer::singleShot(0, this, [] {
            auto* dialog = qobject_cast<DatePickerDialog*>(QApplication::activeModalWidget());
            // If the dialog is not up at this moment nothing is pressed. The watchdog then closes
            // it and the test fails instead of hanging.
            if (!dialog)
                return;
            dialog->calendar()->setSelectedDate(QDate(2026, 8, 1));
            // The key goes to the part of the calendar that holds the focus, as a real key press
            // would, so the calendar gets it first and may not swallow it.
            QTest::keyClick(dialog->calendar()->focusWidget() ? dialog->calendar()->focusWidget() : dialog,
                            Qt::Key_Return);
        });
        // No answer is queued here, which makes this the real dialog and not the recorded one.
        chosen = DatePicker::SelectDate(nullptr, QDate(2026, 6, 15), QStringLiteral("Bitte Datum auswählen:"));
        QCOMPARE(chosen, std::optional<QDate>(QDate(2026, 8, 1)));
    }

    void f1_data() {
        QTest::addColumn<bool>("helpPresent");
        QTest::addColumn<bool>("whileEditing");
        QTest::addColumn<bool>("launcherPresent");
        QTest::addRow("help present") << true << false << true;
        QTest::addRow("help present, while a cell is edited") << true << true << true;
        QTest::addRow("help missing") << false << false << true;
        QTest::addRow("help missing, while a cell is edited") << false << true << true;
        QTest::addRow("no program opens web pages") << true << false << false;
    }
    void f1() {
        QFETCH(bool, helpPresent);
        QFETCH(bool, whileEditing);
        QFETCH(bool, launcherPresent);
        const QString help = QString::fromStdString(GetApplicationPath()) + "hilfe.html";
        // A help file may really lie next to the test program. It is moved away for the test and
        // brought back afterwards.
        const QString aside = help + ".aside";
        if (QFile::exists(help))
            QVERIFY(QFile::rename(help, aside));
        if (helpPresent) {
            QFile f(help);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QList<QUrl> opened;
        // Takes the place of the desktop's web page launcher. It notes the address and reports
        // success or failure, as the row demands.
        EditorWindow::SetHelpOpenerForTesting([&opened, launcherPresent](const QUrl& url) {
            opened << url;
            return launcherPresent;
        });
        const bool warned = !helpPresent || !launcherPresent;
        if (warned)
            MessageBox::setNextAnswer(QMessageBox::Ok);

        RecordingWindows windows;
        EditorWindow form(windows);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QWidget* target = form.addButton;
        // While a cell is edited, its editor has the focus and gets F1 first, so the key has to
        // find its way to the window from there too.
        if (whileEditing) {
            form.recurringGrid->setFocus();
            form.recurringGrid->ShowEditor();
            target = form.recurringGrid->InplaceEditor();
        }
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_F1);

        // Tidied up before the comparisons below, because a failing one returns at once and would
        // leave the wrong help file in place.
        QFile::remove(help);
        if (QFile::exists(aside))
            QFile::rename(aside, help);
        // With the file present the launcher is called even when it then fails; with the file
        // missing it is not called at all.
        QCOMPARE(opened, helpPresent ? QList<QUrl>{QUrl::fromLocalFile(help)} : QList<QUrl>{});
        const QString noLauncher =
            "Die Hilfe konnte nicht angezeigt werden, weil kein Programm zum Öffnen von Webseiten "
            "eingerichtet ist.\n\nDie Hilfe-Datei liegt hier:\n" +
            help;
        // Three outcomes: a missing file is named, a failed launch tells where the file lies so
        // that the user can open it by hand, and success shows no box.
        QCOMPARE(shownTexts(), !helpPresent ? QStringList{"Die Hilfe-Datei hilfe.html konnte nicht gefunden werden!"}
                               : launcherPresent ? QStringList()
                                                 : QStringList{noLauncher});
        if (warned)
            QCOMPARE(MessageBox::shownBoxes()[0].title, QStringLiteral("ZAV Ruduroz - Warnung"));
    }

    void info() {
        RecordingWindows windows;
        EditorWindow form(windows);
        MessageBox::setNextAnswer(QMessageBox::Ok);
        form.ShowInfo();
        QCOMPARE(MessageBox::shownBoxes().size(), 1);
        const auto& box = MessageBox::shownBoxes()[0];
        QCOMPARE(box.title, QStringLiteral("ZAV Ruduroz - Information"));
        QVERIFY(box.text.startsWith(QStringLiteral("ZAV Ruduroz 1.4\n\n")));
        QVERIFY(box.text.contains(QStringLiteral("Copyright (C) 2004-2026 ZAV Software")));
        QVERIFY(box.text.endsWith(QStringLiteral("E-Mail: support@ruduroz.example")));
    }

    // The one-time list's date cell carries its button from the first opening, also with no data file.
    void dateButtonOnFirstStart_data() {
        QTest::addColumn<bool>("dataFile");
        QTest::addRow("no data file") << false;
        QTest::addRow("empty one-time list") << true;
    }
    void dateButtonOnFirstStart() {
        QFETCH(bool, dataFile);
        // This file has a [Once] section without rows, so the one-time list passes through loading
        // and still ends up empty.
        if (dataFile)
            writeData({"[Regular]", "Row1=01.01.,Neujahr", "[Once]"});
        RecordingWindows windows;
        EditorWindow form(windows);
        // Null both when the window did not become active and when the editor is of a plainer
        // class without a button; the check below catches either.
        auto* editor = qobject_cast<ListGridInplaceEdit*>(editCell(form, form.oneTimeGrid, 0, 1));
        QVERIFY(editor);
        QCOMPARE(editor->Style(), isButton);
        DatePicker::setNextAnswer(QDate(2026, 7, 3));
        // Alt+Down does the same as a click on the cell's button. The empty cell makes the picker
        // start at today's date.
        QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(DatePicker::shownStartDates(), QList<QDate>{QDate(2026, 6, 15)});
        QCOMPARE(form.oneTimeGrid->Cells(0, 1), QStringLiteral("03.07.2026"));
    }

    // Typed digits are never refused; the value is brought into 0..14 on leaving the field and at saving.
    void warningDaysTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("leaveField");
        QTest::addColumn<int>("stored");
        QTest::addRow("20, left") << "20" << true << 14;
        QTest::addRow("15, left") << "15" << true << 14;
        QTest::addRow("-3, left") << "-3" << true << 0;
        QTest::addRow("9, left") << "9" << true << 9;
        QTest::addRow("14, left") << "14" << true << 14;
        // A minus sign alone is no number; like an empty field it counts as 0.
        QTest::addRow("minus alone, left") << "-" << true << 0;
        QTest::addRow("20, saved at once") << "20" << false << 14;
        QTest::addRow("-3, saved at once") << "-3" << false << 0;
        QTest::addRow("empty, saved at once") << "" << false << 0;
    }
    void warningDaysTyped() {
        QFETCH(QString, typed);
        QFETCH(bool, leaveField);
        QFETCH(int, stored);
        RecordingWindows windows;
        EditorWindow form(windows);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Reaches the spin box through the mnemonic of its label, "T&ermine ", the way a keyboard
        // user would.
        QTest::keyClick(&form, Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(form.warningDaysEdit->hasFocus());
        // A spin box does its typing in an inner QLineEdit, where the raw text can be read before
        // it becomes a value.
        QLineEdit* line = form.warningDaysEdit->findChild<QLineEdit*>();
        QVERIFY(line);
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, typed);
        // The field must show exactly what was typed, even 20 or a lone minus. The limits apply
        // later, not at each key.
        QCOMPARE(line->text(), typed);
        if (leaveField) {
            QTest::keyClick(line, Qt::Key_Tab);
            // Leaving the field corrects value and text together, so that the user sees the number
            // that will be stored.
            QVERIFY(!form.warningDaysEdit->hasFocus());
            QCOMPARE(form.warningDaysEdit->value(), stored);
            QCOMPARE(line->text(), QString::number(stored));
        }
        // In the rows without Tab the field still has the focus here, so the save itself has to
        // take over and limit the typed text.
        form.SaveAndClose();
        QVERIFY(linesOf(home_.readDataFile()).contains("BeforeDate=" + QString::number(stored)));
    }

    // After the warning the bad date is selected, so that the correction replaces it.
    void correctingABadDate_replacesIt() {
        RecordingWindows windows;
        EditorWindow form(windows);
        InplaceEdit* editor = editCell(form, form.recurringGrid, 0, 1);
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("31.4."));
        MessageBox::setNextAnswer(QMessageBox::Ok);
        // Return in the cell presses the default button, which saves. The save finds 31 April and
        // stops with the warning.
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(shownTexts(), QStringList{"31.4. ist kein gültiges Datum!"});
        QVERIFY(form.isVisible());
        // The same editor is open again with the focus back in it, so the user can type on without
        // a click.
        QCOMPARE(form.recurringGrid->InplaceEditor(), editor);
        QVERIFY(editor->hasFocus());
        // Typed without selecting anything first. If the bad date were not selected, the new text
        // would be added to it instead of replacing it.
        QTest::keyClicks(editor, QStringLiteral("30.4."));
        QCOMPARE(editor->text(), QStringLiteral("30.4."));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // A date without a text is a valid row and is stored with nothing after the comma.
        QVERIFY(linesOf(home_.readDataFile()).contains(QStringLiteral("Row1=30.04.,")));
    }

    // With hilfe.html missing, one F1 gives one warning, also when the warning is a real window.
    void f1WithoutHelp_warnsOncePerPress() {
        const QString help = QString::fromStdString(GetApplicationPath()) + "hilfe.html";
        const QString aside = help + ".aside";
        if (QFile::exists(help))
            QVERIFY(QFile::rename(help, aside));
        // The watchdog would close the real warning and note it as unexpected, so it pauses while
        // this test answers the boxes itself.
        watchdog_.stop();
        int boxes = 0;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&boxes] {
            // No answer is queued in this test, so a real QMessageBox opens. Each one found is
            // counted and closed.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
                ++boxes;
                box->close();
            }
        });
        answer.start(20);
        RecordingWindows windows;
        EditorWindow form(windows);
        InplaceEdit* editor = editCell(form, form.recurringGrid, 0, 1);
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasFocus());
        QTest::keyClick(editor, Qt::Key_F1);
        // Many rounds of the 20 ms timer, long enough for a second box from the same key press to
        // appear and be counted.
        QTest::qWait(300);
        // Asks the grid for its editor again rather than trusting the earlier pointer after a box
        // has come and gone.
        QTest::keyClick(form.recurringGrid->InplaceEditor(), Qt::Key_F1);
        QTest::qWait(300);
        answer.stop();
        watchdog_.start(200);
        if (QFile::exists(aside))
            QFile::rename(aside, help);
        // Two key presses, two boxes. One that reached both the cell editor and the window would
        // give more.
        QCOMPARE(boxes, 2);
    }

    // The window opens with the focus on the tab bar, and the focused tab shows it.
    void openingFocusOnTheTabBar_isVisible() {
        RecordingWindows windows;
        EditorWindow form(windows);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTabBar* tabs = form.pages->tabBar();
        QTRY_COMPARE(QApplication::focusWidget(), tabs);
        // Compares pictures of the tab bar with and without the focus. This works with any style,
        // as it asks only that there is a visible difference, not which one.
        const QImage focused = tabs->grab().toImage();
        form.addButton->setFocus();
        QTRY_VERIFY(!tabs->hasFocus());
        QVERIFY2(tabs->grab().toImage() != focused, "the focused tab looks like one without the focus");
    }

    // The window's tab order with real Tab keys; the list's cell editor in its place, also
    // though it is filled only when the list is first shown.
    void tabOrder() {
        RecordingWindows windows;
        EditorWindow form(windows);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_COMPARE(QApplication::focusWidget(), form.pages->tabBar());
        // In a list, Tab moves from cell to cell: the round starts at the first button.
        form.addButton->setFocus();
        const QList<QWidget*> order{form.deleteButton, form.clearButton,     form.discardButton,
                                    form.saveButton,   form.infoButton,      form.warningDaysEdit,
                                    form.autoStartBox, form.pages->tabBar(), form.recurringGrid->InplaceEditor()};
        for (QWidget* next : order) {
            // The key goes to whatever has the focus now, not to the widget expected, so each step
            // starts where the one before really ended.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            // For the spin box the focus may be reported on its inner line edit; a child of the
            // expected widget is accepted there, and there only.
            QVERIFY2(focus == next || (next == form.warningDaysEdit && focus && focus->parentWidget() == next),
                     qPrintable(QStringLiteral("step %1: %2 in %3")
                                    .arg(order.indexOf(next))
                                    .arg(focus ? focus->metaObject()->className() : "none",
                                         focus && focus->parentWidget() && focus->parentWidget()->parentWidget()
                                             ? focus->parentWidget()->parentWidget()->objectName()
                                             : QString())));
        }
    }

    // With two pages both keys lead from the first page to the second: Page Down goes on, and Page
    // Up wraps round. The rows vary mainly in the widget that gets the key first.
    void ctrlPageKeysTurnThePages_data() {
        QTest::addColumn<QString>("focus"); // the widget with the keyboard focus
        QTest::addColumn<int>("key");
        QTest::addRow("tab bar, Page Down") << "tabs" << int(Qt::Key_PageDown);
        QTest::addRow("cell, Page Down") << "cell" << int(Qt::Key_PageDown);
        QTest::addRow("cell, Page Up") << "cell" << int(Qt::Key_PageUp);
        QTest::addRow("button, Page Down") << "AddBtn" << int(Qt::Key_PageDown);
        QTest::addRow("warning days, Page Up") << "SpinEdit1" << int(Qt::Key_PageUp);
        QTest::addRow("check box, Page Down") << "CBAutostart" << int(Qt::Key_PageDown);
    }
    void ctrlPageKeysTurnThePages() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        RecordingWindows windows;
        EditorWindow form(windows);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QWidget* target = form.pages->tabBar();
        // editCell() may return null and findChild() may find nothing; the check after this choice
        // covers both.
        if (focus == "cell")
            target = editCell(form, form.recurringGrid, 1, 1);
        else if (focus != "tabs")
            target = form.findChild<QWidget*>(focus);
        QVERIFY(target);
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(form.ActivePage(), 1);
        QWidget* now = QApplication::focusWidget();
        // The focus must not stay on a widget of the page just hidden, or the next key would go
        // nowhere.
        QVERIFY(now && now->isVisible());
        // Coming from a cell, the user lands in the other list and can go on typing there.
        if (focus == "cell")
            QVERIFY(form.oneTimeGrid->isAncestorOf(now));
        // Sent to the newly focused widget, the same key leads back to the first page, so wrapping
        // is covered in both directions.
        QTest::keyClick(now, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(form.ActivePage(), 0);
        QCOMPARE(form.recurringGrid->Row(), 1); // the grid did not take the key as its own
    }

    void typedTextCountsWithoutLeavingTheCell() {
        RecordingWindows windows;
        EditorWindow form(windows);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.recurringGrid->setFocus();
        form.recurringGrid->FocusCell(0, 1);
        form.recurringGrid->ShowEditor();
        QVERIFY(form.recurringGrid->InplaceEditor());
        // The text is only in the open editor when the save starts. The save has to take it into
        // the grid first, or the row would count as empty and the appointment would be lost.
        form.recurringGrid->InplaceEditor()->setText(QStringLiteral("3.10"));
        form.SaveAndClose();
        QVERIFY(linesOf(home_.readDataFile()).contains(QStringLiteral("Row1=03.10.,")));
    }

    // "&Beenden" is the window's default button: Enter while a cell is edited presses it.
    void enterInACellSaves() {
        RecordingWindows windows;
        EditorWindow form(windows);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.recurringGrid->setFocus();
        form.recurringGrid->FocusCell(0, 1);
        form.recurringGrid->ShowEditor();
        QVERIFY(form.recurringGrid->InplaceEditor());
        // Real key presses and Return this time, so the way through the default button is covered
        // along with taking over the typed text.
        QTest::keyClicks(form.recurringGrid->InplaceEditor(), QStringLiteral("1.5"));
        QTest::keyClick(form.recurringGrid->InplaceEditor(), Qt::Key_Return);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(linesOf(home_.readDataFile()).contains(QStringLiteral("Row1=01.05.,")));
    }
};

// Generates main() with a QApplication, which the widgets need. The .moc include below it is
// required because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestEditorWindow)
#include "tst_EditorWindow.moc"
