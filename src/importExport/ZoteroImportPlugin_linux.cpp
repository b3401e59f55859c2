// Where a Zotero database and its linked files are found on Linux.

#include "importExport/ZoteroImportPlugin.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include "libCorvanta/RegularFile.h"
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

// A string preference of a prefs.js file; empty when it is not set.
QString preference(const QString &prefs, const QString &name)
{
    const QRegularExpression line(
            QStringLiteral("user_pref\\(\\s*\"%1\"\\s*,\\s*\"((?:[^\"\\\\]|\\\\.)*)\"\\s*\\)")
                    .arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch match = line.match(prefs);
    if (!match.hasMatch())
        return QString();
    // The values are JavaScript strings: a backslash escapes the next one.
    const QString escaped = match.captured(1);
    QString value;
    value.reserve(escaped.size());
    for (int i = 0; i < escaped.size(); ++i) {
        if (escaped.at(i) == QLatin1Char('\\') && i + 1 < escaped.size())
            ++i;
        value.append(escaped.at(i));
    }
    return value;
}

// The profile folders Zotero may have read its preferences from: the one
// that holds the data folder (a browser profile, or an old standalone one),
// then the default profiles of the standalone client.
QStringList zoteroProfileFolders(const QDir &zoteroDir)
{
    QStringList folders;
    QDir parent = zoteroDir;
    if (parent.cdUp())
        folders.append(parent.absolutePath());
    const QString standalone = QDir::homePath() + QLatin1String("/.zotero/zotero");
    const QString profilesFile = standalone + QLatin1String("/profiles.ini");
    if (QFileInfo(profilesFile).isFile()) {
        QSettings profiles(profilesFile, QSettings::IniFormat);
        for (const QString &group : profiles.childGroups()) {
            const QString path = profiles.value(group + QLatin1String("/Path")).toString();
            if (path.isEmpty())
                continue;
            const bool relative = profiles.value(group + QLatin1String("/IsRelative"), 1).toInt();
            folders.append(relative ? standalone + QLatin1Char('/') + path : path);
        }
    }
    return folders;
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

QString ZoteroImportPlugin::findBaseAttachmentFolder(const QDir &zoteroDir)
{
    const QString dataFolder = zoteroDir.canonicalPath();
    for (const QString &folder : ZoteroLinux::zoteroProfileFolders(zoteroDir)) {
        RegularFile file(folder + QLatin1String("/prefs.js"));
        // A small text file of the user's; anything but a regular file is
        // not read.
        if (!file.open(QIODevice::ReadOnly) || file.size() > 16 << 20)
            continue;
        const QString prefs = QString::fromUtf8(file.readAll());
        const QString base
                = ZoteroLinux::preference(prefs, QStringLiteral("extensions.zotero.baseAttachmentPath"));
        if (base.isEmpty())
            continue;
        // A profile that names another data folder belongs to another library.
        const QString ownData
                = ZoteroLinux::preference(prefs, QStringLiteral("extensions.zotero.dataDir"));
        if (!ownData.isEmpty() && QDir(ownData).canonicalPath() != dataFolder)
            continue;
        return QDir::cleanPath(base);
    }
    return QString();
}

QString ZoteroImportPlugin::getPosixPath(const QString &storedPath) const
{
    // A linked file's path as Zotero 5 and later store it, absolute or
    // relative to the base folder set in Zotero's preferences. An alias
    // record of old macOS versions cannot be resolved here.
    if (storedPath.startsWith(QLatin1Char('/')))
        return storedPath;
    static const QLatin1String relativePrefix("attachments:");
    if (storedPath.startsWith(relativePrefix)) {
        const QString relative = storedPath.mid(relativePrefix.size());
        if (!m_baseAttachmentFolder.isEmpty() && !relative.isEmpty())
            return m_baseAttachmentFolder + QLatin1Char('/') + relative;
        addWarning(QStringLiteral("The Zotero linked file %1 lies in Zotero's base attachment "
                                  "folder, which could not be read from Zotero's preferences; "
                                  "it is skipped")
                           .arg(relative));
        return QString();
    }
    LOG << "getPosixPath: a linked file that is not an absolute path is skipped";
    return QString();
}
