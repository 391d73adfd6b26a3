// Stands in for the program's windows: records, in order, what the core asked them to show.
#pragma once

#include "tools/AppWindows.h"

#include <QString>
#include <QStringList>

class RecordingWindows : public AppWindows {
public:
    QStringList shown;

    void ShowReminder(const std::string& date, const std::string& text) override {
        shown << QStringLiteral("Termin %1: %2").arg(QString::fromStdString(date), QString::fromStdString(text));
    }
    void ShowInformation(const std::string& text) override { shown << QString::fromStdString(text); }
    void ShowApplicationError(const std::string& text) override { shown << QString::fromStdString(text); }
    void RunEditor() override {}
};
