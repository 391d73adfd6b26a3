#include "gui/reminder/MissedAppointmentsWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// Closes the next missed-appointments window with a key once it is on the screen, and notes what
// it showed.
struct MissedAnswer {
    QStringList items, accessibleItems;
    QString title, older, listName, focusedItem;
    bool onTop = false, olderShown = false, fitsOnScreen = false;

    void answerWith(Qt::Key key) {
        QTimer::singleShot(0, [this, key] {
            QTRY_VERIFY(qobject_cast<MissedAppointmentsWindow*>(QApplication::activeModalWidget()));
            auto* form = qobject_cast<MissedAppointmentsWindow*>(QApplication::activeModalWidget());
            title = form->windowTitle();
            onTop = form->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            for (int i = 0; i < form->missedList->count(); ++i) {
                items << form->missedList->item(i)->text();
                accessibleItems << form->missedList->item(i)->data(Qt::AccessibleTextRole).toString();
            }
            listName = QAccessible::queryAccessibleInterface(form->missedList)->text(QAccessible::Name);
            if (form->focusWidget() == form->missedList && form->missedList->currentItem())
                focusedItem = form->missedList->currentItem()->data(Qt::AccessibleTextRole).toString();
            olderShown = form->olderLabel->isVisible();
            older = form->olderLabel->text();
            fitsOnScreen = form->okButton->geometry().bottom() < form->height();
            // Keys go where the user's keys go: to the focused list.
            QTest::keyClick(form->focusWidget(), Qt::Key_Escape); // ignored: no cancel button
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
        ShowMissedAppointmentsWindow({{"03.06.2026", "Geburtstag <b>Anna</b>"}, {"04.06.2026", "Hochzeitstag"}}, "");
        QCOMPARE(answer.title, QStringLiteral("Verpasste Termine:"));
        QVERIFY(answer.onTop);
        QCOMPARE(answer.items, QStringList({"Am 03.06.2026: Geburtstag <b>Anna</b>", "Am 04.06.2026: Hochzeitstag"}));
        QCOMPARE(answer.accessibleItems, QStringList({"Am 03.06.2026 verpasster Termin: Geburtstag <b>Anna</b>",
                                                      "Am 04.06.2026 verpasster Termin: Hochzeitstag"}));
        QCOMPARE(answer.listName, QStringLiteral("Verpasste Termine"));
        QCOMPARE(answer.focusedItem, QStringLiteral("Am 03.06.2026 verpasster Termin: Geburtstag <b>Anna</b>"));
        QVERIFY(!answer.olderShown);
        QVERIFY(answer.fitsOnScreen);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void saysWhenOlderDaysWereNotLookedAt() {
        MissedAnswer answer;
        answer.answerWith(Qt::Key_Enter);
        ShowMissedAppointmentsWindow({{"11.05.2026", "Rand"}}, "11.05.2026");
        QVERIFY(answer.olderShown);
        QCOMPARE(answer.older, QStringLiteral("Die letzte Prüfung liegt länger als 30 Tage zurück: Termine vor dem "
                                              "11.05.2026 wurden nicht berücksichtigt."));
    }
};

QTEST_MAIN(TestMissedForm)
#include "tst_MissedAppointmentsWindow.moc"
