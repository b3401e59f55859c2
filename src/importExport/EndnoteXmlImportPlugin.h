#pragma once

#include <QPair>
#include <QString>

#include "importExport/ImportPlugin.h"

// Reads EndNote XML exports, with the files their records link. Chosen by the
// "*.xml" name or by "<records>" near the start. Also owns the tables between
// EndNote reference types and document types, which the export shares.
class EndnoteXmlImportPlugin : public ImportPlugin
{
public:
    EndnoteXmlImportPlugin();
    ~EndnoteXmlImportPlugin() override;

    int steps() const override;
    // One warning per skipped element name; a file cut short or not
    // well-formed keeps what was read and warns with the line where reading
    // stopped.
    QList<Document::Pointer> importDocuments(ImportJob::Pointer job, QIODevice *device) override;
    // Whether "<records>" lies in the next 100 characters; the position is
    // not restored.
    bool canImportFrom(QIODevice *device) const override;

    // Generic for a name the table does not hold (names are case-sensitive).
    static DocumentEnums::Type endnoteToDocumentType(const QString &name);
    // The EndNote type number and name; 31 and "Generic" for an unknown type.
    static QPair<int, QString> documentToEndnoteType(DocumentEnums::Type type);
};
