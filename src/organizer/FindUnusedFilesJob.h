#pragma once

#include <QSet>
#include <QString>

#include "importExport/ScanFolderJob.h"

// Finds the files and folders inside the organiser folder that no document
// references, leaving the archive folder out, for the user to tidy away.
class FindUnusedFilesJob : public ScanFolderJob
{
    Q_OBJECT

public:
    FindUnusedFilesJob(const QString &folder, const QString &excludedPath,
                       const QSet<QString> &knownFiles);

public slots:
    void run() override;

protected:
    bool acceptFile(const QFileInfo &entry, QVariant *data) const override;

private:
    QString m_excludedPath;
    QSet<QString> m_knownFiles;
    QString m_canonicalFolder;
};

// The canonical form of every path; paths that do not exist are left out.
QSet<QString> normalizePaths(const QSet<QString> &paths);
