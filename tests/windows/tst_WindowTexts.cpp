// Every text of every window is fully visible with the fonts a plain Debian desktop has
// (DejaVu only: none of the fonts the windows ask for), at 96 dpi and at a scale factor of 2,
// and with GNOME's Cantarell as the desktop's font (ZAV_TEST_DESKTOP_FONT); each window shows
// one font family, the desktop's. The font configuration is the test's own, so the fonts of
// the machine running it do not matter.
#include "ModalWindows.h"
#include "RecordingWindows.h"
#include "SuiteFonts.h"
#include "core/errors/ExceptionHandlers.h"
#include "core/platform/Clock.h"
#include "core/platform/ProgramFile.h"
#include "core/text/Words.h"
#include "gui/editor/DatePicker.h"
#include "gui/editor/EditorWindow.h"
#include "gui/errors/ExceptionDialog.h"
#include "gui/reminder/MissedAppointmentsWindow.h"
#include "gui/reminder/ReminderWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Gives a button's text as it is drawn, for the messages: "&Details" becomes "Details", and "A &&
// B" becomes "A & B", because only an & not followed by another is removed.
QString shownText(const QString& text) {
    QString shown = text;
    return shown.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

// Climbs from the widget's parent towards the window and returns the nearest scroll area on the
// way; null means that the widget lies directly in the window and cannot be scrolled into view.
QScrollArea* scrolledListOf(QWidget* widget, QWidget* window) {
    for (QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w))
            return area;
    return nullptr;
}

// The room a widget gives its text, and the room the text needs, both in the widget's font.
QStringList textsCutIn(QWidget* window) {
    // Every fault adds a line instead of ending the search, so one failing run names all cut
    // texts; an empty list means that everything fits.
    QStringList cut;
    const auto report = [&cut](QWidget* w, const QString& text, QSize room, QSize need) {
        // Too little room in one direction is enough, while an exact fit passes.
        if (need.width() > room.width() || need.height() > room.height())
            cut << QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                       .arg(w->objectName(), text)
                       .arg(need.width())
                       .arg(need.height())
                       .arg(room.width())
                       .arg(room.height());
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // Asks whether the label would show if the window did, so a label on a tab page that is
        // not in front is left out.
        if (!label->isVisibleTo(window) || label->text().isEmpty())
            continue;
        const QFontMetrics fm(label->font());
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            // Wraps the text at the label's own width with practically unlimited height. The
            // height then tells whether all lines fit; the width exceeds the room only when a
            // single unbreakable word is too long.
            const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label->text());
            report(label, label->text(), room.size(), QSize(need.width(), need.height()));
        } else {
            report(label, label->text(), room.size(), fm.size(Qt::TextShowMnemonic, label->text()));
        }
        // Inside its window, not cut by a parent's edge; a scrolled list's line may lie below
        // the list, where scrolling reaches it, but never beside it.
        if (QScrollArea* list = scrolledListOf(label, window)) {
            // Measured in the coordinates of the list's content, which scrolling down does not
            // change. Pixels count from 0, so in a viewport 300 wide the last visible column is
            // 299 and 300 is already outside.
            if (label->mapTo(list->widget(), room.topRight()).x() >= list->viewport()->width())
                cut << QStringLiteral("%1 lies beyond the list's edge").arg(label->objectName());
            continue;
        }
        const QRect inWindow(label->mapTo(window, room.topLeft()), room.size());
        if (!window->rect().contains(inWindow))
            cut << QStringLiteral("%1 lies beyond the window's edge").arg(label->objectName());
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // Tool buttons are skipped, as the push-button rectangle asked for below does not describe
        // them.
        if (!button->isVisibleTo(window) || button->text().isEmpty() || button->inherits("QToolButton"))
            continue;
        const QFontMetrics fm(button->font());
        QSize need = fm.size(Qt::TextShowMnemonic, button->text());
        QStyleOptionButton option;
        option.initFrom(button);
        QRect room;
        if (auto* box = qobject_cast<QCheckBox*>(button)) {
            option.text = box->text();
            // The style knows how much the indicator and its gap take; the whole widget's width
            // would count that as room for text.
            room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        } else {
            room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            if (!button->icon().isNull())
                need.rwidth() += button->iconSize().width() + 4;
        }
        report(button, shownText(button->text()), room.size(), need);
        const QRect inWindow(button->mapTo(window, QPoint(0, 0)), button->size());
        if (!window->rect().contains(inWindow))
            cut << QStringLiteral("%1 lies beyond the window's edge").arg(button->objectName());
    }
    for (QTabBar* tabs : window->findChildren<QTabBar*>()) {
        const QFontMetrics fm(tabs->font());
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect rect = tabs->tabRect(i);
            // Eight pixels of the tab's width do not count as room, so a tab 100 wide has to get
            // by with 92 for its text.
            report(tabs, tabs->tabText(i), QSize(rect.width() - 8, rect.height()),
                   fm.size(Qt::TextShowMnemonic, tabs->tabText(i)));
            // Tabs that do not fit run past the end of the bar, where the window shows them cut or
            // not at all.
            if (rect.right() >= tabs->width())
                cut << QStringLiteral("tab \"%1\" beyond the tab bar").arg(tabs->tabText(i));
        }
    }
    return cut;
}

