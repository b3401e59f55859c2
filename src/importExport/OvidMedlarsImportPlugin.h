#pragma once

#include "importExport/ImportPlugin.h"

// Reads Ovid reprints in Medlars format. It has no file-name pattern: only a
// record number such as "<1>" at the very start chooses it.
// The reader of the records themselves comes with the format's own module;
// until then an import yields no documents.
class OvidMedlarsImportPlugin : public ImportPlugin
{
public:
    OvidMedlarsImportPlugin();
    ~OvidMedlarsImportPlugin() override;

    int steps() const override;
    QList<Document::Pointer> importDocuments(ImportJob::Pointer job, QIODevice *device) override;
    bool canImportFrom(QIODevice *device) const override;
};
