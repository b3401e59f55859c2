#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "data/Document.h"
#include "importExport/ExportPlugin.h"
#include "shared/jobs/WorkerJob.h"

class QIODevice;

// Writes library documents as BibTeX entries and gives documents without a
// citation key one of their own. So far it writes the entry type, the key
// and the core bibliographic fields, with no LaTeX escaping.
class BibtexExportPlugin : public ExportPlugin
{
public:
    BibtexExportPlugin();
    ~BibtexExportPlugin() override;

    // One entry per document, UTF-8; the map gives the journal or book title
    // to write for a publication when abbreviations are on. The job may be
    // null.
    void exportDocuments(WorkerJob::Pointer job, QIODevice *device,
                         const QList<Document::Pointer> &documents,
                         const QHash<QString, QString> &abbreviations) override;
    bool requiresCitationKeys() const override { return true; }
    // Stores a new key, unique within keys (which it extends), in each
    // document that has none.
    void generateCitationKeys(QSet<QString> *keys,
                              const QList<Document::Pointer> &documents) const override;

    void setHeader(const QString &header) { m_header = header; }
    QString header() const { return m_header; }

private:
    QString m_header;
};
