#pragma once

#include <QList>
#include <QString>

#include "importExport/ImportJob.h"

class EventLog;

// Counts imported documents per format and starting point in the usage log.
class ImportExportEventUtils
{
public:
    static void recordImport(EventLog *log, const QString &importer, int documentsCount,
                             const QString &referrer);
    // One event per (format, referrer) of the jobs that were not canceled.
    static void recordImport(EventLog *log, const QList<ImportJob::Pointer> &jobs);
};
