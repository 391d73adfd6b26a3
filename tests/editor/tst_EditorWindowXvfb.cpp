// The editor window in a real X server, driven by real input (XTEST through xdotool): what the
// user's keys do around the date picker of the one-time list, down to the saved data file; how
// Tab, Ctrl+Tab and the Alt keys lead through the window; and what marks the focus on screen.
#include "DataHome.h"
#include "RecordingWindows.h"
#include "XDriver.h"
#include "core/platform/Clock.h"
#include "core/platform/ProgramFile.h"
#include "core/text/Words.h"
#include "gui/editor/DatePicker.h"
#include "gui/editor/EditorExchange.h"
#include "gui/editor/EditorWindow.h"
#include "gui/grid/ListGridInplaceEdit.h"
#include "gui/widgets/FocusFrame.h"
#include "gui/widgets/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace std::chrono;

namespace {
// The lines of one section of a data file, without the header.
QStringList sectionLines(const QByteArray& file, const QString& header) {
    QStringList lines = QString::fromLatin1(file).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QStringList section;
    const qsizetype start = lines.indexOf(header);
    for (qsizetype i = start + 1; start >= 0 && i < lines.size() && !lines[i].startsWith('['); ++i)
        section << lines[i];
    return section;
}

QString windowId(const QWidget* widget) {
    return QString::number(widget->winId());
}

// Answers the next date picker with real keys once it is on the screen and has the keyboard:
// Down (a week later) and Enter, or Escape. Polls, as the picker runs a modal loop of its own
// inside the key or click that opened it; a picker that never gets the keyboard is closed
// unanswered, so that no loop is left waiting.
class PickerAnswer : public QObject {
public:
    explicit PickerAnswer(bool confirm)
        : confirm_(confirm) {
        connect(&poll_, &QTimer::timeout, this, [this] {
            auto* picker = qobject_cast<DatePickerDialog*>(QApplication::activeModalWidget());
            if (picker && patience_.hasExpired()) {
                poll_.stop();
                picker->reject();
                return;
            }
            if (!picker || !picker->windowHandle() || !picker->windowHandle()->isExposed() || !picker->isActiveWindow())
                return;
            poll_.stop();
            XDriver::pressKeys(windowId(picker), confirm_ ? QStringList{"Down", "Return"} : QStringList{"Escape"});
            answered_ = true;
        });
        poll_.start(50);
    }
    bool answered() const { return answered_; }

private:
    bool confirm_;
    bool answered_ = false;
    QDeadlineTimer patience_{XDriver::PatienceMs};
    QTimer poll_;
};
QStringList linesOf(const QByteArray& file) {
    return QString::fromLatin1(file).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Where the keyboard focus is, as the user sees it: a list's cell, or the control's name.
QString focusPlace(const EditorWindow& form) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("nowhere");
    for (const ListGrid* grid : {form.recurringGrid, form.oneTimeGrid})
        if (focus == grid || grid->isAncestorOf(focus))
            return QStringLiteral("%1(%2,%3)").arg(grid->objectName()).arg(grid->Col()).arg(grid->Row());
    if (focus == form.pages->tabBar())
        return form.pages->objectName();
    if (form.warningDaysEdit->isAncestorOf(focus))
        return form.warningDaysEdit->objectName();
    return focus->objectName();
}

// Opens the window as the program does and waits until it has the keyboard.
bool openWindow(EditorWindow& form) {
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form) && QTest::qWaitForWindowExposed(&form);
}

void press(EditorWindow& form, const QString& key) {
    XDriver::pressKeys(windowId(&form), {key});
}

// The window's picture as the X server shows it.
QImage screenPicture(const QWidget* window) {
    return QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
}

// Whether all four edges of `rect` (window coordinates) are drawn in `color`, at their middles.
bool framed(const QImage& picture, const QRect& rect, QColor color) {
    const QPoint middle = rect.center();
    const QList<QPoint> edges{
        {middle.x(), rect.top()}, {middle.x(), rect.bottom()}, {rect.left(), middle.y()}, {rect.right(), middle.y()}};
    for (const QPoint& p : edges)
        if (picture.pixelColor(p).rgb() != color.rgb())
            return false;
    return true;
}

