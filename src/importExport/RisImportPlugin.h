#pragma once

#include "importExport/ImportPlugin.h"

// Reads RIS records. Chosen by the "*.ris" name or by a "TY  - " tag near the start.
// The reader of the records themselves comes with the format's own module;
// until then an import yields no documents.
class RisImportPlugin : public ImportPlugin
{
public:
    RisImportPlugin();
    ~RisImportPlugin() override;

    int steps() const override;
    QList<Document::Pointer> importDocuments(ImportJob::Pointer job, QIODevice *device) override;
    bool canImportFrom(QIODevice *device) const override;
};
