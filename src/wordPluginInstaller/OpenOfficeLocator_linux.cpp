#include "wordPluginInstaller/OpenOfficeLocator.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <mutex>

namespace {

std::mutex openOfficeLocatorMutex;
QStringList openOfficeLocatorPatterns {QStringLiteral("/usr/lib/libreoffice"),
                                       QStringLiteral("/opt/libreoffice*")};

// The folders a pattern names, in name order.
QStringList openOfficeLocatorFolders(const QString &pattern)
{
    const QFileInfo info(pattern);
    const QString name = info.fileName();
    if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?')))
        return info.isDir() ? QStringList {info.absoluteFilePath()} : QStringList();
    QStringList folders;
    const QDir parent = info.absoluteDir();
    for (const QString &entry :
         parent.entryList({name}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        folders.append(parent.absoluteFilePath(entry));
    return folders;
}

} // namespace

QStringList OpenOfficeLocator::installationPatterns()
{
    const std::lock_guard<std::mutex> locker(openOfficeLocatorMutex);
    return openOfficeLocatorPatterns;
}

void OpenOfficeLocator::setInstallationPatterns(const QStringList &patterns)
{
    const std::lock_guard<std::mutex> locker(openOfficeLocatorMutex);
    openOfficeLocatorPatterns = patterns;
}

QList<OpenOfficeVersion> OpenOfficeLocator::findOpenOfficeVersions()
{
    QList<OpenOfficeVersion> found;
    for (const QString &pattern : installationPatterns()) {
        for (const QString &folder : openOfficeLocatorFolders(pattern)) {
            // The installation names itself, e.g. "ProductKey=LibreOffice 7.4".
            const QSettings bootstrap(folder + QLatin1String("/program/bootstraprc"),
                                      QSettings::IniFormat);
            OpenOfficeVersion version = OpenOfficeVersion::fromString(
                    bootstrap.value(QStringLiteral("Bootstrap/ProductKey")).toString());
            // OpenOffice is not served, as elsewhere.
            if (!version.isValid() || version.suite != OpenOfficeVersion::LibreOffice)
                continue;
            const QString unopkg = folder + QLatin1String("/program/unopkg");
            if (!QFileInfo(unopkg).isFile())
                continue;
            version.path = unopkg;
            found.append(version);
        }
    }
    return found;
}
