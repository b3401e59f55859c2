#pragma once

#include "data/Document.h"
#include "importExport/ImportPlugin.h"
#include "importExport/RisFileParser.h"

// Reads Ovid reprints in Medlars format into new documents with their
// identifiers, dates and links. It has no file-name pattern: only a record
// number such as "<1>" at the very start chooses it.
class OvidMedlarsImportPlugin : public ImportPlugin
{
public:
    OvidMedlarsImportPlugin();
    ~OvidMedlarsImportPlugin() override;

    int steps() const override;
    QList<Document::Pointer> importDocuments(ImportJob::Pointer job, QIODevice *device) override;
    bool canImportFrom(QIODevice *device) const override;

    Document::Pointer convertEntryToDocument(const RisFileParser::Entry &entry) const;
    // The names without the affiliation markers and degrees some exports
    // put after them.
    static QStringList namesWithoutMarkers(const QStringList &names);
};
