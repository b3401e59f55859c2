#include "Locations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QUuid>

#include "libCorvanta/FileSystemUtils.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"

namespace {

// CMake leaves its cache file at the root of every build tree.
const char buildTreeMarkerFile[] = "CMakeCache.txt";

const char localDatabaseFilePattern[] = "%1/%2.sqlite";

} // namespace

std::atomic<bool> Locations::m_portableMode {false};
QRecursiveMutex Locations::m_locationsMutex;
QMap<int, QString> Locations::m_standardLocationCache;
QStringList Locations::m_resourceLocations;
QString Locations::m_rootBuildDir;
bool Locations::m_checkedForBuildDir = false;

QString Locations::storageLocation(QStandardPaths::StandardLocation kind)
{
    QMutexLocker locker(&m_locationsMutex);
    const auto cached = m_standardLocationCache.constFind(kind);
    if (cached != m_standardLocationCache.constEnd())
        return cached.value();

    QString path = QDir::fromNativeSeparators(QStandardPaths::writableLocation(kind));
    if (kind == QStandardPaths::AppDataLocation || kind == QStandardPaths::CacheLocation) {
        // The program's folders sit directly in the platform folder, without
        // an organisation level. Without an organisation name there is none
        // to remove.
        const QString organization = QCoreApplication::organizationName();
        const QString application = QCoreApplication::applicationName();
        if (!organization.isEmpty())
            path.replace(organization + QLatin1Char('/') + application, application);
    }
    m_standardLocationCache.insert(kind, path);
    return path;
}

QString Locations::dataLocation()
{
    QString path = storageLocation(QStandardPaths::AppDataLocation);
    const QString chosen = Settings::global()->value(Settings::General_UserDataPath).toString();
    if (!chosen.isEmpty())
        path = QDir::cleanPath(QDir::fromNativeSeparators(chosen));
    // The library and the credentials live here.
    FileSystemUtils::mkPrivatePath(path);
    return path;
}

QString Locations::cacheLocation()
{
    QString path = storageLocation(QStandardPaths::CacheLocation);
    FileSystemUtils::mkPrivatePath(path);
    return path;
}

QString Locations::documentsLocation()
{
    QString path = storageLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty())
        path = storageLocation(QStandardPaths::HomeLocation);
    QDir().mkpath(path);
    return path;
}

QString Locations::lastDocumentsLocation()
{
    return Settings::global()->value(Settings::General_LastDocumentsLocation).toString();
}

void Locations::setLastDocumentsLocation(const QString &path)
{
    Settings::global()->setValue(Settings::General_LastDocumentsLocation, path,
                                 Settings::PersistentStorage, Settings::SyncLater);
}

QString Locations::makeAndReturnDataLocationDirectory(const QString &name)
{
    QString path = dataLocation() + QLatin1Char('/') + name + QLatin1Char('/');
    FileSystemUtils::mkPrivatePath(path);
    return path;
}

QString Locations::userCitationStyles()
{
    return makeAndReturnDataLocationDirectory(QStringLiteral("citationStyles-1.0"));
}

QString Locations::userCitationStylesParents()
{
    return makeAndReturnDataLocationDirectory(QStringLiteral("citationStylesParents-1.0"));
}

QString Locations::downloadLocation()
{
    return makeAndReturnDataLocationDirectory(QStringLiteral("Downloaded"));
}

QString Locations::downloadedFilePath(const QString &baseName, const QString &fileName,
                                      const QString &directory)
{
    const QString folder = directory.isEmpty() ? downloadLocation() : directory;
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot + 1);
    return QStringLiteral("%1/%2.%3").arg(QDir(folder).absolutePath(), baseName, suffix);
}

QString Locations::localDatabaseFilePath(const QString &directory, const QString &databaseKey)
{
    return QString::fromLatin1(localDatabaseFilePattern).arg(directory, databaseKey);
}

QString Locations::logFilePath()
{
    return dataLocation() + QLatin1String("/log");
}

QString Locations::updateLogFilePath()
{
    return dataLocation() + QLatin1String("/update-log");
}

QString Locations::temporaryFileName(const QString &suffix)
{
    return QStringLiteral("%1/%2").arg(QDir::fromNativeSeparators(QDir::tempPath()),
                                       QLatin1String("corvanta-")
                                               + QUuid::createUuid().toString(QUuid::WithoutBraces)
                                               + suffix);
}

QString Locations::rootBuildDir()
{
    QMutexLocker locker(&m_locationsMutex);
    if (!m_checkedForBuildDir) {
        m_checkedForBuildDir = true;
        QDir dir(QCoreApplication::applicationDirPath());
        while (true) {
            if (dir.exists(QLatin1String(buildTreeMarkerFile))) {
                m_rootBuildDir = dir.absolutePath();
                break;
            }
            if (!dir.cdUp())
                break;
        }
    }
    return m_rootBuildDir;
}

// The build puts the resources in "bin/resources" of the build tree, beside
// the executables; an installed program finds them in a "share" folder.
QStringList Locations::getResourceLocations()
{
    QMutexLocker locker(&m_locationsMutex);
    if (m_resourceLocations.isEmpty()) {
        const QString buildDir = rootBuildDir();
        if (!buildDir.isEmpty())
            m_resourceLocations << buildDir + QLatin1String("/bin/resources/");
        const QString appDir = QCoreApplication::applicationDirPath();
        // No relative folder: the working directory is wherever the program
        // was started from.
        m_resourceLocations << documentsLocation() + QLatin1Char('/')
                            << appDir + QLatin1String("/../share/")
                            << appDir + QLatin1String("/../share/corvanta/")
                            << appDir + QLatin1String("/../share/corvantadesktop/")
                            << appDir + QLatin1String("/../../../share/corvantadesktop/")
                            << appDir + QLatin1String("/share/") << appDir + QLatin1Char('/')
                            << appDir + QLatin1String("/resources/");
    }
    return m_resourceLocations;
}

QString Locations::findResource(const QString &name)
{
    for (const QString &folder : getResourceLocations()) {
        for (const QString &candidate : {folder + name, folder + QLatin1String("doc/") + name}) {
            if (QFileInfo::exists(candidate))
                return candidate;
        }
    }
    LOG << "Resource not found:" << name;
    return QString();
}

QString Locations::findResourceDir(const QString &name)
{
    for (const QString &folder : getResourceLocations()) {
        QString candidate = folder + name;
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    LOG << "Resource folder not found:" << name;
    return QString();
}

bool Locations::portableMode()
{
    return m_portableMode.load();
}

void Locations::setPortableMode(bool on)
{
    m_portableMode.store(on);
}
