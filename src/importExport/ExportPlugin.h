#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include "data/Document.h"
#include "importExport/ImportExportPlugin.h"
#include "shared/jobs/WorkerJob.h"

class QIODevice;

// Writes documents to a device in one format, on the import thread.
class ExportPlugin : public ImportExportPlugin
{
public:
    explicit ExportPlugin(const QString &formatName);

    // The device is open for writing; options map each publication name to
    // its abbreviation.
    virtual void exportDocuments(WorkerJob::Pointer job, QIODevice *device,
                                 const QList<Document::Pointer> &documents,
                                 const QHash<QString, QString> &options)
            = 0;
    virtual bool requiresCitationKeys() const;
    // Gives each document without a key one not yet in keys.
    virtual void generateCitationKeys(QSet<QString> *keys,
                                      const QList<Document::Pointer> &documents) const;

    // The document's links, and a link kept as its medium (a BibTeX
    // "howpublished"), for formats that have a place for links only.
    static QList<QUrl> links(const Document::Pointer &document);

    // The export target, set by the export job just before writing.
    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url) { m_url = url; }

private:
    QUrl m_url;
};