// The families the window's texts are drawn in; fixed-pitch text (a report's details) aside.
QStringList familiesIn(QWidget* window) {
    QStringList families;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || QFontInfo(w->font()).fixedPitch())
            continue;
        // The family really drawn, not the one requested, each listed once. A consistent window
        // therefore gives a list of one entry, which the tests compare with desktopFamily().
        const QString family = QFontInfo(w->font()).family();
        if (!families.contains(family))
            families << family;
    }
    return families;
}

// Resolved through QFontInfo like the families in familiesIn, so that both sides of the comparison
// name the font really used.
QString desktopFamily() {
    return QFontInfo(QApplication::font()).family();
}

// The whole window on its screen, its frame included.
bool onScreen(QWidget* window) {
    return window->screen()->availableGeometry().contains(window->frameGeometry());
}

// A list whose lines are wider than it shows them hides their ends behind a scroll bar.
QStringList linesCutIn(QScrollArea* list) {
    QStringList cut;
    if (list->horizontalScrollBar()->isVisible())
        cut << QStringLiteral("a horizontal scroll bar");
    // Catches lines that are too wide even where the scroll bar is switched off and so never
    // visible.
    if (list->widget()->width() > list->viewport()->width())
        cut << QStringLiteral("lines wider than the list");
    return cut;
}
} // namespace

