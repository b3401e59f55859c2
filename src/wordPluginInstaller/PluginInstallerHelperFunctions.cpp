/*
 * Finds files whose names carry a version by listing a folder with a wildcard and putting the
 * matches in a map sorted by name without its template suffix. versionReadyForInstall() searches
 * one resource folder this way and takes the map's last entry.
 */
#include "wordPluginInstaller/PluginInstallerHelperFunctions.h"

#include <QDir>

#include "shared/settings/Locations.h"

const QString PluginInstallerHelperFunctions::versionTag = QStringLiteral("<version>");

QMap<QString, QString> PluginInstallerHelperFunctions::findTemplates(const QString &folder,
                                                                     const QString &pattern)
{
    QMap<QString, QString> found;
    // An empty path would make QDir list the current directory.
    if (folder.isEmpty())
        return found;
    QString wildcard = pattern;
    wildcard.replace(versionTag, QStringLiteral("*"));
    QDir dir(folder);
    dir.setNameFilters({wildcard});
    // Name filters of QDir are case-insensitive by default.
    dir.setFilter(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : dir.entryList()) {
        QString key = name;
        if (key.endsWith(QLatin1String(".dotm")))
            key.chop(5);
        if (key.endsWith(QLatin1String(".dot")))
            key.chop(4);
        // Within one folder, "a.dot" and "a.dotm" share the key "a", and the later insert replaces
        // the earlier.
        found.insert(key, name);
    }
    return found;
}

QMap<QString, QString> PluginInstallerHelperFunctions::findTemplates(const QStringList &folders,
                                                                     const QString &pattern)
{
    // QMultiMap::insert() adds beside an equal key where QMap::insert() would replace, and the
    // returned map keeps those duplicates.
    QMultiMap<QString, QString> found;
    for (const QString &folder : folders) {
        const QMap<QString, QString> more = findTemplates(folder, pattern);
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            found.insert(it.key(), it.value());
    }
    return found;
}

QString PluginInstallerHelperFunctions::versionReadyForInstall(const QString &resourceFolder,
                                                               const QString &pattern)
{
    const QMap<QString, QString> found
            = findTemplates(Locations::findResourceDir(resourceFolder), pattern);
    // last() needs a map that is not empty.
    return found.isEmpty() ? QString() : found.last();
}

#include "moc_PluginInstallerHelperFunctions.cpp"
