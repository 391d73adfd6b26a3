/*
 * Shows one appointment in a small fixed window that stays on top, and beeps when it appears.
 * CallForm builds the form with placeholder texts, replaces them with the date and the
 * appointment, and blocks in exec() until the window is closed. The child widgets are placed by
 * hand, without a layout, so a label has to be resized after its text changes.
 */
#include "InfoForm.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <memory>

namespace {
// The parent owns the label. InfoFormAccessible.cpp looks for "InfoLabel" and "TerminName", so
// these object names must change in both places together.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Appointment texts are the user's own words: never read them as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

QFont boldArial() {
    QFont font(QStringLiteral("Arial"), 11);
    font.setBold(true);
    return font;
}
} // namespace

TInfoForm::TInfoForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("InfoForm"));
    setWindowTitle(QStringLiteral("Wichtiger Termin:"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(383, 173);

    QFont arialBlack(QStringLiteral("Arial Black"), 16);
    arialBlack.setWeight(QFont::Black);
    Label1 = makeLabel(this, "Label1", QStringLiteral("Bitte beachten:"), arialBlack);
    Label1->setGeometry(103, 8, 176, 30);
    QPalette maroon = Label1->palette();
    maroon.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    Label1->setPalette(maroon);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(0, 40, 385, 89);

    InfoLabel = makeLabel(Panel1, "InfoLabel", QStringLiteral("Am xx-xx-xxxx wichtiger Termin:"), boldArial());
    InfoLabel->move(18, 16);
    TerminName = makeLabel(Panel1, "TerminName", QStringLiteral("TerminName"), boldArial());
    TerminName->move(16, 51);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(154, 140, 75, 25);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    // On a 1920x1080 screen at the origin the centre is (959, 539) and the form's own is (191,
    // 86), so the form moves to (768, 453).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TInfoForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// The window has no cancel button: it is confirmed with OK, Enter or the close box, not with Esc.
void TInfoForm::keyPressEvent(QKeyEvent* event) {
    // Returning here keeps the key from QDialog, which would reject the dialog. Enter still
    // reaches the base class, which clicks the default button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        return;
    QDialog::keyPressEvent(event);
}

void TInfoForm::FormShow() {
    QApplication::beep();
}

void CallForm(const std::string& dateText, const std::string& appointment) {
    auto form = std::make_unique<TInfoForm>();
    form->InfoLabel->setText(QStringLiteral("Am %1 wichtiger Termin").arg(QString::fromStdString(dateText)));
    // The label still has the size of its placeholder; without this a longer text would be cut
    // off.
    form->InfoLabel->adjustSize();
    form->TerminName->setText(QString::fromStdString(appointment));
    form->TerminName->adjustSize();
    form->exec();
}
