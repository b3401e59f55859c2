#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "data/Document.h"
#include "importExport/BibtexParser.h"
#include "importExport/ExportPlugin.h"
#include "shared/jobs/WorkerJob.h"

class BibtexGenerator;
class QIODevice;

// Writes library documents as BibTeX entries through a BibtexGenerator and
// gives documents without a citation key one of their own.
class BibtexExportPlugin : public ExportPlugin
{
public:
    BibtexExportPlugin();
    ~BibtexExportPlugin() override;

    // The header, then one entry per document, UTF-8; the map gives the
    // abbreviation to write for a publication when abbreviations are on.
    // The job may be null; a cancel stops after the last whole entry.
    void exportDocuments(WorkerJob::Pointer job, QIODevice *device,
                         const QList<Document::Pointer> &documents,
                         const QHash<QString, QString> &abbreviations) override;
    bool requiresCitationKeys() const override { return true; }
    // Stores a new key, unique within keys (which it extends), in each
    // document that has none.
    void generateCitationKeys(QSet<QString> *keys,
                              const QList<Document::Pointer> &documents) const override;

    // A local path as a JabRef "file" field writes it: no leading "/", and
    // ":", ";" and "\" escaped with a backslash.
    QString jabRefStyleFilePath(const QString &path) const;

    void setHeader(const QString &header) { m_header = header; }
    QString header() const { return m_header; }

private:
    BibtexParser::Entry entryFor(const Document::Pointer &document, const QString &key,
                                 const BibtexGenerator &generator,
                                 const QHash<QString, QString> &abbreviations) const;

    QString m_header;
};
