#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <QStringList>

#include "data/Document.h"
#include "importExport/BibtexParser.h"
#include "importExport/ImportPlugin.h"

class QIODevice;

// Reads a BibTeX file into new documents, one per record entry, with their
// people, identifiers, keywords, tags and attached files; also owns the
// tables between BibTeX entry types and document types.
class BibtexImportPlugin : public ImportPlugin
{
public:
    BibtexImportPlugin();
    ~BibtexImportPlugin() override;

    int steps() const override;
    // Progress runs 0 to 50 while reading and 50 to 100 while making the
    // documents. Bad input never stops the import.
    QList<Document::Pointer> importDocuments(ImportJob::Pointer job, QIODevice *device) override;
    // Whether an entry head such as "@article{" lies in the first 100
    // characters; the device's position is kept.
    bool canImportFrom(QIODevice *device) const override;

    // Generic for an entry type it does not know; the type is lower case.
    static DocumentEnums::Type bibtexToDocumentType(const QString &type);
    // "misc" for a document type without an entry type of its own; every
    // other type written reads back as the document type it came from.
    static QString documentToBibtexType(DocumentEnums::Type type);
    // The entry type an entry read as `type` is written as: a BibTeX type
    // for one of biblatex's own where one reads back the same ("mvbook" as
    // "book"; a thesis whose type names a master's as "mastersthesis"); any
    // other type, "online" and "patent" among them, as it is.
    static QString bibtexEntryType(const QString &type, const QString &thesisType);
    // A subtitle after its title as BibTeX's tools join them: "Title:
    // Subtitle", without the colon after a title's own punctuation.
    static QString joinedTitle(const QString &title, const QString &subtitle);
    // A keyed name ("given=..., patronymic=..., family=...") with parts of
    // a data model the library has no place for: the name as written and
    // the keys of those parts.
    struct NamePartsNotHeld
    {
        QString written;
        QStringList keys;
    };
    // Each BibTeX name as name parts, given names first.
    // spelled, where given, gets the parts each person was written with
    // where its plain text reads otherwise (NameSpellings), else an empty map.
    // notHeld, where given, gets each keyed name whose parts were not all read.
    static QList<QStringList> toPersonList(const QList<QString> &names,
                                           QVector<QVariantMap> *spelled = nullptr,
                                           QList<NamePartsNotHeld> *notHeld = nullptr);
    // Copies the fields an entry lacks from the entry its "crossref" names
    // and from the entries its "xdata" lists; one pass, so a forward
    // reference brings the unresolved fields.
    static void resolveCrossReferences(QList<BibtexParser::Entry> &entries);

    void readLocalFileFields(Document::Pointer document, const BibtexParser::Entry &entry,
                             const QString &bibtexFilePath);
    // The paths of a JabRef "file" field: description:path:type, separated
    // by ";", with backslash escapes.
    QStringList filePathsFromJabRefFieldText(const QString &bibtexFilePath,
                                             const QString &text) const;
    QString filePathFromJabRefFileParts(const QString &bibtexFilePath,
                                        const QStringList &parts) const;
    // Appends a file record for each readable file; relative paths are
    // taken from the bibliography file's folder.
    void setDocumentFilesProperty(Document::Pointer document, const QStringList &paths,
                                  const QString &bibtexFilePath) const;

private:
    // namePartsInNote gets the keys of the name parts kept only in the note.
    void fillDocument(const Document::Pointer &document, const BibtexParser::Entry &entry,
                      const QString &bibtexFilePath, QSet<QString> *namePartsInNote);
};
