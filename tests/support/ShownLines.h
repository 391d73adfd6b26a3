// What a RecordingWindows was asked to show, as lines a Qt test compares.
#pragma once

#include "RecordingWindows.h"

#include <QString>
#include <QStringList>

inline QStringList ShownLines(const RecordingWindows& windows) {
    QStringList lines;
    for (const std::string& line : windows.Lines())
        lines << QString::fromStdString(line);
    return lines;
}
