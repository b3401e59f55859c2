// Where a Zotero database and its linked files are found on Linux.

#include "importExport/ZoteroImportPlugin.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "shared/log/ApplicationLog.h"

namespace ZoteroLinux {

// The browser's profile folder named by the default profile of its
// profiles.ini; empty when there is none.
QString findFirefoxProfilePath()
{
    const QString firefoxFolder = QDir::homePath() + QLatin1String("/.mozilla/firefox");
    const QString profilesFile = firefoxFolder + QLatin1String("/profiles.ini");
    if (!QFileInfo::exists(profilesFile))
        return QString();
    QSettings profiles(profilesFile, QSettings::IniFormat);
    QString group;
    const QStringList keys = profiles.allKeys();
    for (const QString &key : keys) {
        const QStringList parts = key.split(QLatin1Char('/'));
        if (parts.size() != 2)
            continue;
        if (parts.at(1) == QLatin1String("Default")) {
            group = parts.at(0);
            break;
        }
        if (parts.at(1) == QLatin1String("Name"))
            group = parts.at(0);
    }
    const QString path = profiles.value(group + QLatin1String("/Path")).toString();
    const QString profileFolder = firefoxFolder + QLatin1Char('/') + path;
    if (path.isEmpty() || !QFileInfo(profileFolder).isDir()) {
        LOG << "Firefox profile directory" << path << "not found";
        return QString();
    }
    return profileFolder;
}

QString readableDatabase(const QString &path)
{
    LOG << "Zotero path:" << path;
    if (QFileInfo(path).isReadable())
        return path;
    LOG << "File: " << path << "is not readable";
    return QString();
}

} // namespace ZoteroLinux

QString ZoteroImportPlugin::findZoteroDatabase()
{
    const QString profileFolder = ZoteroLinux::findFirefoxProfilePath();
    if (!profileFolder.isEmpty()) {
        const QString database = ZoteroLinux::readableDatabase(
                profileFolder + QLatin1String("/zotero/zotero.sqlite"));
        if (!database.isEmpty())
            return database;
    }
    // Zotero 5 and later keep their data in the home folder by default.
    return ZoteroLinux::readableDatabase(QDir::homePath() + QLatin1String("/Zotero/zotero.sqlite"));
}

QString ZoteroImportPlugin::getPosixPath(const QString &storedPath) const
{
    // A linked file's path as Zotero 5 and later store it. Other forms (an
    // alias record, a path under Zotero's base folder) cannot be resolved
    // here.
    if (storedPath.startsWith(QLatin1Char('/')))
        return storedPath;
    LOG << "getPosixPath: a linked file that is not an absolute path is skipped";
    return QString();
}
