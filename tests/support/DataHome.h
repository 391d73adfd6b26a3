// A private data home for one test: XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_STATE_HOME point into
// a fresh temporary folder, and the data file can be written and read as raw bytes. A fresh
// state folder means that no check has run yet.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

class DataHome {
public:
    DataHome() {
        qputenv("XDG_DATA_HOME", dataDir().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", configDir().toLocal8Bit());
        qputenv("XDG_STATE_HOME", stateDir().toLocal8Bit());
    }

    QString root() const { return dir_.path(); }
    QString dataDir() const { return dir_.path() + QStringLiteral("/data"); }
    QString configDir() const { return dir_.path() + QStringLiteral("/config"); }
    QString stateDir() const { return dir_.path() + QStringLiteral("/state"); }
    QString lastCheckFile() const { return stateDir() + QStringLiteral("/ZAV Software/ZAV Ruduroz/LastCheck"); }
    QString dataFolder() const { return dataDir() + QStringLiteral("/ZAV Software/ZAV Ruduroz"); }
    QString dataFile() const { return dataFolder() + QStringLiteral("/ZAVTerm.ini"); }

    // Lines are joined with CR LF, as the program writes them.
    void writeDataFile(const QByteArray& bytes) const {
        QDir().mkpath(dataFolder());
        QFile file(dataFile());
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    void writeLines(const QList<QByteArray>& lines) const { writeDataFile(lines.join("\r\n") + "\r\n"); }

    QByteArray readDataFile() const {
        QFile file(dataFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
};
