#include "gui/reminder/MissedAppointmentsWindow.h"

#include "gui/widgets/AlertAccessible.h"
#include "gui/widgets/DesignFont.h"
#include "gui/widgets/LongWords.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {
// The width of the list's lines, as wide as the list was when it had one line per appointment.
constexpr int LineWidth = 360;

// Read as one alert, like the reminders: its heading, its sentence and every appointment are
// labels of their own, which a screen reader reads in turn when the window appears.
void RegisterMissedWindowAsAlert() {
    AlertAccessibility::RegisterAlertWindow(
        "MissedAppointmentsWindow", [](const QWidget* w) { return w->windowTitle(); },
        [](const QWidget*) { return QString(); });
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(RegisterMissedWindowAsAlert)

MissedAppointmentsWindow::MissedAppointmentsWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("MissedForm"));
    setWindowTitle(QStringLiteral("Verpasste Termine:"));

    // The reminder's fonts for the heading and the appointments.
    const DesignFonts fonts({QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"), QStringLiteral("Arial Black")});
    const QFont arialBlack = fonts.Font(QStringLiteral("Arial Black"), 16, QFont::Black);
    headingLabel = new QLabel(QStringLiteral("Bitte beachten:"), this);
    headingLabel->setObjectName(QStringLiteral("Label1"));
    headingLabel->setFont(arialBlack);
    headingLabel->setAlignment(Qt::AlignHCenter);
    QPalette maroon = headingLabel->palette();
    maroon.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    headingLabel->setPalette(maroon);

    introLabel =
        new QLabel(QStringLiteral("Diese Termine lagen in einer Zeit, in der ZAV Ruduroz nicht geprüft hat:"), this);
    introLabel->setObjectName(QStringLiteral("IntroLabel"));
    introLabel->setWordWrap(true);

    const QFont boldArial = fonts.Font(QStringLiteral("Arial"), 11, QFont::Bold);
    missedList = new QScrollArea(this);
    missedList->setObjectName(QStringLiteral("MissedList"));
    missedList->setFont(boldArial);
    missedList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    missedList->setWidgetResizable(true);
    missedList->setBackgroundRole(QPalette::Base);
    auto* items = new QWidget(missedList);
    itemsLayout_ = new QVBoxLayout(items);
    itemsLayout_->setAlignment(Qt::AlignTop);
    missedList->setWidget(items);

    olderLabel = new QLabel(this);
    olderLabel->setObjectName(QStringLiteral("OlderLabel"));
    olderLabel->setWordWrap(true);
    olderLabel->hide();

    okButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("BitBtn1"));
    okButton->setDefault(true);
    okButton->setMinimumWidth(75);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(headingLabel);
    layout->addWidget(introLabel);
    layout->addWidget(missedList);
    layout->addWidget(olderLabel);
    layout->addWidget(okButton, 0, Qt::AlignHCenter);
}

void MissedAppointmentsWindow::SetMissed(const std::vector<MissedAppointment>& missed,
                                         const std::string& notLookedBefore) {
    for (QLabel* item : missedItems())
        delete item;
    const QFontMetrics metrics(missedList->font());
    for (const MissedAppointment& appointment : missed) {
        const QString date = QString::fromStdString(appointment.dateText);
        const QString text = QString::fromStdString(appointment.appointment);
        auto* item = new QLabel(missedList->widget());
        item->setObjectName(QStringLiteral("MissedItem"));
        // Appointment texts are the user's own words: never read them as markup.
        item->setTextFormat(Qt::PlainText);
        item->setWordWrap(true);
        item->setText(BreakLongWords(QStringLiteral("Am %1: %2").arg(date, text), metrics, LineWidth));
        item->setAccessibleName(QStringLiteral("Am %1 verpasster Termin: %2").arg(date, text));
        itemsLayout_->addWidget(item);
    }
    olderLabel->setVisible(!notLookedBefore.empty());
    olderLabel->setText(QStringLiteral("Die letzte Prüfung liegt länger als 30 Tage zurück: Termine vor dem %1 "
                                       "wurden nicht berücksichtigt.")
                            .arg(QString::fromStdString(notLookedBefore)));
    // Enter confirms the window at once, as in the reminders, after the reader has read it.
    okButton->setFocus();
    FitToScreen();
}

QList<QLabel*> MissedAppointmentsWindow::missedItems() const {
    return missedList->widget()->findChildren<QLabel*>(QStringLiteral("MissedItem"), Qt::FindDirectChildrenOnly);
}

// The lines wrap at the list's width, and the window grows in height with them up to the
// screen; only beyond that does the list scroll.
void MissedAppointmentsWindow::FitToScreen() {
    QWidget* items = missedList->widget();
    const int frame = 2 * missedList->frameWidth();
    const int scrollBar = missedList->verticalScrollBar()->sizeHint().width();
    items->setFixedWidth(LineWidth + itemsLayout_->contentsMargins().left() + itemsLayout_->contentsMargins().right());
    const int itemsHeight = std::max(itemsLayout_->heightForWidth(items->width()), 100);
    missedList->setFixedWidth(items->width() + frame + scrollBar);
    missedList->setFixedHeight(itemsHeight + frame);
    adjustSize();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const int room = screen->availableGeometry().height() - std::max(frameGeometry().height() - height(), 30);
    if (height() > room) {
        missedList->setFixedHeight(std::max(missedList->height() - (height() - room), 100));
        adjustSize();
    }
    move(screen->availableGeometry().center() - rect().center());
}

void MissedAppointmentsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QApplication::beep();
}

// As the reminders: confirmed with OK, Enter or the close box, not dismissed with Esc.
void MissedAppointmentsWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        return;
    QDialog::keyPressEvent(event);
}

void ShowMissedAppointmentsWindow(const std::vector<MissedAppointment>& missed, const std::string& notLookedBefore) {
    auto form = std::make_unique<MissedAppointmentsWindow>();
    form->SetMissed(missed, notLookedBefore);
    form->exec();
}
