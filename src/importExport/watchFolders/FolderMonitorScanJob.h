#pragma once

#include "importExport/ScanFolderJob.h"

class FolderManager;

// The walk of a watched folder: every folder entry and the files the
// manager counts; folders the manager leaves out are not entered, but the
// root always is.
class FolderMonitorScanJob : public ScanFolderJob
{
    Q_OBJECT

public:
    FolderMonitorScanJob(const QString &directory, RecursionMode mode, FolderManager *manager);

public slots:
    ScanFolderJob::FileList importableContents(const QString &path, bool recursive) override;

protected:
    bool acceptFile(const QFileInfo &entry, QVariant *data) const override;

private:
    FolderManager *m_manager;
};
