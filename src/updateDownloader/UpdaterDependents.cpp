/*
 * Copies each dependency named by the update script into a target folder, keeping its relative
 * path. A file that the update installs is taken from the download folder, the others from the
 * installed application, so the copies match the state after the update. The folders used are
 * collected along the way for libraryDirectories. Logging is optional, and the first refused name
 * or failed copy ends the run with false, leaving earlier copies in place.
 */
#include "updateDownloader/UpdaterDependents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "shared/log/DebugLog.h"
#include "updateDownloader/UpdateScript.h"

UpdaterDependents::UpdaterDependents(const QString &applicationDirectory,
                                     const QString &downloadDirectory, UpdateScript *script,
                                     DebugLog *log)
    : m_applicationDirectory(applicationDirectory),
      m_downloadDirectory(downloadDirectory),
      m_script(script),
      m_log(log)
{
}

bool UpdaterDependents::cloneDependents(const QString &targetDirectory)
{
    // Starts afresh, so a second call does not report folders from the first one. After a failed
    // call the list may hold just part of the folders.
    m_libraryDirectories.clear();
    const QStringList dependencies = m_script->dependencies();
    if (!QDir().mkpath(targetDirectory)) {
        if (m_log)
            m_log->log(DebugLog::Standard) << "Could not create a temporary directory for updater:"
                                           << targetDirectory;
        return false;
    }
    for (const QString &name : dependencies) {
        // Names come from the server's list: the copy must stay inside the
        // target folder, and only the PARENT_DIR placeholder may step up.
        const QStringList parts = name.split(QLatin1Char('/'));
        // Whole path parts are compared, so "a/../b" is refused while "a..b" passes. The test sees
        // the name before PARENT_DIR is replaced, which is why the placeholder gets through.
        if (name.isEmpty() || QDir::isAbsolutePath(name) || parts.contains(QStringLiteral(".."))
            || parts.contains(QStringLiteral("."))) {
            if (m_log)
                m_log->log(DebugLog::Standard) << "Refusing updater dependency name" << name;
            return false;
        }
        const QString destination = targetDirectory + QLatin1Char('/') + name;
        // Made absolute, so the recorded folders do not depend on the current directory even when
        // targetDirectory is relative.
        const QString destinationDirectory = QFileInfo(destination).absolutePath();
        if (!QFileInfo::exists(destinationDirectory)) {
            if (m_log)
                m_log->log(DebugLog::Verbose) << "Creating destination directory for dependencies"
                                              << destinationDirectory;
            QDir().mkpath(destinationDirectory);
        }
        if (!m_libraryDirectories.contains(destinationDirectory))
            m_libraryDirectories.append(destinationDirectory);

        const UpdateScript::FileInfo *update = m_script->findUpdate(name);
        QString source;
        if (update) {
            if (m_log)
                m_log->log(DebugLog::Verbose) << "Found match for dependency " << name
                                              << " in updated files";
            source = m_downloadDirectory + QLatin1Char('/') + name;
        } else {
            if (m_log)
                m_log->log(DebugLog::Verbose)
                        << "Did not find match for dependency " << name
                        << "in updated files, looking for match in existing files";
            // Only the installed source resolves the placeholder; destination and download paths
            // keep it as a plain folder name. With the application in /opt/app/bin,
            // "PARENT_DIR/lib/a.so" is read from /opt/app/bin/../lib/a.so and copied to
            // PARENT_DIR/lib/a.so under the target.
            source = m_applicationDirectory + QLatin1Char('/')
                    + QString(name).replace(QLatin1String("PARENT_DIR"), QLatin1String(".."));
        }
        // QFile::copy does not overwrite, so an old copy has to go first; if it stays, the copy
        // below fails. m_log is tested last so that the removal happens without a log too.
        if (QFileInfo::exists(destination) && !QFile::remove(destination) && m_log)
            m_log->log(DebugLog::Standard) << "Unable to remove existing target dependency "
                                           << destination;
        if (!QFileInfo::exists(source) && m_log)
            m_log->log(DebugLog::Standard) << "Dependency source " << source << "does not exist";
        if (!QFile::copy(source, destination)) {
            if (m_log)
                m_log->log(DebugLog::Standard)
                        << "Failed to copy a dependency to updater's temporary directory:"
                        << "from:" << source << "to:" << destination;
            return false;
        }
        if (m_log)
            m_log->log(DebugLog::Verbose) << "Copied updater dependency from " << source << " to "
                                          << destination;
        if (update) {
            // A downloaded file takes its mode from the script entry. Failing to set it is logged
            // but does not fail the clone.
            if (!QFile::setPermissions(destination, update->permissions()) && m_log)
                m_log->log(DebugLog::Standard) << "Failed to set permissions on dependency "
                                               << destination << " to "
                                               << int(update->permissions());
        } else {
            // The copy gains owner write (and Qt reads owner bits loosely as
            // root): the installed file's own mode is kept as it is.
            struct stat sourceStat;
            // The mask drops the file type and keeps the permission, set-id and sticky bits:
            // 0100755 becomes 0755. chmod runs only after stat has succeeded, since sourceStat is
            // not filled otherwise.
            if (::stat(QFile::encodeName(source).constData(), &sourceStat) != 0
                || ::chmod(QFile::encodeName(destination).constData(), sourceStat.st_mode & 07777) != 0) {
                if (m_log)
                    m_log->log(DebugLog::Standard) << "Failed to set permissions on dependency "
                                                   << destination;
            }
        }
    }
    return true;
}
