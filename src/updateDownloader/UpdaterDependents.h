#pragma once

#include <QString>
#include <QStringList>

class DebugLog;
class UpdateScript;

// Copies the files the external updater needs into a private folder when
// the update replaces some of them, so the updater never runs on the files
// it is about to overwrite.
class UpdaterDependents
{
public:
    UpdaterDependents(const QString &applicationDirectory, const QString &downloadDirectory,
                      UpdateScript *script, DebugLog *log);

    bool cloneDependents(const QString &targetDirectory);
    // The folders of the copies, for the updater's library search path.
    QStringList libraryDirectories() const { return m_libraryDirectories; }

private:
    QString m_applicationDirectory;
    QString m_downloadDirectory;
    UpdateScript *m_script = nullptr;
    DebugLog *m_log = nullptr;
    QStringList m_libraryDirectories;
};
