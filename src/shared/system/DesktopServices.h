#pragma once

#include <QString>
#include <QUrl>

// Hands URLs and files to the desktop: the default handler of a URL, and the
// file browser.
class DesktopServices
{
public:
    static bool openUrl(const QUrl &url);
    // Shows the file selected in the desktop's file browser (over D-Bus); a
    // desktop without that service opens the folder that holds the file.
    static void selectInFileBrowser(const QString &path);
};
