#include "gui/widgets/MessageBox.h"

#include "gui/platform/WindowSystem.h"
#include "gui/widgets/AlertAccessible.h"

#include <QQueue>
#include <QTimer>

namespace {
QQueue<QMessageBox::StandardButton> nextAnswers;
QList<MessageBox::Shown> shown;
} // namespace

QMessageBox::StandardButton MessageBox::show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                             const QString& text, QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton) {
    if (!nextAnswers.isEmpty()) {
        shown.append({icon, title, text, buttons});
        return nextAnswers.dequeue();
    }
    AlertAccessibility::ReadMessageBoxesAsAlerts();
    QMessageBox box(icon, title, text, buttons, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Without a window of ours beneath it (the login check) a box could wait unseen behind
    // other programs' windows: it stays on top, as the reminders do.
    if (!parent) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        SetTransientParentToActiveWindow(&box);
        QTimer::singleShot(0, &box, [&box] { RequestAttention(&box); });
    }
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    box.exec();
    return box.standardButton(box.clickedButton());
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton answer) {
    nextAnswers.enqueue(answer);
}

const QList<MessageBox::Shown>& MessageBox::shownBoxes() {
    return shown;
}

void MessageBox::reset() {
    nextAnswers.clear();
    shown.clear();
}
