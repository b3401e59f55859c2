#include "wordPluginBridge/CorvantaDorazerSettings.h"

#include <QFileInfo>
#include <QSettings>

#include <memory>

#include "libCorvanta/FileSystemUtils.h"

namespace {

// The main program keeps its global settings in Qt's native store named
// after the application name without blanks (GlobalSettingStore).
const char corvantaDorazerSettingsName[] = "CorvantaDorazer";
const int corvantaDorazerDefaultPort = 50002;

} // namespace

QSettings *corvantaDorazerSettings()
{
    static std::unique_ptr<QSettings> settings;
    const QString name = QString::fromLatin1(corvantaDorazerSettingsName);
    if (!settings)
        settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, name);
    // The store holds the library's key and the user's paths. Made private
    // before any write (Qt keeps the file's mode when it replaces the file),
    // also when the main program removed it meanwhile.
    const QString path = settings->fileName();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder))
        FileSystemUtils::mkPrivatePath(folder);
    FileSystemUtils::makePrivateFile(path);
    return settings.get();
}

int corvantaDorazerTcpPort()
{
    return corvantaDorazerSettings()
            ->value(QStringLiteral("General/httpServerPort"), corvantaDorazerDefaultPort)
            .toInt();
}

QString corvantaDorazerPath()
{
    return corvantaDorazerSettings()->value(QStringLiteral("ExecutablePath")).toString();
}
