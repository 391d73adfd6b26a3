/*
 * Opens the real window for missed appointments and checks its texts, its accessibility data and
 * the layout of its list. The call that shows the window returns only once it is closed, so each
 * test first arms a MissedAnswer. Its timer fires inside the window's event loop, copies what is
 * displayed into the struct's fields and closes the window with a key; the test then compares
 * those fields. A test that shows the window without arming it would hang.
 */
#include "SuiteFonts.h"
#include "gui/reminder/MissedAppointmentsWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {
// Closes the next missed-appointments window with a key once it is on the screen, and notes what
// it showed.
struct MissedAnswer {
    QStringList items, accessibleItems;
    QString title, older, windowName, focused;
    QAccessible::Role role = QAccessible::NoRole;
    bool onTop = false, olderShown = false, fitsOnScreen = false;
    bool linesWhole = true, noHorizontalScrolling = false, allLinesInSight = false;

    // Must be called before the window is shown, and the object must outlive the window, since the
    // timer's lambda writes through this.
    void answerWith(Qt::Key key) {
        QTimer::singleShot(0, [this, key] {
            // Keeps processing events until the window is the active modal one; the timer may fire
            // before it is up.
            QTRY_VERIFY(qobject_cast<MissedAppointmentsWindow*>(QApplication::activeModalWidget()));
            auto* form = qobject_cast<MissedAppointmentsWindow*>(QApplication::activeModalWidget());
            title = form->windowTitle();
            onTop = form->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            QWidget* lines = form->missedList->widget();
            for (QLabel* item : form->missedItems()) {
                // Zero-width spaces only offer places to break a line, so they are taken out
                // before the text is compared with what was passed in.
                items << item->text().remove(QChar(0x200B));
                accessibleItems << QAccessible::queryAccessibleInterface(item)->text(QAccessible::Name);
                // A line is whole when it is no wider than the list, tall enough for its wrapped
                // text, and holds no unbroken piece wider than the label. The last test matters
                // for long words, which word wrap alone does not split. One bad label makes the
                // result false for the whole list.
                linesWhole = linesWhole && item->width() <= lines->width() &&
                             item->height() >= item->heightForWidth(item->width()) &&
                             item->fontMetrics().boundingRect(item->rect(), Qt::TextWordWrap, item->text()).width() <=
                                 item->width();
            }
            // Switching the scroll bar off is not enough: content wider than the viewport would
            // then be cut off unseen, so the widths are compared as well.
            noHorizontalScrolling = form->missedList->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                                    lines->width() <= form->missedList->viewport()->width();
            allLinesInSight = lines->height() <= form->missedList->viewport()->height();
            QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form);
            role = window->role();
            windowName = window->text(QAccessible::Name);
            if (form->focusWidget())
                focused = form->focusWidget()->objectName();
            olderShown = form->olderLabel->isVisible();
            older = form->olderLabel->text();
            const QRect screen = form->screen()->availableGeometry();
            // The button must lie inside the window and the window inside the usable screen
            // height, or the user could not reach the button to close it.
            fitsOnScreen = form->okButton->geometry().bottom() < form->height() && form->height() <= screen.height();
            // Keys go where the user's keys go: to the focused button.
            QTest::keyClick(form->focusWidget(), Qt::Key_Escape); // ignored: no cancel button
            // Proves that Escape left the window open, so that the next key is what closes it.
            QVERIFY(form->isVisible());
            QTest::keyClick(form->focusWidget(), key);
        });
    }
};
} // namespace

