// Every message box of the program goes through here, so that a test can answer it in advance.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

class MessageBox {
public:
    struct Shown {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
    };

    // Shows a modal box and returns the button that closed it; with an answer queued, returns
    // that answer instead and records the box in shownBoxes(). The box is centred over its
    // parent's window, or on the screen where the parent is not shown; a box without parent
    // stays on top of other windows.
    static QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                            const QString& text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    static void setNextAnswer(QMessageBox::StandardButton answer);
    static const QList<Shown>& shownBoxes();
    // Drops queued answers and the record of shown boxes; tests call it in cleanup().
    static void reset();
};
