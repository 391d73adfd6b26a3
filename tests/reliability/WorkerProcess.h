// Running StoreWorker from a test.
#pragma once

#include <QDir>
#include <QProcess>
#include <QStringList>

namespace Worker {
inline QString path() {
    return QStringLiteral(ZAV_STORE_WORKER);
}

// Runs the worker to its end; its exit code, or -1 when it did not end normally.
inline int run(const QStringList& args, QByteArray* errors = nullptr) {
    QProcess process;
    process.start(path(), args);
    bool finished = process.waitForFinished(120000);
    if (errors)
        *errors = process.readAllStandardError();
    if (!finished) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Temporary files a commit may leave beside the data file.
inline QStringList tempFilesIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden | QDir::System);
}
} // namespace Worker
