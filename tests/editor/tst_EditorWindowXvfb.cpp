// The editor window in a real X server, driven by real input (XTEST through xdotool): what the
// user's keys do around the date picker of the one-time list, down to the saved data file.
#include "DataHome.h"
#include "RecordingWindows.h"
#include "XDriver.h"
#include "core/platform/Clock.h"
#include "core/platform/ProgramFile.h"
#include "core/text/Words.h"
#include "gui/editor/DatePicker.h"
#include "gui/editor/EditorWindow.h"
#include "gui/grid/ListGridInplaceEdit.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QStandardPaths>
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
    void cleanup() { Clock::setLocalNowForTesting(std::nullopt); }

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
};

QTEST_MAIN(TestEditorWindowXvfb)
#include "tst_EditorWindowXvfb.moc"
