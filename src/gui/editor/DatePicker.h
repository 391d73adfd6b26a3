// The modal date picker behind the date button of the one-time list.
#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <optional>

class QCalendarWidget;
class QLabel;

// A month calendar with weeks from Monday, Sunday the only day in red, and four buttons that
// step by a year or a month. Double-click or Enter on a day confirms it.
class DatePickerDialog : public QDialog {
    Q_OBJECT
public:
    DatePickerDialog(QWidget* parent, QDate start, const QString& caption);

    QDate selectedDate() const;
    QCalendarWidget* calendar() const { return calendar_; }

private:
    void showMonth();

    QCalendarWidget* calendar_;
    QLabel* monthLabel_;
};

class DatePicker {
public:
    // Shows the picker at `start` (today when invalid) and returns the confirmed date, or
    // std::nullopt when the user cancelled. With an answer queued, returns that answer
    // instead and records the start date in shownStartDates().
    static std::optional<QDate> SelectDate(QWidget* parent, QDate start, const QString& caption);

    // std::nullopt answers as a cancel.
    static void setNextAnswer(std::optional<QDate> answer);
    static const QList<QDate>& shownStartDates();
    // Drops queued answers and the record; tests call it in cleanup().
    static void reset();
};
