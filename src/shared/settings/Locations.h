#pragma once

#include <QMap>
#include <QRecursiveMutex>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <atomic>

// Where the program's files live: the user's data folder and the folders in
// it, the cache, the documents folder, and the resource folders delivered
// with the program (beside the executable, or in the build tree). Folders
// are created when a function returns them. Callable from any thread.
class Locations
{
public:
    // The platform folder of a kind, cached per kind for the whole run.
    static QString storageLocation(QStandardPaths::StandardLocation kind);

    // The setting "dataDirectory" when it is set, else the platform data
    // folder; read on every call. No trailing "/".
    static QString dataLocation();
    static QString cacheLocation();
    static QString documentsLocation();
    static QString lastDocumentsLocation();
    static void setLastDocumentsLocation(const QString &path);

    // "<data>/<name>/", created when missing.
    static QString makeAndReturnDataLocationDirectory(const QString &name);
    static QString userCitationStyles();
    static QString userCitationStylesParents();
    static QString downloadLocation();
    // "<directory>/<baseName>.<suffix of fileName>"; the download folder when
    // directory is empty. Creates nothing.
    static QString downloadedFilePath(const QString &baseName, const QString &fileName,
                                      const QString &directory = QString());
    static QString localDatabaseFilePath(const QString &directory, const QString &databaseKey);
    // Stems to which the logs add their date and extension.
    static QString logFilePath();
    static QString updateLogFilePath();
    static QString temporaryFileName(const QString &suffix);

    // The root of the build tree the program runs from, else empty.
    static QString rootBuildDir();
    static QStringList getResourceLocations();
    // The first resource of that relative name; empty (and logged) when none,
    // never the name resolved against the working directory.
    static QString findResource(const QString &name);
    static QString findResourceDir(const QString &name);

    static bool portableMode();
    static void setPortableMode(bool on);

private:
    static std::atomic<bool> m_portableMode;
    static QRecursiveMutex m_locationsMutex;
    static QMap<int, QString> m_standardLocationCache;
    static QStringList m_resourceLocations;
    static QString m_rootBuildDir;
    static bool m_checkedForBuildDir;
};
