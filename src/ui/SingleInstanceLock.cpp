#include "ui/SingleInstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>

#include <unistd.h>

#include "httpServer/JsonHttpClient.h"
#include "libCorvanta/WindowManagementUtils.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"

SingleInstanceLock::SingleInstanceLock()
    : QtLockedFile(lockFilePath())
{
    // A failure shows in tryLock(), and start-up then acts as a second instance.
    open(QIODevice::ReadWrite);
}

QString SingleInstanceLock::lockFilePath()
{
    return QStringLiteral("%1/%2-%3.lock")
            .arg(QDir::tempPath(), QStringLiteral("corvanta-desktop"))
            .arg(static_cast<qulonglong>(::getuid()));
}

bool SingleInstanceLock::tryLock()
{
    return isOpen() && lock(WriteLock, false);
}

void SingleInstanceLock::activateExistingInstance(const QString &link, int timeoutMsecs)
{
    const quint16 port = static_cast<quint16>(
            Settings::global()->value(Settings::General_HttpServerPort).toUInt());
    JsonHttpClient client(port);
    client.setTimeout(timeoutMsecs);

    const QVariantMap info = client.get(QStringLiteral("/corvantaDorazerInfo"));
    bool ok = false;
    quint64 windowId = info.value(QStringLiteral("mainWindowId")).toULongLong(&ok);
    if (!ok)
        windowId = 0;

    if (windowId == 0) {
        LOG << "The running instance did not answer on port" << port;
        showAlreadyRunningMessage(QCoreApplication::translate(
                "",
                "Corvanta Dorazer is already running but may not be responding. Click the Corvanta "
                "icon in the taskbar or dock to activate it."));
        return;
    }

    if (!link.isEmpty())
        client.post(QStringLiteral("/open"), {{QStringLiteral("link"), link}});
    if (WindowManagementUtils::raiseWindow(static_cast<WId>(windowId), true))
        return;
    showAlreadyRunningMessage(QCoreApplication::translate(
            "",
            "Corvanta Dorazer is already running - click the Corvanta icon in the taskbar or dock "
            "to activate it"));
}

void SingleInstanceLock::showAlreadyRunningMessage(const QString &text)
{
    QMessageBox box;
    box.setWindowTitle(QCoreApplication::translate("", "Corvanta Dorazer Running"));
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setIconPixmap(QPixmap(QStringLiteral(":/icons/32x32/apps/corvantadesktop.png")));
    box.exec();
}
