// The reminder window: one due appointment, on top of every other window, answered with OK.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class ReminderWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReminderWindow(QWidget* parent = nullptr);

    QLabel* headingLabel;
    QFrame* appointmentPanel;
    QLabel* dateLabel;
    QLabel* appointmentLabel;
    QPushButton* okButton;

    // Sizes the window to its texts; called again after the texts change.
    void FitToTexts();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PlayMessageSound();
};

// Shows the reminder for one appointment modally; returns when the user has closed it.
void ShowReminderWindow(const std::string& dateText, const std::string& appointment);
