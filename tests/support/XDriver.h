// Drives real windows of another process in the test's X server with real key presses
// (XTEST through xdotool), the way a user at the keyboard would.
#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThread>

namespace XDriver {

// Generous: windows come as soon as they are ready, but a sanitizer build on a busy machine
// can take many seconds to start a program.
inline constexpr int PatienceMs = 90000;

inline QString xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Ids of the visible windows whose title is exactly `title`.
inline QStringList windowsTitled(const QString& title) {
    QString out = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                           QStringLiteral("^%1$").arg(QRegularExpression::escape(title))});
    return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

// Waits for a visible window with this exact title; empty when none came in time. One search
// waits on one connection (--sync): a new connection every few milliseconds made Xvfb now and
// then drop the connection of a program starting at that moment, which then died with
// "could not connect to display".
inline QString waitForWindow(const QString& title, int timeoutMs = PatienceMs) {
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), QStringLiteral("^%1$").arg(QRegularExpression::escape(title))});
    if (!search.waitForFinished(timeoutMs)) {
        search.kill();
        search.waitForFinished();
        return {};
    }
    QString out = QString::fromUtf8(search.readAllStandardOutput()).trimmed();
    return out.isEmpty() ? QString() : out.split(QLatin1Char('\n')).last();
}

inline QString windowName(const QString& id) {
    return xdotool({QStringLiteral("getwindowname"), id});
}

// Gives the window the keyboard focus, then presses the keys (xdotool key syntax, e.g. "Return", "alt+b").
inline void pressKeys(const QString& id, const QStringList& keys) {
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    QStringList args{QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
                     QStringLiteral("40")};
    xdotool(args + keys);
}

// Waits for the next window with this title, answers it with Enter and waits until it is gone;
// false when none came or it stayed.
inline bool confirmWindow(const QString& title) {
    QString id = waitForWindow(title);
    if (id.isEmpty())
        return false;
    pressKeys(id, {QStringLiteral("Return")});
    QDeadlineTimer gone(PatienceMs);
    while (!gone.hasExpired() && windowsTitled(title).contains(id))
        QThread::msleep(100);
    return !gone.hasExpired();
}

inline void typeText(const QString& id, const QString& text) {
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

} // namespace XDriver
