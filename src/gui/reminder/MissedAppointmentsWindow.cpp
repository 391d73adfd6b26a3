#include "gui/reminder/MissedAppointmentsWindow.h"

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

    QFont arialBlack(QStringLiteral("Arial Black"), 16);
    arialBlack.setWeight(QFont::Black);
    Label1 = new QLabel(QStringLiteral("Bitte beachten:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(arialBlack);
    Label1->setAlignment(Qt::AlignHCenter);
    QPalette maroon = Label1->palette();
    maroon.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    Label1->setPalette(maroon);

    IntroLabel =
        new QLabel(QStringLiteral("Diese Termine lagen in einer Zeit, in der ZAV Ruduroz nicht geprüft hat:"), this);
    IntroLabel->setObjectName(QStringLiteral("IntroLabel"));
    IntroLabel->setWordWrap(true);

    QFont boldArial(QStringLiteral("Arial"), 11);
    boldArial.setBold(true);
    MissedList = new QListWidget(this);
    MissedList->setObjectName(QStringLiteral("MissedList"));
    MissedList->setFont(boldArial);
    MissedList->setSelectionMode(QAbstractItemView::NoSelection);
    MissedList->setAccessibleName(QStringLiteral("Verpasste Termine"));
    MissedList->setMinimumSize(360, 120);
    IntroLabel->setBuddy(MissedList);

    OlderLabel = new QLabel(this);
    OlderLabel->setObjectName(QStringLiteral("OlderLabel"));
    OlderLabel->setWordWrap(true);
    OlderLabel->hide();

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn1->setMinimumWidth(75);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(Label1);
    layout->addWidget(IntroLabel);
    layout->addWidget(MissedList);
    layout->addWidget(OlderLabel);
    layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);
}

void MissedAppointmentsWindow::SetMissed(const std::vector<MissedAppointment>& missed,
                                         const std::string& notLookedBefore) {
    MissedList->clear();
    for (const MissedAppointment& appointment : missed) {
        // Appointment texts are the user's own words: a list item never reads them as markup.
        const QString date = QString::fromStdString(appointment.dateText);
        const QString text = QString::fromStdString(appointment.appointment);
        auto* item = new QListWidgetItem(QStringLiteral("Am %1: %2").arg(date, text), MissedList);
        item->setData(Qt::AccessibleTextRole, QStringLiteral("Am %1 verpasster Termin: %2").arg(date, text));
    }
    // The window opens on the list with its first appointment current, so that a screen reader
    // reads the appointments; Enter there still presses OK.
    MissedList->setCurrentRow(0);
    MissedList->setFocus();
    OlderLabel->setVisible(!notLookedBefore.empty());
    OlderLabel->setText(QStringLiteral("Die letzte Prüfung liegt länger als 30 Tage zurück: Termine vor dem %1 "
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