class TestMissedForm : public QObject {
    Q_OBJECT
private slots:
    void listsEachWithItsDateAndClosesWithEnter() {
        MissedAnswer answer;
        answer.answerWith(Qt::Key_Return);
        // The markup in the first text must come out exactly as typed, not as bold type. The empty
        // last argument means no older days were left out, so the extra label stays hidden.
        ShowMissedAppointmentsWindow({{"03.06.2026", "Geburtstag <b>Anna</b>"}, {"04.06.2026", "Hochzeitstag"}}, "");
        QCOMPARE(answer.title, QStringLiteral("Verpasste Termine:"));
        QVERIFY(answer.onTop);
        QCOMPARE(answer.items, QStringList({"Am 03.06.2026: Geburtstag <b>Anna</b>", "Am 04.06.2026: Hochzeitstag"}));
        QCOMPARE(answer.accessibleItems, QStringList({"Am 03.06.2026 verpasster Termin: Geburtstag <b>Anna</b>",
                                                      "Am 04.06.2026 verpasster Termin: Hochzeitstag"}));
        // Read like the reminders: an alert whose labels (heading, sentence, appointments) are read.
        QCOMPARE(answer.role, QAccessible::AlertMessage);
        QCOMPARE(answer.windowName, QStringLiteral("Verpasste Termine:"));
        QCOMPARE(answer.focused, QStringLiteral("BitBtn1"));
        QVERIFY(!answer.olderShown);
        QVERIFY(answer.fitsOnScreen);
        // The window is really gone after the key, not merely hidden behind another modal one.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void saysWhenOlderDaysWereNotLookedAt() {
        MissedAnswer answer;
        answer.answerWith(Qt::Key_Enter);
        // A date as the last argument makes the label visible and is inserted in its sentence.
        ShowMissedAppointmentsWindow({{"11.05.2026", "Rand"}}, "11.05.2026");
        QVERIFY(answer.olderShown);
        QCOMPARE(answer.older, QStringLiteral("Die letzte Prüfung liegt länger als 30 Tage zurück: Termine vor dem "
                                              "11.05.2026 wurden nicht berücksichtigt."));
    }

    void longLinesCutBehindAScrollBar_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inSight");
        QTest::addRow("one long line") << 1
                                       << "Geburtstag von Jürgen Größmann, dem langjährigen Nachbarn aus der "
                                          "Gartenstraße, mit Blumen und einer Karte"
                                       << true;
        // Ninety letters without a space give word wrap nothing to break at, so this row covers
        // breaking inside a word.
        QTest::addRow("one long word") << 1 << QString(90, QLatin1Char('W')) << true;
        QTest::addRow("five long lines") << 5
                                         << "Hochzeitstag von Anna und Bernd Müller-Lüdenscheidt, "
                                            "Geschenk im Schrank oben links"
                                         << true;
        // Sixty wrapped lines exceed the screen height, so this is the one row where scrolling is
        // expected.
        QTest::addRow("more than the screen holds") << 60
                                                    << "Geburtstag von Jürgen Größmann, dem langjährigen "
                                                       "Nachbarn aus der Gartenstraße"
                                                    << false;
    }

    // Each line wraps at word boundaries, no horizontal scroll bar, and the window grows in
    // height up to the screen; only beyond it does the list scroll.
    void longLinesCutBehindAScrollBar() {
        // Wrapping and heights depend on the font's measurements, so the test fails early with a
        // clear message when other font families are present.
        QVERIFY2(FamiliesBeyondSuiteFonts().isEmpty(), SuiteFontsMissing);
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(bool, inSight);
        std::vector<MissedAppointment> missed;
        for (int i = 0; i < count; ++i)
            missed.push_back({"11.12.2026", text.toStdString()});
        MissedAnswer answer;
        answer.answerWith(Qt::Key_Return);
        ShowMissedAppointmentsWindow(missed, "");
        QCOMPARE(answer.items.size(), count);
        QCOMPARE(answer.items.first(), "Am 11.12.2026: " + text);
        QVERIFY(answer.linesWhole);
        QVERIFY(answer.noHorizontalScrolling);
        // Checked in both directions: short lists must fit without scrolling, and the list of 60
        // must really overflow, otherwise that row would test nothing.
        QCOMPARE(answer.allLinesInSight, inSight);
        QVERIFY(answer.fitsOnScreen);
    }
};

QTEST_MAIN(TestMissedForm)
#include "tst_MissedAppointmentsWindow.moc"
