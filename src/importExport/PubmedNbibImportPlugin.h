#pragma once

#include "importExport/ImportPlugin.h"

// Reads PubMed citation files. Chosen by the "*.nbib" name or by a "PMID-"
// tag near the start.
// The reader of the records themselves comes with the format's own module;
// until then an import yields no documents.
class PubmedNbibImportPlugin : public ImportPlugin
{
public:
    PubmedNbibImportPlugin();
    ~PubmedNbibImportPlugin() override;

    int steps() const override;
    QList<Document::Pointer> importDocuments(ImportJob::Pointer job, QIODevice *device) override;
    bool canImportFrom(QIODevice *device) const override;
};
