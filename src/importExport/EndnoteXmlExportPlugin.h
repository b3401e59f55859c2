#pragma once

#include "importExport/ExportPlugin.h"

// Writes documents as an EndNote XML file. The writer of the records comes with the
// format's own module; until then an export writes nothing.
class EndnoteXmlExportPlugin : public ExportPlugin
{
public:
    EndnoteXmlExportPlugin();
    ~EndnoteXmlExportPlugin() override;

    void exportDocuments(WorkerJob::Pointer job, QIODevice *device,
                         const QList<Document::Pointer> &documents,
                         const QHash<QString, QString> &options) override;
};
