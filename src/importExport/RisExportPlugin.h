#pragma once

#include "importExport/ExportPlugin.h"

// Writes documents as RIS records. The writer of the records comes with the
// format's own module; until then an export writes nothing.
class RisExportPlugin : public ExportPlugin
{
public:
    RisExportPlugin();
    ~RisExportPlugin() override;

    void exportDocuments(WorkerJob::Pointer job, QIODevice *device,
                         const QList<Document::Pointer> &documents,
                         const QHash<QString, QString> &options) override;
};
