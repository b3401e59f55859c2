#pragma once

#include "importExport/ImportPlugin.h"

// Only lends the "Text" entry to the import dialog's name filters; a text
// file is imported by the default plug-in, never by this one.
class TextImportPlugin : public ImportPlugin
{
public:
    TextImportPlugin();
    ~TextImportPlugin() override;

    QList<Document::Pointer> importDocuments(ImportJob::Pointer job, QIODevice *device) override;
    bool isMetaPlugin() const override;
};
