#include "shared/system/SystemIdentifier.h"

#include "libCorvanta/Uuid.h"
#include "shared/settings/Settings.h"

namespace {

QString readOrCreateInstallId()
{
    Settings *settings = Settings::global();
    QString id = settings->value(Settings::General_InstallIdentifier).toString();
    if (id.isEmpty()) {
        id = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
        settings->setValue(Settings::General_InstallIdentifier, id, Settings::PersistentStorage,
                           Settings::SyncLater);
    }
    return id;
}

} // namespace

QString SystemIdentifier::installId()
{
    static const QString id = readOrCreateInstallId();
    return id;
}

QString SystemIdentifier::identifier(int format)
{
    return format == InstallIdFormat ? installId() : QString();
}
