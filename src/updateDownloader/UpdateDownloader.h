#pragma once

class Settings;

// The update check and download. So far only the choice of the update
// channel, which the Help menu's experimental-release toggle switches.
class UpdateDownloader
{
public:
    enum UpdateChannel { ReleaseChannel = 0, PreviewChannel = 1 };

    // PreviewChannel when "General/updateChannel" reads exactly "preview".
    static UpdateChannel channelFromSettings(Settings *settings);
    // The release channel is the absence of the setting.
    static void saveChannelToSettings(Settings *settings, UpdateChannel channel);
};
