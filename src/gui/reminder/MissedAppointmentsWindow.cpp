#include "gui/reminder/MissedAppointmentsWindow.h"

#include "gui/widgets/DesignFont.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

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
    missedList = new QListWidget(this);
    missedList->setObjectName(QStringLiteral("MissedList"));
    missedList->setFont(boldArial);
    missedList->setSelectionMode(QAbstractItemView::NoSelection);
    missedList->setAccessibleName(QStringLiteral("Verpasste Termine"));
    missedList->setMinimumSize(360, 120);
    introLabel->setBuddy(missedList);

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
    missedList->clear();
    for (const MissedAppointment& appointment : missed) {
        // Appointment texts are the user's own words: a list item never reads them as markup.
        const QString date = QString::fromStdString(appointment.dateText);
        const QString text = QString::fromStdString(appointment.appointment);
        auto* item = new QListWidgetItem(QStringLiteral("Am %1: %2").arg(date, text), missedList);
        item->setData(Qt::AccessibleTextRole, QStringLiteral("Am %1 verpasster Termin: %2").arg(date, text));
    }
    // The window opens on the list with its first appointment current, so that a screen reader
    // reads the appointments; Enter there still presses OK.
    missedList->setCurrentRow(0);
    missedList->setFocus();
    olderLabel->setVisible(!notLookedBefore.empty());
    olderLabel->setText(QStringLiteral("Die letzte Prüfung liegt länger als 30 Tage zurück: Termine vor dem %1 "
                                       "wurden nicht berücksichtigt.")
                            .arg(QString::fromStdString(notLookedBefore)));
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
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
