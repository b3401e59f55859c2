#include "updateDownloader/UpdateDownloader.h"

#include "shared/settings/Settings.h"

UpdateDownloader::UpdateChannel UpdateDownloader::channelFromSettings(Settings *settings)
{
    return settings->value(Settings::General_UpdateChannel).toString() == QLatin1String("preview")
            ? PreviewChannel
            : ReleaseChannel;
}

void UpdateDownloader::saveChannelToSettings(Settings *settings, UpdateChannel channel)
{
    if (channel == PreviewChannel)
        settings->setValue(Settings::General_UpdateChannel, QStringLiteral("preview"),
                           Settings::PersistentStorage, Settings::SyncNow);
    else
        settings->remove(Settings::General_UpdateChannel);
}
