#pragma once

#include <QString>
#include <QStringList>

// Registers the program as the desktop's handler of "corvanta://" links (and
// of the file types it opens): a desktop entry with the MIME type
// "x-scheme-handler/corvanta" in the user's applications folder.
class CorvantaLinkHandlerInstaller
{
public:
    // The entry exists and starts the program from where it runs now.
    static bool isHandlerInstalled();
    static bool installHandler();
    // Whether an entry was removed.
    static bool removeHandler();

    static QStringList supportedExtensions();
    // The user's applications folder, with a trailing "/".
    static QString linuxPathToApplications();
    static QString desktopFilePath();
    // The desktop entry for the program at launcherPath.
    static QString desktopEntry(const QString &launcherPath);
};
