// Every text of every window is fully visible with the fonts a plain Debian desktop has
// (DejaVu only: none of the fonts the windows ask for), at 96 dpi and at a scale factor of 2.
// The font configuration is the test's own, so the fonts of the machine running it do not
// matter.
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
#include "gui/reminder/ReminderWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
QString shownText(const QString& text) {
    QString shown = text;
    return shown.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

// The room a widget gives its text, and the room the text needs, both in the widget's font.
QStringList textsCutIn(QWidget* window) {
    QStringList cut;
    const auto report = [&cut](QWidget* w, const QString& text, QSize room, QSize need) {
        if (need.width() > room.width() || need.height() > room.height())
            cut << QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                       .arg(w->objectName(), text)
                       .arg(need.width())
                       .arg(need.height())
                       .arg(room.width())
                       .arg(room.height());
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty())
            continue;
        const QFontMetrics fm(label->font());
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label->text());
            report(label, label->text(), room.size(), QSize(need.width(), need.height()));
        } else {
            report(label, label->text(), room.size(), fm.size(Qt::TextShowMnemonic, label->text()));
        }
        // Inside its window, not cut by a parent's edge.
        const QRect inWindow(label->mapTo(window, room.topLeft()), room.size());
        if (!window->rect().contains(inWindow))
            cut << QStringLiteral("%1 lies beyond the window's edge").arg(label->objectName());
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || button->text().isEmpty() || button->inherits("QToolButton"))
            continue;
        const QFontMetrics fm(button->font());
        QSize need = fm.size(Qt::TextShowMnemonic, button->text());
        QStyleOptionButton option;
        option.initFrom(button);
        QRect room;
        if (auto* box = qobject_cast<QCheckBox*>(button)) {
            option.text = box->text();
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
            report(tabs, tabs->tabText(i), QSize(rect.width() - 8, rect.height()),
                   fm.size(Qt::TextShowMnemonic, tabs->tabText(i)));
            if (rect.right() >= tabs->width())
                cut << QStringLiteral("tab \"%1\" beyond the tab bar").arg(tabs->tabText(i));
        }
    }
    return cut;
}
} // namespace

class TestWindowTexts : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_.path() + "/data"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.path() + "/config"));
        SetApplicationTitle("ZAV Ruduroz");
        // The fonts the test's configuration offers: DejaVu, as on a plain Debian desktop.
        const QStringList beyond = FamiliesBeyondSuiteFonts();
        QVERIFY2(beyond.isEmpty(), qPrintable(beyond.join(", ")));
    }

    void editor() {
        RecordingWindows windows;
        EditorWindow form(windows);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QStringList cut = textsCutIn(&form);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    }

    void reminder_data() {
        // clang-format off
        QTest::addColumn<QString>("appointment");
        QTest::addRow("short") << "Zahnarzt";
        QTest::addRow("empty") << "";
        QTest::addRow("long, the time at its end") << "Jahresgespräch mit der Hausverwaltung wegen der Nebenkostenabrechnung, Unterlagen mitbringen, Treffpunkt im Büro am Marktplatz 12, zweiter Stock, Beginn um 14:30";
        QTest::addRow("one long word") << QString(120, QLatin1Char('W')) + " 14:30";
        // clang-format on
    }
    void reminder() {
        QFETCH(QString, appointment);
        QStringList cut;
        QString shown;
        bool fitsScreen = false;
        whenShown([&](QWidget* window) {
            cut = textsCutIn(window);
            auto* form = qobject_cast<ReminderWindow*>(window);
            shown = form->appointmentLabel->text();
            fitsScreen = window->screen()->availableGeometry().height() >= window->frameGeometry().height();
        });
        ShowReminderWindow("24.12.2026", appointment.toStdString());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
        QVERIFY(fitsScreen);
        // Only break opportunities were added to what is stored.
        QCOMPARE(shown.remove(QChar(0x200B)), appointment);
    }

    void exceptionDialog() {
        ExceptionDialog::reset();
        QStringList cut;
        int iconLeft = -1;
        int iconRight = -1;
        int textLeft = 0;
        whenShown([&](QWidget* window) {
            QTRY_VERIFY(window->findChild<QPushButton*>("DetailsBtn")->isEnabled());
            cut = textsCutIn(window);
            auto* details = window->findChild<QPushButton*>("DetailsBtn");
            details->click();
            cut += textsCutIn(window);
            // The icon lies wholly in the window, left of the message.
            textLeft = window->findChild<QWidget*>("TextLabel")->x();
            const QImage image = window->grab().toImage();
            const QRgb background = image.pixel(textLeft - 2, image.height() / 4);
            for (int x = 0; x < textLeft; ++x)
                for (int y = 0; y < window->findChild<QWidget*>("Bevel1")->y(); ++y)
                    if (image.pixel(x * image.devicePixelRatio(), y * image.devicePixelRatio()) != background) {
                        iconLeft = iconLeft < 0 ? x : std::min(iconLeft, x);
                        iconRight = std::max(iconRight, x);
                    }
        });
        CaughtException e;
        e.className = "EConvertError";
        e.message = "'31.02.' is not a valid date";
        ExceptionDialog::ShowException(e);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
        QVERIFY2(iconLeft > 0 && iconRight < textLeft,
                 qPrintable(QStringLiteral("%1..%2").arg(iconLeft).arg(iconRight)));
    }

    void datePicker() {
        QStringList cut;
        whenShown([&](QWidget* window) { cut = textsCutIn(window); });
        DatePicker::SelectDate(nullptr, QDate(2026, 9, 30), QStringLiteral("Bitte Datum auswählen:"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    }
};

int main(int argc, char** argv) {
    // Before the application: fontconfig reads its configuration once.
    QTemporaryDir fonts;
    QFile config(fonts.filePath("fonts.conf"));
    if (!config.open(QIODevice::WriteOnly))
        return 2;
    config.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                 "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                 "  <cachedir>" +
                 QFile::encodeName(fonts.filePath("cache")) +
                 "</cachedir>\n"
                 "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
                 "</fontconfig>\n");
    config.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(config.fileName()));
    ExceptionHandlersGuard handlers;
    QApplication app(argc, argv);
    TestWindowTexts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WindowTexts.moc"