const QByteArrayList TwoRowsEach{"[Regular]",
                                 "Row1=01.07.,Erster",
                                 "Row2=02.07.,Zweiter",
                                 "[Once]",
                                 "Row1=03.07.2026,Dritter",
                                 "Row2=04.07.2026,Vierter",
                                 "[Information]",
                                 "BeforeDate=0",
                                 "AutoCheck=0"};
} // namespace

class TestEditorWindowXvfb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs an X server (with-xvfb.sh)");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QFAIL("xdotool is missing");
        SetApplicationTitle("ZAV Ruduroz");
    }
    void init() {
        Clock::setLocalNowForTesting(
            LocalDateTime{year(2026) / June / day(15), hh_mm_ss<seconds>(hours(10) + minutes(11) + seconds(12))});
    }
    void cleanup() {
        Clock::setLocalNowForTesting(std::nullopt);
        MessageBox::reset();
    }

    // Regression: Alt+Down opened the picker and then went on to the grid as a plain Down, so
    // that the next keystroke overwrote the next appointment. Whichever way the picker opens and
    // closes, the cursor stays on the picked cell and the other rows are saved as they were.
    void dateCellKeepsTheCursorAcrossThePicker_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("confirm");
        for (const char* way : {"alt+Down", "ctrl+Return", "button"}) {
            QTest::addRow("%s, confirmed", way) << QString::fromLatin1(way) << true;
            QTest::addRow("%s, cancelled", way) << QString::fromLatin1(way) << false;
        }
    }
    void dateCellKeepsTheCursorAcrossThePicker() {
        QFETCH(QString, way);
        QFETCH(bool, confirm);
        DataHome home;
        home.writeLines({"[Once]", "Row1=01.07.2026,Erster", "Row2=02.07.2026,Zweiter", "Row3=03.07.2026,Dritter",
                         "[Information]", "BeforeDate=0", "AutoCheck=0"});
        RecordingWindows windows;
        EditorWindow form(windows);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.pages->setCurrentWidget(form.oneTimePage);
        form.oneTimeGrid->setFocus();
        form.oneTimeGrid->FocusCell(0, 2);
        auto* editor = qobject_cast<ListGridInplaceEdit*>(form.oneTimeGrid->InplaceEditor());
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasFocus());
        QCOMPARE(editor->Style(), isButton);

        PickerAnswer answer(confirm);
        if (way == QStringLiteral("button")) {
            const QPoint button = editor->mapToGlobal(editor->ButtonRect().center());
            XDriver::xdotool({"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1"});
        } else {
            XDriver::pressKeys(windowId(&form), {way});
        }
        QTRY_VERIFY_WITH_TIMEOUT(answer.answered(), XDriver::PatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), XDriver::PatienceMs);
        const QString picked = confirm ? QStringLiteral("09.07.2026") : QStringLiteral("02.07.2026");
        QCOMPARE(form.oneTimeGrid->Col(), 0);
        QCOMPARE(form.oneTimeGrid->Row(), 2);
        QCOMPARE(form.oneTimeGrid->Cells(0, 2), picked);
        QCOMPARE(editor->text(), picked);

        // On to the text beside the picked date, a new text, and "&Beenden". (Without a window
        // manager nobody hands the keyboard back to the editor window: each step gives it the
        // focus first, as a click on its title would.)
        XDriver::pressKeys(windowId(&form), {"Tab"});
        XDriver::typeText(windowId(&form), QStringLiteral("verschoben"));
        XDriver::pressKeys(windowId(&form), {"alt+b"});
        QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), XDriver::PatienceMs);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(sectionLines(home.readDataFile(), "[Once]"),
                 QStringList({"Row1=01.07.2026,Erster", "Row2=" + picked + ",verschoben", "Row3=03.07.2026,Dritter"}));
    }

    // Regression: Tab and Shift+Tab went round inside a list for ever, so the controls after it
    // could be reached only through Alt keys. Tab walks through every cell, then on through
    // every control and back to the page tabs; Shift+Tab walks the same way backwards.
    void tabWalksThroughEveryControlAndBack_data() {
        QTest::addColumn<int>("page");
        QTest::addRow("recurring page") << 0;
        QTest::addRow("one-time page") << 1;
    }
    void tabWalksThroughEveryControlAndBack() {
        QFETCH(int, page);
        DataHome home;
        home.writeLines(TwoRowsEach);
        RecordingWindows windows;
        EditorWindow form(windows);
        form.pages->setCurrentIndex(page);
        QVERIFY(openWindow(form));
        const QString grid = page == 0 ? QStringLiteral("Grid1") : QStringLiteral("Grid2");
        const QStringList order{"PageControl1", grid + "(0,1)", grid + "(1,1)", grid + "(0,2)", grid + "(1,2)",
                                "AddBtn",       "DeleteBtn",    "NewBtn",       "CancelBtn",    "CloseBtn",
                                "InfoBtn",      "SpinEdit1",    "CBAutostart",  "PageControl1"};
        QTRY_COMPARE(focusPlace(form), order.first());
        for (qsizetype i = 1; i < order.size(); ++i) {
            press(form, QStringLiteral("Tab"));
            QTRY_COMPARE(focusPlace(form), order[i]);
        }
        for (qsizetype i = order.size() - 2; i >= 0; --i) {
            press(form, QStringLiteral("shift+Tab"));
            QTRY_COMPARE(focusPlace(form), order[i]);
        }
        QCOMPARE(form.pages->currentIndex(), page);
        QVERIFY(form.isVisible());
    }

    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages, as in a tab widget anywhere, instead of moving
    // between cells; from a list the focus goes along into the other page's list.
    void ctrlTabTurnsThePages_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("startPage");
        QTest::addColumn<bool>("fromList");
        QTest::addColumn<QString>("focus"); // afterwards
        QTest::addRow("Ctrl+Tab in a list") << "ctrl+Tab" << 0 << true << "Grid2(0,1)";
        QTest::addRow("Ctrl+Shift+Tab in a list") << "ctrl+shift+Tab" << 1 << true << "Grid1(0,1)";
        QTest::addRow("Ctrl+Tab on a button") << "ctrl+Tab" << 0 << false << "InfoBtn";
        QTest::addRow("Ctrl+Shift+Tab on a button") << "ctrl+shift+Tab" << 1 << false << "InfoBtn";
        QTest::addRow("Ctrl+Page Down in a list") << "ctrl+Next" << 0 << true << "Grid2(0,1)";
        QTest::addRow("Ctrl+Page Up in a list") << "ctrl+Prior" << 1 << true << "Grid1(0,1)";
    }
    void ctrlTabTurnsThePages() {
        QFETCH(QString, key);
        QFETCH(int, startPage);
        QFETCH(bool, fromList);
        QFETCH(QString, focus);
        DataHome home;
        home.writeLines(TwoRowsEach);
        RecordingWindows windows;
        EditorWindow form(windows);
        form.pages->setCurrentIndex(startPage);
        QVERIFY(openWindow(form));
        if (fromList)
            (startPage == 0 ? form.recurringGrid : form.oneTimeGrid)->setFocus(Qt::TabFocusReason);
        else
            form.infoButton->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(focusPlace(form) != QStringLiteral("PageControl1"));
        press(form, key);
        QTRY_COMPARE(form.pages->currentIndex(), 1 - startPage);
        QTRY_COMPARE(focusPlace(form), focus);
        // Regression: the cell arrived at was not selected, so what was typed went in front of
        // its date ("07.12.202706.12.2027") instead of replacing it.
        if (fromList) {
            XDriver::typeText(windowId(&form), QStringLiteral("09.09."));
            const ListGrid* grid = startPage == 0 ? form.oneTimeGrid : form.recurringGrid;
            QTRY_COMPARE(grid->InplaceEditor()->text(), QStringLiteral("09.09."));
        }
    }

    // Regression: "&Schließen" and "Bei jedem &Start prüfen" shared Alt+S, so that Alt+S only
    // moved the focus between them. Each Alt key belongs to one control and does what it names.
    void altKeysActOnTheirControl_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("control");
        for (const auto& [key, control] :
             std::initializer_list<std::pair<const char*, const char*>>{{"alt+h", "AddBtn"},
                                                                        {"alt+l", "DeleteBtn"},
                                                                        {"alt+n", "NewBtn"},
                                                                        {"alt+s", "CancelBtn"},
                                                                        {"alt+b", "CloseBtn"},
                                                                        {"alt+i", "InfoBtn"},
                                                                        {"alt+e", "Label1"},
                                                                        {"alt+p", "CBAutostart"}})
            QTest::addRow("%s", key) << QString::fromLatin1(key) << QString::fromLatin1(control);
    }
    void altKeysActOnTheirControl() {
        QFETCH(QString, key);
        QFETCH(QString, control);
        DataHome home;
        QByteArrayList lines = TwoRowsEach;
        lines.replace(lines.indexOf("BeforeDate=0"), "BeforeDate=20");
        home.writeLines(lines);
        const QByteArray before = home.readDataFile();
        RecordingWindows windows;
        EditorWindow form(windows);

        // Exactly one control of the window, the page tabs included, bears the letter.
        const QKeySequence sequence(QStringLiteral("Alt+") + key.back().toUpper());
        QStringList bearers;
        for (QWidget* widget : form.findChildren<QWidget*>()) {
            QString text;
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                text = button->text();
            else if (auto* label = qobject_cast<QLabel*>(widget))
                text = label->text();
            if (QKeySequence::mnemonic(text) == sequence)
                bearers << widget->objectName();
        }
        for (int i = 0; i < form.pages->count(); ++i)
            if (QKeySequence::mnemonic(form.pages->tabText(i)) == sequence)
                bearers << form.pages->tabText(i);
        QCOMPARE(bearers, QStringList{control});

        QVERIFY(openWindow(form));
        press(form, QStringLiteral("Tab")); // into the list, where the user mostly is
        QTRY_COMPARE(focusPlace(form), QStringLiteral("Grid1(0,1)"));
        if (key == QStringLiteral("alt+n"))
            MessageBox::setNextAnswer(QMessageBox::Yes);
        if (key == QStringLiteral("alt+i"))
            MessageBox::setNextAnswer(QMessageBox::Ok);
        press(form, key);

        if (key == QStringLiteral("alt+h")) {
            QTRY_COMPARE(form.recurringGrid->RowCount(), 4);
        } else if (key == QStringLiteral("alt+l")) {
            QTRY_COMPARE(form.recurringGrid->RowCount(), 2);
            QCOMPARE(form.recurringGrid->Cells(1, 1), QStringLiteral("Zweiter"));
        } else if (key == QStringLiteral("alt+n")) {
            QTRY_COMPARE(MessageBox::shownBoxes().size(), 1);
            QCOMPARE(MessageBox::shownBoxes().first().text,
                     QStringLiteral("Sollen alle Ruduroz auf dieser Seite wirklich gelöscht werden?"));
            QTRY_COMPARE(form.recurringGrid->RowCount(), 2);
            QCOMPARE(form.recurringGrid->Cells(1, 1), QString());
            QCOMPARE(form.oneTimeGrid->RowCount(), 3);
        } else if (key == QStringLiteral("alt+s")) {
            QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), XDriver::PatienceMs);
            QCOMPARE(form.result(), int(QDialog::Rejected));
            QCOMPARE(home.readDataFile(), before);
        } else if (key == QStringLiteral("alt+b")) {
            QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), XDriver::PatienceMs);
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QVERIFY(linesOf(home.readDataFile()).contains("BeforeDate=14")); // saved: 20 comes back as 14
        } else if (key == QStringLiteral("alt+i")) {
            QTRY_COMPARE(MessageBox::shownBoxes().size(), 1);
            QVERIFY(MessageBox::shownBoxes().first().text.startsWith(QStringLiteral("ZAV Ruduroz 1.4")));
        } else if (key == QStringLiteral("alt+e")) {
            QTRY_COMPARE(focusPlace(form), QStringLiteral("SpinEdit1"));
        } else if (key == QStringLiteral("alt+p")) {
            QTRY_VERIFY(form.autoStartBox->isChecked());
            press(form, key);
            QTRY_VERIFY(!form.autoStartBox->isChecked());
        }
        if (key != QStringLiteral("alt+s") && key != QStringLiteral("alt+b"))
            QVERIFY(form.isVisible());
    }

    // Regression: Ctrl+E, the export's key, moved the cursor to the end of the cell being typed
    // in (a line edit's Emacs binding on X11) and exported nothing; the window's commands come
    // first wherever the cursor is.
    void commandKeysActFromACellBeingTyped_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::addRow("ctrl+i imports") << QStringLiteral("ctrl+i") << QStringLiteral("Importieren");
        QTest::addRow("ctrl+e exports") << QStringLiteral("ctrl+e") << QStringLiteral("Exportieren");
    }
    void commandKeysActFromACellBeingTyped() {
        QFETCH(QString, key);
        QFETCH(QString, title);
        DataHome home;
        home.writeLines(TwoRowsEach);
        const QString file = home.root() + (key == QStringLiteral("ctrl+i") ? "/adressen.vcf" : "/export.ics");
        if (key == QStringLiteral("ctrl+i")) {
            QFile vcf(file);
            QVERIFY(vcf.open(QIODevice::WriteOnly));
            vcf.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Otto\r\nBDAY:--0301\r\nEND:VCARD\r\n");
        }
        RecordingWindows windows;
        EditorWindow form(windows);
        QVERIFY(openWindow(form));
        press(form, QStringLiteral("Tab"));
        XDriver::typeText(windowId(&form), QStringLiteral("1"));
        QTRY_COMPARE(form.recurringGrid->InplaceEditor()->text(), QStringLiteral("1"));
        EditorExchange::SetNextFileNamesForTesting({file});
        MessageBox::setNextAnswer(QMessageBox::Ok);
        press(form, key);
        QTRY_COMPARE(MessageBox::shownBoxes().size(), 1);
        QCOMPARE(MessageBox::shownBoxes().first().title, title);
        QVERIFY(QFile::exists(file));
        EditorExchange::SetNextFileNamesForTesting({});
    }

    // Regression: the focus was a faint tint on the page tab, and an empty current cell showed
    // only a blinking caret. Both now carry a frame in the colour of a focused button's outline,
    // whether the cell is empty or not, also while it is being typed in.
    void focusFrameMarksTheTabAndTheCurrentCell_data() {
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QString>("typed");
        QTest::addRow("empty cell") << QByteArray() << QString();
        QTest::addRow("cell with a text") << QByteArray("01.07.") << QString();
        QTest::addRow("empty cell being typed in") << QByteArray() << QStringLiteral("2");
    }
    void focusFrameMarksTheTabAndTheCurrentCell() {
        QFETCH(QByteArray, cell);
        QFETCH(QString, typed);
        DataHome home;
        home.writeLines({"[Regular]", "Row1=" + cell + ",", "[Information]", "BeforeDate=0", "AutoCheck=0"});
        RecordingWindows windows;
        EditorWindow form(windows);
        QVERIFY(openWindow(form));
        const QColor frame = FocusFrame::Color(form.palette());
        QTabBar* tabs = form.pages->tabBar();
        const QRect tab(tabs->mapTo(&form, tabs->tabRect(0).topLeft()), tabs->tabRect(0).size());
        const QRect tabFrame = tab.adjusted(3, 3, -3, -2);
        QTRY_COMPARE(focusPlace(form), QStringLiteral("PageControl1"));
        QTRY_VERIFY(framed(screenPicture(&form), tabFrame, frame));

        press(form, QStringLiteral("Tab"));
        QTRY_COMPARE(focusPlace(form), QStringLiteral("Grid1(0,1)"));
        if (!typed.isEmpty())
            XDriver::typeText(windowId(&form), typed);
        InplaceEdit* editor = form.recurringGrid->InplaceEditor();
        QTRY_COMPARE(editor->text(), typed.isEmpty() ? QString::fromLatin1(cell) : typed);
        const QRect cellRect(editor->mapTo(&form, QPoint(0, 0)), editor->size());
        QCOMPARE(cellRect.size(), form.recurringGrid->CellRect(0, 1).size());
        QTRY_VERIFY(framed(screenPicture(&form), cellRect, frame));
        QTRY_VERIFY(!framed(screenPicture(&form), tabFrame, frame)); // the tab has let it go
    }

    // Regression: a text wider than its cell was shown scrolled to its end ("ɘburtstag von
    // Jürgen Größmann") when its cell was entered. However the cell is entered, its text now
    // shows from its beginning, wholly selected, so that typing still replaces it.
    void longTextShowsItsBeginningWhenEntered_data() {
        QTest::addColumn<int>("startCol");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<bool>("fromTabs"); // the focus starts on the page tabs
        QTest::addColumn<QString>("key");
        QTest::addRow("Tab from the date") << 0 << 1 << false << "Tab";
        QTest::addRow("Shift+Tab from the next row") << 0 << 2 << false << "shift+Tab";
        QTest::addRow("Up from the row below") << 1 << 2 << false << "Up";
        QTest::addRow("Right from the date") << 0 << 1 << false << "Right";
        QTest::addRow("Tab into the list") << 1 << 1 << true << "Tab";
    }
    void longTextShowsItsBeginningWhenEntered() {
        QFETCH(int, startCol);
        QFETCH(int, startRow);
        QFETCH(bool, fromTabs);
        QFETCH(QString, key);
        const QString text = QStringLiteral("Geburtstag von Jürgen Größmann, dem Onkel aus Oberammergau");
        DataHome home;
        home.writeLines({"[Regular]", "Row1=15.12.," + text.toUtf8(), "Row2=16.12.,Kurz", "[Information]",
                         "BeforeDate=0", "AutoCheck=0"});
        RecordingWindows windows;
        EditorWindow form(windows);
        form.recurringGrid->FocusCell(startCol, startRow);
        QVERIFY(openWindow(form));
        if (!fromTabs)
            form.recurringGrid->setFocus(Qt::MouseFocusReason);
        InplaceEdit* editor = form.recurringGrid->InplaceEditor();
        QVERIFY(editor);
        QVERIFY(editor->fontMetrics().horizontalAdvance(text) > editor->width()); // wider than its cell
        QTRY_COMPARE(focusPlace(form), fromTabs ? QStringLiteral("PageControl1")
                                                : QStringLiteral("Grid1(%1,%2)").arg(startCol).arg(startRow));
        press(form, key);
        QTRY_COMPARE(focusPlace(form), QStringLiteral("Grid1(1,1)"));
        QTRY_VERIFY(editor->hasFocus());
        QCOMPARE(editor->text(), text);
        QCOMPARE(editor->selectedText(), text);
        QCOMPARE(editor->cursorPosition(), 0);
        // The caret, and so the view, at the left edge: the first characters are on screen.
        QVERIFY(editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < 5);

        XDriver::typeText(windowId(&form), QStringLiteral("Neu"));
        QTRY_COMPARE(editor->text(), QStringLiteral("Neu"));
    }
};

QTEST_MAIN(TestEditorWindowXvfb)
#include "tst_EditorWindowXvfb.moc"
