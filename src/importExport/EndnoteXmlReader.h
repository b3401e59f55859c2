#pragma once

#include <QList>
#include <QString>

#include "data/Document.h"
#include "importExport/ImportJob.h"
#include "shared/xml/XmlStreamReader.h"

class QIODevice;

// Pulls EndNote XML records into new documents, one per "record" element,
// attaching the files their PDF links name; notes the names of the elements
// it skipped. One reader serves one import.
class EndnoteXmlReader : public XmlStreamReader
{
public:
    EndnoteXmlReader();

    // The documents in the order their records ended. Reading stops at the
    // first XML error; hasError() and lineNumber() then tell where.
    QList<Document::Pointer> read(QIODevice *device, ImportJob::Pointer job);
    // One element outside records.
    void readRecords(QList<Document::Pointer> *documents);

    // Each starts on the element it handles and leaves the reader on its end.
    void readRecord(const Document::Pointer &document);
    void readContributors(const Document::Pointer &document);
    void readAuthor(const Document::Pointer &document);
    void readEditor(const Document::Pointer &document);
    void readTitles(const Document::Pointer &document);
    void readPeriodical(const Document::Pointer &document);
    void readKeyword(const Document::Pointer &document);
    void readDates(const Document::Pointer &document);
    void readDate(const Document::Pointer &document);
    void readPublicationDate(const Document::Pointer &document);
    void readUrls(const Document::Pointer &document);
    void readUrl(const Document::Pointer &document);
    void readPdfUrls(const Document::Pointer &document);

    // Attaches a readable regular file where it lies; false when it is none.
    static bool addFile(const Document::Pointer &document, const QString &path);

    // The texts of the elements the readers change before storing them.
    static QString abstractOnOneLine(QString text);
    static QStringList splitTags(const QString &text);
    static QString appendedNote(const QString &current, const QString &text);
    // A "Label: text" line after the note, for a value without a field.
    static void appendNoteLine(const Document::Pointer &document, const QString &label,
                               const QString &text);

private:
    QString elementText();
    void readPerson(const Document::Pointer &document, DocumentEnums::Field field);
    void readDatabase();
    void readReferenceType(const Document::Pointer &document);
    void readFlatUrl(const Document::Pointer &document);
    void addPdfLink(const Document::Pointer &document, const QString &link);
    // The file an "internal-pdf://" link names, when it lies inside the
    // database's PDF folder; empty otherwise.
    QString internalPdfSource(const QString &link) const;
    void setPeople(const Document::Pointer &document, DocumentEnums::Field field,
                   const QStringList &person);

    ImportJob::Pointer m_job;
    // The folder "internal-pdf://" links are relative to, from the last
    // "database" element; carried from one record to the next.
    QString m_databasePath;
    // The imported file's folder, against which a relative database path is
    // taken (the exporter writes a bare file name).
    QString m_sourceFolder;
    // The size of a device that is no stream, taken once: asking a file for
    // it after every record costs a system call each time. -1 for a stream,
    // whose size is what it holds so far and is asked anew.
    qint64 m_sourceSize = -1;
};
