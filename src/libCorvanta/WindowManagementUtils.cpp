#include "libCorvanta/WindowManagementUtils.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <memory>

bool WindowManagementUtils::raiseWindow(WId windowId, bool activate)
{
    if (windowId == 0 || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // A foreign window only wraps the other process's window; deleting the
    // wrapper leaves that window alone. Platforms without foreign windows
    // (offscreen, for one) give none.
    std::unique_ptr<QWindow> window(QWindow::fromWinId(windowId));
    if (!window)
        return false;
    window->raise();
    if (activate)
        window->requestActivate();
    return true;
}

bool WindowManagementUtils::isWindowFullScreen(const QWidget *window)
{
    return window && window->isFullScreen();
}

bool WindowManagementUtils::isCompositingAvailable()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
