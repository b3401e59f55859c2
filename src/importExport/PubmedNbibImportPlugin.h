#pragma once

#include <QPair>

#include "data/Document.h"
#include "importExport/ImportPlugin.h"
#include "importExport/RisFileParser.h"

// Reads PubMed citation files into new documents with their identifiers,
// dates and MeSH subjects. Chosen by the "*.nbib" name or by a "PMID-" tag
// near the start.
class PubmedNbibImportPlugin : public ImportPlugin
{
public:
    PubmedNbibImportPlugin();
    ~PubmedNbibImportPlugin() override;

    int steps() const override;
    QList<Document::Pointer> importDocuments(ImportJob::Pointer job, QIODevice *device) override;
    bool canImportFrom(QIODevice *device) const override;

    Document::Pointer convertEntryToDocument(const RisFileParser::Entry &entry) const;

    // The document type of a publication type, and whether it has one.
    static QPair<DocumentEnums::Type, bool> mapType(const QString &publicationType);
    static void setField(Document::Pointer document, const RisFileParser::Entry &entry,
                         DocumentEnums::Field field, const QString &tag);
    // Each descriptor and qualifier once, without the major-topic stars.
    static QStringList parseMeshTerms(const QStringList &headings);
};
