#include "gui/reminder/ReminderWindow.h"

#include "gui/platform/SystemBeep.h"
#include "gui/platform/WindowSystem.h"
#include "gui/widgets/DesignFont.h"
#include "gui/widgets/LongWords.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <memory>

namespace {
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Appointment texts are the user's own words: never read them as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

const DesignFonts& reminderFonts() {
    static const DesignFonts fonts(
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"), QStringLiteral("Arial Black")});
    return fonts;
}

QFont boldArial() {
    return reminderFonts().Font(QStringLiteral("Arial"), 11, QFont::Bold);
}
} // namespace

ReminderWindow::ReminderWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("InfoForm"));
    setWindowTitle(QStringLiteral("Wichtiger Termin:"));
    setFont(reminderFonts().Font(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(383, 173);

    const QFont arialBlack = reminderFonts().Font(QStringLiteral("Arial Black"), 16, QFont::Black);
    headingLabel = makeLabel(this, "Label1", QStringLiteral("Bitte beachten:"), arialBlack);
    headingLabel->setGeometry(103, 8, 176, 30);
    QPalette maroon = headingLabel->palette();
    maroon.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    headingLabel->setPalette(maroon);

    appointmentPanel = new QFrame(this);
    appointmentPanel->setObjectName(QStringLiteral("Panel1"));
    appointmentPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    appointmentPanel->setGeometry(0, 40, 385, 89);

    dateLabel =
        makeLabel(appointmentPanel, "InfoLabel", QStringLiteral("Am xx-xx-xxxx wichtiger Termin:"), boldArial());
    dateLabel->move(18, 16);
    appointmentLabel = makeLabel(appointmentPanel, "TerminName", QStringLiteral("TerminName"), boldArial());
    appointmentLabel->move(16, 51);

    okButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("BitBtn1"));
    okButton->setGeometry(154, 140, 75, 25);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    dateLabel->setWordWrap(true);
    appointmentLabel->setWordWrap(true);
    FitToTexts();
}

// The layout of the 383 x 173 window, stretched where the fonts at hand need more room: the
// heading keeps its centre, the appointment wraps at word boundaries and the window grows in
// height, up to the screen, so that no text is cut off.
void ReminderWindow::FitToTexts() {
    const int width = 383;
    const int margin = 16;
    const QSize heading = headingLabel->sizeHint().expandedTo(QSize(176, 30));
    headingLabel->setGeometry(std::max((width - heading.width()) / 2, 0), 8, std::min(heading.width(), width),
                              heading.height());

    for (QLabel* label : {dateLabel, appointmentLabel}) {
        const int room = width - label->x() - margin;
        const QString shown = BreakLongWords(label->text(), label->fontMetrics(), room);
        if (shown != label->text())
            label->setText(shown);
        // One line where the text fits on one, else the whole width (a word-wrapping label's own
        // size hint would wrap a short text too).
        const int labelWidth = std::min(label->fontMetrics().horizontalAdvance(label->text()) + 2, room);
        label->resize(labelWidth, label->heightForWidth(labelWidth));
    }
    const int extraInfoLines = std::max(dateLabel->height() - dateLabel->fontMetrics().height(), 0);
    appointmentLabel->move(16, 51 + extraInfoLines);

    // A text taller than the screen allows keeps the window on the screen, its OK button
    // included; only then is the end of the text out of sight.
    const int panelTop = std::max(40, headingLabel->geometry().bottom() + 2);
    const int below = 20 + 11 + okButton->height() + 8; // panel's bottom margin, the button and its margins
    QScreen* screen = QGuiApplication::primaryScreen();
    const int frame = screen ? frameGeometry().height() - geometry().height() : 0;
    const int maxHeight = screen ? screen->availableGeometry().height() - std::max(frame, 30) : QWIDGETSIZE_MAX;
    const int textBottom = std::min(appointmentLabel->geometry().bottom() + 1, maxHeight - below - panelTop);
    appointmentLabel->resize(appointmentLabel->width(), std::max(textBottom - appointmentLabel->y(), 0));
    const int panelHeight = std::max(89, textBottom + 20);
    appointmentPanel->setGeometry(0, panelTop, 385, panelHeight);
    okButton->move(154, panelTop + panelHeight + 11);
    setFixedSize(width, okButton->geometry().bottom() + 1 + 8);
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

void ReminderWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    SetTransientParentToActiveWindow(this);
    RequestAttention(this);
    PlayMessageSound();
}

// The window has no cancel button: it is confirmed with OK, Enter or the close box, not with Esc.
void ReminderWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        return;
    QDialog::keyPressEvent(event);
}

void ReminderWindow::PlayMessageSound() {
    SystemBeep::Play(SystemBeep::Sound::Message);
}

void ShowReminderWindow(const std::string& dateText, const std::string& appointment) {
    auto form = std::make_unique<ReminderWindow>();
    form->dateLabel->setText(QStringLiteral("Am %1 wichtiger Termin").arg(QString::fromStdString(dateText)));
    form->appointmentLabel->setText(QString::fromStdString(appointment));
    form->FitToTexts();
    form->exec();
}
