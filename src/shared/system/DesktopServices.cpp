#include "shared/system/DesktopServices.h"

#include <QDesktopServices>
#include <QFileInfo>

#include "libCorvanta/ProcessUtils.h"
#include "shared/system/Platform.h"

namespace {

constexpr int desktopServicesToolTimeoutMs = 10000;

} // namespace

bool DesktopServices::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void DesktopServices::selectInFileBrowser(const QString &path)
{
    QString fileUrl = QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
    // The argument is a comma-separated list for dbus-send.
    fileUrl.replace(QLatin1Char(','), QLatin1String("%2C"));
    const QStringList arguments {
            QStringLiteral("--dest=%1").arg(QStringLiteral("org.freedesktop.FileManager1")),
            QStringLiteral("--print-reply"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
            QStringLiteral("array:string:") + fileUrl,
            QStringLiteral("string:CorvantaDorazer"),
    };
    const CommandOutput shown = ProcessUtils::execute(QStringLiteral("dbus-send"), arguments,
                                                      desktopServicesToolTimeoutMs);
    if (shown.ok())
        return;
    if (Platform::linuxDesktopEnvironment() == Platform::Kde4Desktop) {
        ProcessUtils::execute(QStringLiteral("dolphin"), {QStringLiteral("--select"), path},
                              desktopServicesToolTimeoutMs);
    } else {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    }
}
