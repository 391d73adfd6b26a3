#include "SuiteFonts.h"
#include "gui/platform/SystemBeep.h"
#include "gui/reminder/ReminderWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {
// Closes the next reminder window with a key once it is on the screen, and notes what it showed.
struct ReminderAnswer {
    QString info, name, title;
    bool onTop = false;
    int nameRight = 0;
    int nameLines = 0;
    int height = 0;

    void answerWith(Qt::Key key) {
        QTimer::singleShot(0, [this, key] {
            QTRY_VERIFY(qobject_cast<ReminderWindow*>(QApplication::activeModalWidget()));
            auto* form = qobject_cast<ReminderWindow*>(QApplication::activeModalWidget());
            info = form->dateLabel->text();
            name = form->appointmentLabel->text();
            title = form->windowTitle();
            onTop = form->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            nameRight = form->appointmentLabel->geometry().right();
            nameLines = form->appointmentLabel->height() / form->appointmentLabel->fontMetrics().lineSpacing();
            height = form->height();
            QTest::keyClick(form, Qt::Key_Escape); // ignored: no cancel button
            QVERIFY(form->isVisible());
            QTest::keyClick(form, key);
        });
    }
};
} // namespace

class TestInfoForm : public QObject {
    Q_OBJECT
private slots:
    void showsOneAppointmentAndClosesWithEnter() {
        ReminderAnswer answer;
        answer.answerWith(Qt::Key_Return);
        ShowReminderWindow("24.12.2026", "Heiligabend <b>bei Oma</b>");
        QCOMPARE(answer.title, QStringLiteral("Wichtiger Termin:"));
        QCOMPARE(answer.info, QStringLiteral("Am 24.12.2026 wichtiger Termin"));
        QCOMPARE(answer.name, QStringLiteral("Heiligabend <b>bei Oma</b>"));
        QVERIFY(answer.onTop);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Regression: a long text ran on one line past the window's edge, its end (often the time)
    // out of sight. It wraps at word boundaries, and the window grows in height.
    void longTextWrapsAndTheWindowGrows() {
        ReminderAnswer answer;
        answer.answerWith(Qt::Key_Enter);
        const QString text = QStringLiteral("Jahresgespräch mit der Hausverwaltung wegen der Nebenkosten, "
                                            "Unterlagen mitbringen, Büro am Marktplatz 12, Beginn um 14:30");
        ShowReminderWindow("01.05.2027", text.toStdString());
        QCOMPARE(answer.name, text);
        QVERIFY2(answer.nameRight < 383, qPrintable(QString::number(answer.nameRight)));
        QVERIFY(answer.nameLines >= 2);
        QVERIFY(answer.height > 173);
    }

    // Each reminder sounds once, through the beep of the window system at hand, belongs to the
    // window the user works in and asks for the focus.
    void beepsOnceBelongsToTheActiveWindowAndIsActivated() {
        QList<SystemBeep::Sound> beeps;
        SystemBeep::SetRecorder([&beeps](SystemBeep::Sound sound, SystemBeep::Route route) {
            QCOMPARE(route, SystemBeep::Route::Silent);
            beeps << sound;
        });
        QDialog editor;
        editor.setWindowTitle(QStringLiteral("ZAV Ruduroz 1.4"));
        QWindow* transientParent = nullptr;
        bool active = false;
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                QTRY_VERIFY(qobject_cast<ReminderWindow*>(QApplication::activeModalWidget()));
                auto* form = qobject_cast<ReminderWindow*>(QApplication::activeModalWidget());
                transientParent = form->windowHandle()->transientParent();
                QTRY_VERIFY(form->isActiveWindow());
                active = true;
                QTest::keyClick(form, Qt::Key_Return);
            });
            ShowReminderWindow("24.12.2026", "Heiligabend");
            editor.accept();
        });
        editor.exec();
        SystemBeep::SetRecorder({});
        QCOMPARE(beeps, QList<SystemBeep::Sound>{SystemBeep::Sound::Message});
        QCOMPARE(transientParent, editor.windowHandle());
        QVERIFY(active);
    }

    void layout() {
        // The window's height follows its texts: these are DejaVu's pixels.
        QVERIFY2(FamiliesBeyondSuiteFonts().isEmpty(), SuiteFontsMissing);
        ReminderWindow form;
        QCOMPARE(form.size(), QSize(383, 173));
        QCOMPARE(form.headingLabel->text(), QStringLiteral("Bitte beachten:"));
        QCOMPARE(form.appointmentPanel->geometry(), QRect(0, 40, 385, 89));
        QCOMPARE(form.okButton->geometry(), QRect(154, 140, 75, 25));
        QVERIFY(form.okButton->isDefault());
        QCOMPARE(form.dateLabel->font().pointSize(), 11);
        QVERIFY(form.dateLabel->font().bold());
    }
};

QTEST_MAIN(TestInfoForm)
#include "tst_ReminderWindow.moc"
