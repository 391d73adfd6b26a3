/*
 * Answers the window-system questions from the Qt platform name, and lets the drop-down flags and
 * the attention request follow from that answer. Linking a window to its owner does not depend on
 * it.
 */
#include "gui/platform/WindowSystem.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

bool CompositorPlacesWindows() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool WindowSystemKeepsOnTop() {
    return !CompositorPlacesWindows();
}

Qt::WindowFlags DropDownWindowFlags() {
    if (CompositorPlacesWindows())
        return Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
    // Unlike Qt::Popup, which would grab the keyboard away from the control.
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
           Qt::X11BypassWindowManagerHint;
}

void SetTransientParentToActiveWindow(QWidget* window) {
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    // A window with a parent widget gets its owner from Qt, and none may be its own transient
    // parent.
    if (!owner || owner == window || window->parentWidget())
        return;
    // Asking for the id creates the native window; before that windowHandle() can be null and
    // nothing would be linked.
    window->winId();
    if (QWindow* handle = window->windowHandle())
        handle->setTransientParent(owner->window()->windowHandle());
}

void RequestAttention(QWidget* window) {
    if (QWindow* handle = window->windowHandle())
        handle->requestActivate();
    if (!WindowSystemKeepsOnTop())
        QApplication::alert(window);
}
