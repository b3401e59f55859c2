#pragma once

#include <QHash>
#include <QVariantMap>
#include <QVector>

#include "data/Document.h"
#include "importExport/ImportPlugin.h"
#include "importExport/RisFileParser.h"

// Reads RIS records into new documents, one per record, resolving file links
// against the folder of the imported file. Chosen by the "*.ris" name or by
// a "TY  - " tag near the start. Also owns the tables between RIS reference
// types and document types, which the RIS export shares.
class RisImportPlugin : public ImportPlugin
{
public:
    static const char *const RIS_REFERENCE_TYPES[];

    RisImportPlugin();
    ~RisImportPlugin() override;

    int steps() const override;
    QList<Document::Pointer> importDocuments(ImportJob::Pointer job, QIODevice *device) override;
    bool canImportFrom(QIODevice *device) const override;

    // Never null.
    Document::Pointer convertEntryToDocument(const RisFileParser::Entry &entry);

    static bool isValidEntryType(const QString &code);
    // Generic for a code without a type of its own; case-sensitive.
    static DocumentEnums::Type risToDocumentType(const QString &code);
    // "GEN" for a type without a code of its own.
    static QString documentToRisType(DocumentEnums::Type type);
    static bool isBookOrUnpublished(const RisFileParser::Entry &entry);
    // Each "Family, Given" name as name parts, each person of a line that
    // joins several with commas; shared by the PubMed and Ovid readers.
    static QList<QStringList> parsePeople(const QStringList &names);
    // The same, and spelled gets the parts of each person a line gave
    // apart ("Doe, John, Esq."), else an empty map.
    static QList<QStringList> parsePeopleWithParts(const QStringList &names,
                                                   QVector<QVariantMap> *spelled);

    // The tags the library has no field for, kept as labelled lines of the
    // note ("Custom 1: ...") that the export writes back under their tags.
    struct NoteTag
    {
        const char *tag;
        const char *label;
    };
    static const NoteTag NOTE_TAGS[];
    // The tag a note line of NOTE_TAGS' form stands for, with its value;
    // a null string for any other line.
    static QString noteLineTag(const QString &line, QString *value);
    // The row of NOTE_TAGS that holds the tag, or -1.
    static int noteTagRow(const QString &tag);

    void convertTitleFields(const RisFileParser::Entry &entry, Document::Pointer document);
    static void convertAuthorFields(const RisFileParser::Entry &entry, Document::Pointer document);
    static void convertYearNotesAbstractFields(const RisFileParser::Entry &entry,
                                               Document::Pointer document);
    static void convertKeywordsReprintFields(const RisFileParser::Entry &entry,
                                             Document::Pointer document);
    static void convertPeriodicalFields(const RisFileParser::Entry &entry,
                                        Document::Pointer document);
    static void convertPeriodicalPublisherFields(const RisFileParser::Entry &entry,
                                                 Document::Pointer document);
    static void convertMiscFields(const RisFileParser::Entry &entry, Document::Pointer document);
    static void convertNonStandardFields(const RisFileParser::Entry &entry,
                                         Document::Pointer document);
    static void convertDoiField(const RisFileParser::Entry &entry, Document::Pointer document);
    static void convertAbstractField(const RisFileParser::Entry &entry, Document::Pointer document);

private:
    ImportJob::Pointer m_job;
};

// Whether the text equals one of the strings of a null-terminated table.
bool stringListContains(const char *const *table, const QString &text);
