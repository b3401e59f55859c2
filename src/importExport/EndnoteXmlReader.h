#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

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

    // The documents in the order their records ended. A record with a name
    // past the XML reader's limit ends its reading: in a file that can be
    // read again, reading goes on from the next record. Any other error
    // stops the reading; hasError() and fileLineNumber() then tell where.
    QList<Document::Pointer> read(QIODevice *device, ImportJob::Pointer job);
    // The line of the file being read, whichever part of it.
    qint64 fileLineNumber() const { return m_lineOffset + lineNumber(); }
    // Each record read past, with its number, line and the reader's error.
    struct DamagedRecord
    {
        int number;
        qint64 line;
        QString error;
    };
    QList<DamagedRecord> damagedRecords() const { return m_damaged; }
    // The records begun, the damaged ones included.
    int recordCount() const { return m_recordsBefore + m_recordsBegun; }
    // One element outside records.
    void readRecords(QList<Document::Pointer> *documents);

    // Each starts on the element it handles and leaves the reader on its end.
    void readRecord(const Document::Pointer &document);
    void readContributors(const Document::Pointer &document);
    void readAuthor(const Document::Pointer &document);
    void readEditor(const Document::Pointer &document);
    void readTranslator(const Document::Pointer &document);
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
    void readPart(QList<Document::Pointer> *documents);
    // After a name past the limit: reads on from the record after the one
    // begun last, inside the elements that held it; false for any other
    // error, when there is no such record or the source cannot be read
    // again.
    bool readOnAfterDamage();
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
    QIODevice *m_source = nullptr;
    // The part of the source read after a damaged record, behind the start
    // tags of the elements that held it.
    std::unique_ptr<QIODevice> m_part;
    QStringList m_containers;
    QStringList m_recordContainers;
    // Where the part being read starts in the source, in bytes and lines.
    qint64 m_partStart = 0;
    qint64 m_partBreaks = 0;
    qint64 m_lineOffset = 0;
    int m_recordsBefore = 0;
    int m_recordsBegun = 0;
    QList<DamagedRecord> m_damaged;
};