// Each test opens one window, collects its faults as texts and checks them at the end. The editor
// is shown directly and measured in place. The other windows block until they close, so a callback
// set with whenShown measures them while they are open and leaves its results in local variables;
// the checks follow the call, where a failing one ends the test itself and not just the callback.
class TestWindowTexts : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        // Set before any window is made, so that what the program keeps under the XDG directories
        // goes to a temporary directory instead of the user's home.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_.path() + "/data"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.path() + "/config"));
        qputenv("XDG_STATE_HOME", QFile::encodeName(home_.path() + "/state"));
        SetApplicationTitle("ZAV Ruduroz");
        // The fonts the test's configuration offers: DejaVu, as on a plain Debian desktop, and
        // the desktop's font where the set-up names one.
        QStringList beyond = FamiliesBeyondSuiteFonts();
        const QString desktopFont = QString::fromLocal8Bit(qgetenv("ZAV_TEST_DESKTOP_FONT"));
        if (!desktopFont.isEmpty()) {
            // Stops the run if the named font was not found: Qt would quietly draw a substitute,
            // and the tests would measure the wrong font.
            QCOMPARE(desktopFamily(), desktopFont);
            // Compares by prefix, because a font may also list its weights as families, such as
            // the name followed by "Light".
            beyond.removeIf([&desktopFont](const QString& family) { return family.startsWith(desktopFont); });
        }
        QVERIFY2(beyond.isEmpty(), qPrintable(beyond.join(", ")));
    }

    void editor_data() {
        QTest::addColumn<QSize>("size");
        // A default QSize is invalid and tells the test to leave the window at its own size.
        QTest::addRow("at its design size") << QSize();
        QTest::addRow("enlarged") << QSize(720, 500);
    }
    void editor() {
        QFETCH(QSize, size);
        RecordingWindows windows;
        EditorWindow form(windows);
        // The grid's cells are not among the widgets textsCutIn measures; the long text is there
        // to see that the labels, buttons and tabs around it still fit.
        form.recurringGrid->SetCells(1, 1,
                                     QStringLiteral("Jahresgespräch mit der Hausverwaltung wegen der "
                                                    "Nebenkostenabrechnung, Unterlagen mitbringen"));
        if (size.isValid())
            form.resize(size);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // If the window refused the new size, this row would only repeat the first one.
        if (size.isValid())
            QCOMPARE(form.size(), size);
        const QStringList cut = textsCutIn(&form);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
        QCOMPARE(familiesIn(&form), QStringList{desktopFamily()});
        QVERIFY(onScreen(&form));
    }

    void reminder_data() {
        // clang-format off
        QTest::addColumn<QString>("appointment");
        QTest::addRow("short") << "Zahnarzt";
        QTest::addRow("empty") << "";
        QTest::addRow("long, the time at its end") << "Jahresgespräch mit der Hausverwaltung wegen der Nebenkostenabrechnung, Unterlagen mitbringen, Treffpunkt im Büro am Marktplatz 12, zweiter Stock, Beginn um 14:30";
        // A word of 120 letters has no blank to wrap at and is wider than the label; it fits only
        // if break opportunities are put into it.
        QTest::addRow("one long word") << QString(120, QLatin1Char('W')) + " 14:30";
        // clang-format on
    }
    void reminder() {
        QFETCH(QString, appointment);
        QStringList cut;
        QString shown;
        bool fitsScreen = false;
        QStringList families;
        whenShown([&](QWidget* window) {
            cut = textsCutIn(window);
            families = familiesIn(window);
            auto* form = qobject_cast<ReminderWindow*>(window);
            shown = form->appointmentLabel->text();
            // Compares heights alone, so a window fits wherever it was placed; the long
            // appointment is what makes it grow.
            fitsScreen = window->screen()->availableGeometry().height() >= window->frameGeometry().height();
        });
        ShowReminderWindow("24.12.2026", appointment.toStdString());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
        QVERIFY(fitsScreen);
        QCOMPARE(families, QStringList{desktopFamily()});
        // Only break opportunities were added to what is stored.
        QCOMPARE(shown.remove(QChar(0x200B)), appointment);
    }

    void missedAppointments_data() {
        // clang-format off
        QTest::addColumn<std::vector<MissedAppointment>>("missed");
        QTest::addRow("short") << std::vector<MissedAppointment>{{"11.12.2026", "Zahnarzt"}};
        QTest::addRow("long lines") << std::vector<MissedAppointment>{
            {"11.12.2026", "Geburtstag von Jürgen Größmann, Geschenk besorgen und Karte schreiben"},
            {"12.12.2026", "Jahresgespräch mit der Hausverwaltung wegen der Nebenkostenabrechnung, Unterlagen mitbringen"},
            {"13.12.2026", QString(90, QLatin1Char('W')).toStdString()}};
        // Parentheses choose the vector constructor taking a count and a value: 60 equal lines,
        // too many for the window to grow with them, so the list has to scroll.
        QTest::addRow("more than the screen holds") << std::vector<MissedAppointment>(
            60, {"14.12.2026", "Jahresgespräch mit der Hausverwaltung wegen der Nebenkostenabrechnung"});
        // clang-format on
    }
    void missedAppointments() {
        QFETCH(std::vector<MissedAppointment>, missed);
        QStringList cut, linesCut, families;
        bool fitsScreen = false;
        whenShown([&](QWidget* window) {
            cut = textsCutIn(window);
            families = familiesIn(window);
            fitsScreen = onScreen(window);
            // textsCutIn lets lines lie below the list's lower edge; this adds that none may need
            // sideways scrolling.
            if (auto* list = window->findChild<QScrollArea*>(QStringLiteral("MissedList")))
                linesCut = linesCutIn(list);
        });
        ShowMissedAppointmentsWindow(missed, "12.11.2026");
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
        QCOMPARE(families, QStringList{desktopFamily()});
        QVERIFY(fitsScreen);
        QVERIFY2(linesCut.isEmpty(), qPrintable(linesCut.join("; ")));
    }

    void exceptionDialog() {
        ExceptionDialog::reset();
        QStringList cut, families;
        int iconLeft = -1;
        int iconRight = -1;
        int textLeft = 0;
        whenShown([&](QWidget* window) {
            // A click on a disabled button does nothing, so the details could not be opened before
            // this.
            QTRY_VERIFY(window->findChild<QPushButton*>("DetailsBtn")->isEnabled());
            cut = textsCutIn(window);
            auto* details = window->findChild<QPushButton*>("DetailsBtn");
            details->click();
            // Measured a second time because opening the details changes the layout; a text may
            // fit in one state and be cut in the other.
            cut += textsCutIn(window);
            families = familiesIn(window);
            // The icon lies wholly in the window, left of the message.
            textLeft = window->findChild<QWidget*>("TextLabel")->x();
            const QImage image = window->grab().toImage();
            // Taken from the strip just left of the message, as the colour that counts as no icon.
            const QRgb background = image.pixel(textLeft - 2, image.height() / 4);
            for (int x = 0; x < textLeft; ++x)
                for (int y = 0; y < window->findChild<QWidget*>("Bevel1")->y(); ++y)
                    if (image.pixel(x * image.devicePixelRatio(), y * image.devicePixelRatio()) != background) {
                        // The first differing pixel replaces the -1; after that the two values
                        // widen to the outermost columns the icon touches.
                        iconLeft = iconLeft < 0 ? x : std::min(iconLeft, x);
                        iconRight = std::max(iconRight, x);
                    }
        });
        CaughtException e;
        e.className = "EConvertError";
        e.message = "'31.02.' is not a valid date";
        ExceptionDialog::ShowException(e);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
        QCOMPARE(families, QStringList{desktopFamily()});
        // Fails when no icon was found, as iconLeft is then still -1, and when the icon touches
        // column 0, where the window's edge may cut it.
        QVERIFY2(iconLeft > 0 && iconRight < textLeft,
                 qPrintable(QStringLiteral("%1..%2").arg(iconLeft).arg(iconRight)));
    }

    void datePicker() {
        QStringList cut;
        whenShown([&](QWidget* window) { cut = textsCutIn(window); });
        // The chosen date is dropped, as only the window's texts matter here.
        DatePicker::SelectDate(nullptr, QDate(2026, 9, 30), QStringLiteral("Bitte Datum auswählen:"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    }
};

int main(int argc, char** argv) {
    // Before the application: fontconfig reads its configuration once.
    QTemporaryDir fonts;
    // The directory is declared before the application and so outlives it, along with the
    // configuration and the font cache inside.
    QFile config(fonts.filePath("fonts.conf"));
    // Without the file the machine's own fonts would be used and the results would depend on them.
    if (!config.open(QIODevice::WriteOnly))
        return 2;
    const QByteArray desktopFont = qgetenv("ZAV_TEST_DESKTOP_FONT");
    config.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                 "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n");
    // Only this name adds a directory. Another family that the DejaVu directory lacks stays
    // unresolved, and initTestCase then ends the run.
    if (desktopFont == "Cantarell")
        config.write("  <dir>/usr/share/fonts/opentype/cantarell</dir>\n");
    // A cache of its own keeps the run apart from the user's font cache. The system's rules are
    // included where they exist, as they provide the usual substitutions.
    config.write("  <cachedir>" + QFile::encodeName(fonts.filePath("cache")) +
                 "</cachedir>\n"
                 "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
                 "</fontconfig>\n");
    // Writes out what is still buffered before fontconfig opens the file by its name.
    config.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(config.fileName()));
    // A screen of a common desktop's size, so that a window that fits a desktop at a scale
    // factor of 2 fits this one.
    QFile screens(fonts.filePath("screens.json"));
    // Applies only when the variable is exactly "offscreen"; with another platform, or with
    // parameters already given, the screen stays as it is.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screens.open(QIODevice::WriteOnly)) {
        // The frame margins count here: the checks for fitting the screen use the window's frame,
        // title bar included.
        screens.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true, "screens": [)"
                      R"({"name": "Desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                      R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        screens.close();
        // Qt reads the platform and its parameters when the application is constructed, so this
        // has to come before it.
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    }
    // Declared before the application, so the handlers are in place while it starts and until it
    // has been destroyed.
    ExceptionHandlersGuard handlers;
    QApplication app(argc, argv);
    // As GNOME's platform theme hands its font ("Cantarell 11") to the application.
    if (!desktopFont.isEmpty())
        QApplication::setFont(QFont(QString::fromLocal8Bit(desktopFont), 11));
    TestWindowTexts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WindowTexts.moc"
