#pragma once

#include "importExport/ImportPlugin.h"

// Reads a Zotero library database. Chosen by its file name "zotero.sqlite"
// alone: the database has no text signature to test.
// The reader of the records themselves comes with the format's own module;
// until then an import yields no documents.
class ZoteroImportPlugin : public ImportPlugin
{
public:
    ZoteroImportPlugin();
    ~ZoteroImportPlugin() override;

    int steps() const override;
    QList<Document::Pointer> importDocuments(ImportJob::Pointer job, QIODevice *device) override;
};
