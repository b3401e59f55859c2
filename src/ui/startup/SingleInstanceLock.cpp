#include "ui/startup/SingleInstanceLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QStandardPaths>

#include "httpServer/JsonHttpClient.h"
#include "libCorvanta/FileSystemUtils.h"
#include "libCorvanta/InstanceChallenge.h"
#include "libCorvanta/WindowManagementUtils.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"

namespace {

const char lockFileName[] = "corvanta-desktop.lock";

void showNotRespondingMessage()
{
    SingleInstanceLock::showAlreadyRunningMessage(QCoreApplication::translate(
            "",
            "Corvanta Dorazer is already running but may not be responding. Click the Corvanta "
            "icon in the taskbar or dock to activate it."));
}

} // namespace

SingleInstanceLock::SingleInstanceLock()
    : QtLockedFile(lockFilePath())
{
    // A failure shows in tryLock(), and start-up then acts as a second instance.
    m_ownFile = !fileName().isEmpty() && InstanceChallenge::isAbsentOrOwnFile(fileName());
    if (m_ownFile)
        open(QIODevice::ReadWrite);
    else if (!fileName().isEmpty())
        LOG << "The lock file" << fileName() << "belongs to another user; it is not used";
}

QString SingleInstanceLock::runtimeFolder()
{
    return InstanceChallenge::runtimeFolder(
            Locations::storageLocation(QStandardPaths::CacheLocation) + QLatin1String("/runtime"));
}

QString SingleInstanceLock::lockFilePath()
{
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(lockFileName);
}

QString SingleInstanceLock::secretFilePath()
{
    return InstanceChallenge::secretFilePath(runtimeFolder());
}

bool SingleInstanceLock::tryLock()
{
    if (!m_ownFile || !isOpen() || !lock(WriteLock, false))
        return false;
    // This run's secret, for second starts to check who answers on the port.
    const QString path = secretFilePath();
    const QByteArray secret = InstanceChallenge::createRandom();
    QFile::remove(path);
    QFile file(path);
    if (FileSystemUtils::makePrivateFile(path)
        && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(secret) == secret.size() && file.flush()) {
        InstanceChallenge::setSecret(secret);
    } else {
        LOG << "Could not write the instance secret" << path;
    }
    return true;
}

void SingleInstanceLock::activateExistingInstance(const QString &link, int timeoutMsecs)
{
    const quint16 port = static_cast<quint16>(
            Settings::global()->value(Settings::General_HttpServerPort).toUInt());
    JsonHttpClient client(port);
    client.setTimeout(timeoutMsecs);

    // Only the user's own instance can read the secret beside the lock.
    const QByteArray secret = InstanceChallenge::readSecretFile(secretFilePath());
    const QByteArray challenge = InstanceChallenge::createRandom();
    const QVariantMap info = client.get(QStringLiteral("/corvantaDorazerInfo?challenge=")
                                        + QString::fromLatin1(challenge));
    bool ok = false;
    quint64 windowId = info.value(QStringLiteral("mainWindowId")).toULongLong(&ok);
    if (!ok)
        windowId = 0;

    if (windowId == 0) {
        LOG << "The running instance did not answer on port" << port;
        showNotRespondingMessage();
        return;
    }
    if (secret.isEmpty()
        || !InstanceChallenge::proofMatches(
                InstanceChallenge::proof(secret, challenge),
                info.value(QStringLiteral("proof")).toString().toLatin1())) {
        LOG << "The program answering on port" << port << "is not this user's running instance";
        showNotRespondingMessage();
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
