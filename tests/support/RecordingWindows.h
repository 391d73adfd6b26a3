// Stands in for the program's windows: records, in order, what the core asked them to show.
#pragma once

#include "core/AppWindows.h"

#include <QString>
#include <QStringList>

class RecordingWindows : public AppWindows {
public:
    QStringList shown;

    void ShowReminder(const std::string& date, const std::string& text) override {
        shown << QStringLiteral("Termin %1: %2").arg(QString::fromStdString(date), QString::fromStdString(text));
    }
    // One line for the window, then one for each appointment, then the note on older days.
    void ShowMissedAppointments(const std::vector<MissedAppointment>& missed,
                                const std::string& notLookedBefore) override {
        shown << QStringLiteral("Verpasst:");
        for (const auto& appointment : missed)
            shown << QStringLiteral("  %1: %2")
                         .arg(QString::fromStdString(appointment.dateText),
                              QString::fromStdString(appointment.appointment));
        if (!notLookedBefore.empty())
            shown << QStringLiteral("  nicht vor %1").arg(QString::fromStdString(notLookedBefore));
    }
    void ShowInformation(const std::string& text) override { shown << QString::fromStdString(text); }
    void ShowApplicationError(const std::string& text) override { shown << QString::fromStdString(text); }
    void RunEditor() override {}
};
