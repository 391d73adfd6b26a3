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

inline QString xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Ids of the visible windows whose title is exactly `title`.
inline QStringList windowsTitled(const QString& title)
{
    QString out = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                           QStringLiteral("^%1$").arg(QRegularExpression::escape(title))});
    return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

// Waits for a visible window with this exact title; empty when none came in time.
inline QString waitForWindow(const QString& title, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QStringList ids = windowsTitled(title);
        if (!ids.isEmpty())
            return ids.last();
        QThread::msleep(50);
    }
    return {};
}

inline QString windowName(const QString& id) { return xdotool({QStringLiteral("getwindowname"), id}); }

// Gives the window the keyboard focus, then presses the keys (xdotool key syntax, e.g. "Return", "alt+b").
inline void pressKeys(const QString& id, const QStringList& keys)
{
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    QStringList args{QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
                     QStringLiteral("40")};
    xdotool(args + keys);
}

inline void typeText(const QString& id, const QString& text)
{
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

} // namespace XDriver
