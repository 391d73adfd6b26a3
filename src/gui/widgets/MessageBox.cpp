#include "gui/widgets/MessageBox.h"

#include "gui/platform/WindowSystem.h"
#include "gui/widgets/AlertAccessible.h"

#include <QAbstractButton>
#include <QQueue>
#include <QTimer>

#include <utility>

namespace {
QQueue<QMessageBox::StandardButton> nextAnswers;
QList<MessageBox::Shown> shown;

// The words the standard box has always had on these buttons, which Qt's German translation
// would replace.
void KeepButtonWords(QMessageBox& box) {
    const std::pair<QMessageBox::StandardButton, const char*> words[] = {
        {QMessageBox::Ok, "OK"}, {QMessageBox::Yes, "&Yes"}, {QMessageBox::No, "&No"}, {QMessageBox::Cancel, "Cancel"}};
    for (const auto& [button, word] : words)
        if (QAbstractButton* shownButton = box.button(button))
            shownButton->setText(QString::fromLatin1(word));
}
} // namespace

QMessageBox::StandardButton MessageBox::show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                             const QString& text, QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton) {
    if (!nextAnswers.isEmpty()) {
        shown.append({icon, title, text, buttons});
        return nextAnswers.dequeue();
    }
    AlertAccessibility::ReadMessageBoxesAsAlerts();
    // A box belongs over its window; a window not on the screen has no place to centre it on.
    if (parent && !parent->window()->isVisible())
        parent = nullptr;
    QMessageBox box(icon, title, text, buttons, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    KeepButtonWords(box);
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
