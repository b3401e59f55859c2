#pragma once

#include "importExport/ImportPlugin.h"

// Reads EndNote XML exports. Chosen by the "*.xml" name or by "<records>" near the start.
// The reader of the records themselves comes with the format's own module;
// until then an import yields no documents.
class EndnoteXmlImportPlugin : public ImportPlugin
{
public:
    EndnoteXmlImportPlugin();
    ~EndnoteXmlImportPlugin() override;

    int steps() const override;
    QList<Document::Pointer> importDocuments(ImportJob::Pointer job, QIODevice *device) override;
    bool canImportFrom(QIODevice *device) const override;
};
