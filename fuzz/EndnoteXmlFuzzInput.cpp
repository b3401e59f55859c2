/*
 * Reads the input into documents, exports them to memory and reads that export again, comparing
 * the number of documents but not their contents.
 */
#include "EndnoteXmlFuzzInput.h"

#include <QBuffer>

#include "importExport/EndnoteXmlExportPlugin.h"
#include "importExport/EndnoteXmlReader.h"

// Takes the bytes by value because QBuffer needs an array it may modify.
static QList<Document::Pointer> endnoteFuzzRead(QByteArray bytes, bool *error)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    EndnoteXmlReader reader;
    const QList<Document::Pointer> documents = reader.read(&buffer, {});
    *error = reader.hasError();
    return documents;
}

QString checkEndnoteXmlFuzzInput(const QByteArray &data)
{
    bool error = false;
    // An error in this first read is no failure, as malformed input is expected. Whatever
    // documents it returned still go through the export, and the second read overwrites the flag.
    const QList<Document::Pointer> documents = endnoteFuzzRead(data, &error);
    for (const Document::Pointer &document : documents) {
        if (!document)
            return QStringLiteral("a null document");
    }

    // Without a destination the exporter copies no attachment.
    QByteArray written;
    {
        QBuffer buffer(&written);
        buffer.open(QIODevice::WriteOnly);
        EndnoteXmlExportPlugin exporter;
        exporter.exportDocuments({}, &buffer, documents, {});
    }
    const QList<Document::Pointer> again = endnoteFuzzRead(written, &error);
    if (error)
        return QStringLiteral("the exported file does not read back: ")
                + QString::fromUtf8(written);
    if (again.size() != documents.size())
        return QStringLiteral("%1 documents read, %2 read back from the export")
                .arg(documents.size())
                .arg(again.size());
    return QString();
}
