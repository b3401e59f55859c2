#pragma once

#include <QList>
#include <QUrl>

#include "data/Document.h"
#include "importExport/ImportExportPlugin.h"
#include "importExport/ImportJob.h"

class QIODevice;

// Reads one source (a file or pasted data) into new documents, on the import
// thread.
class ImportPlugin : public ImportExportPlugin
{
public:
    enum Type {
        // Records of a bibliography or library file; their details count as
        // confirmed.
        BibliographyImport = 0,
        // The file itself becomes a document's attachment.
        FileImport = 1
    };

    explicit ImportPlugin(const QString &formatName);

    virtual Type type() const;
    // The device is open for reading; the job gives the source's URL, file
    // path, content hash and name, and takes progress.
    virtual QList<Document::Pointer> importDocuments(ImportJob::Pointer job, QIODevice *device) = 0;
    // Reads from the device's current position.
    virtual bool canImportFrom(QIODevice *device) const;
    // Only lends its name filter to the import dialog; never chosen for a
    // source.
    virtual bool isMetaPlugin() const;
    // What the job tracker says of the job from its start while the
    // plug-in reads a source that gives no progress of its own (a whole
    // library read at once); empty for the tracker's own text.
    virtual QString readingMessage() const;

    // An empty URL adds nothing; the document keeps no duplicates.
    static void addUrlToDocument(Document::Pointer document, const QUrl &url);

protected:
    // Up to that many characters from the device's position, read as text;
    // the content tests look for their format's signature in them.
    static QString leadingText(QIODevice *device, int characters);

    // The most a reader that takes its file in whole may hold: many times
    // the largest library or search export, yet a bound.
    static const qint64 maxWholeFileBytes = 512 * 1024 * 1024;
    // The rest of the device, for readers that hold a whole file. A larger
    // one is not read: the job is refused with the reason, and false
    // returned.
    static bool readWholeFile(QIODevice *device, const ImportJob::Pointer &job, QByteArray *bytes);
};
