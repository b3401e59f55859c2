#pragma once

#include <QDir>
#include <QString>

// Sets database files of one folder aside under backup names, and resets
// the local data, folder monitoring or the continuous Zotero import.
class DataRescue
{
public:
    explicit DataRescue(const QString &directory);

    // Renames (or copies) every file matching the wildcard filter to the
    // first free of "<name>.backup", "<name>.2.backup", "<name>.3.backup", ...
    // Each outcome is logged; a failure does not stop the others.
    void backup(bool rename, const QString &nameFilter);

    // Sets every database file of the folder aside and clears all settings.
    static void reset(const QString &directory);
    void resetFolderMonitoring(bool removeDatabase);
    void resetZoteroImport();

    // The first free backup path of a file in the same folder.
    static QString backupPath(const QString &filePath);

private:
    QDir m_directory;
};
