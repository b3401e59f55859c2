#pragma once

#include "importExport/ImportPlugin.h"

// The catch-all: any existing file becomes one document with that file
// attached, titled with the source's friendly name. Kept last in the registry.
class DefaultImportPlugin : public ImportPlugin
{
public:
    DefaultImportPlugin();
    ~DefaultImportPlugin() override;

    QString nameFilter() const override;
    Type type() const override;
    QList<Document::Pointer> importDocuments(ImportJob::Pointer job, QIODevice *device) override;
    bool canImportFrom(QIODevice *device) const override;
};
