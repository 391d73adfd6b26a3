// A `systemctl` first on PATH for as long as the object lives: it answers like one without a
// user manager (exit 1) and records each call's arguments as one line, so that tests see what the
// program asked of systemd and never reach the real service manager.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class SystemctlStandIn {
public:
    SystemctlStandIn()
        : oldPath_(qgetenv("PATH")) {
        QFile script(dir_.path() + QStringLiteral("/systemctl"));
        if (script.open(QIODevice::WriteOnly)) {
            script.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >>\"$(dirname \"$0\")/calls\"\nexit 1\n");
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + oldPath_);
    }
    ~SystemctlStandIn() { qputenv("PATH", oldPath_); }
    SystemctlStandIn(const SystemctlStandIn&) = delete;
    SystemctlStandIn& operator=(const SystemctlStandIn&) = delete;

    // The calls so far, one "arguments joined by blanks" each, and forgets them.
    QStringList takeCalls() {
        QFile log(dir_.path() + QStringLiteral("/calls"));
        QStringList calls;
        if (log.open(QIODevice::ReadOnly))
            calls = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
        log.remove();
        return calls;
    }

private:
    QTemporaryDir dir_;
    QByteArray oldPath_;
};
