// The window of missed appointments: recurring appointments whose day fell between two checks,
// listed once with their dates, on top of every other window like the reminders.
#pragma once

#include "core/AppWindows.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class MissedAppointmentsWindow : public QDialog {
    Q_OBJECT
public:
    explicit MissedAppointmentsWindow(QWidget* parent = nullptr);

    // Fills the list; `notLookedBefore` as AppWindows::ShowMissedAppointments takes it.
    void SetMissed(const std::vector<MissedAppointment>& missed, const std::string& notLookedBefore);

    // One label per appointment ("MissedItem"), each wrapped at word boundaries.
    QList<QLabel*> missedItems() const;

    QLabel* headingLabel;
    QLabel* introLabel;
    QScrollArea* missedList;
    QLabel* olderLabel;
    QPushButton* okButton;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FitToScreen();

    QVBoxLayout* itemsLayout_;
};

// Shows the missed appointments modally; returns when the user has closed the window.
void ShowMissedAppointmentsWindow(const std::vector<MissedAppointment>& missed, const std::string& notLookedBefore);
