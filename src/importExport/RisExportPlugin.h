#pragma once

#include <QPair>
#include <QVariantMap>

#include "importExport/ExportPlugin.h"

class QTextStream;

// Writes documents as RIS records, one "TY" to "ER" record per document,
// in a form the RIS import reads back whole.
class RisExportPlugin : public ExportPlugin
{
public:
    RisExportPlugin();
    ~RisExportPlugin() override;

    void exportDocuments(WorkerJob::Pointer job, QIODevice *device,
                         const QList<Document::Pointer> &documents,
                         const QHash<QString, QString> &options) override;

    // "Family, Given Names"; a one-part name that would split ends with a comma.
    static QString formatName(const QStringList &name);
    // The same for a name with parts of its own (NameSpellings): a suffix
    // of its own goes after the given names ("Doe, John, Esq.").
    static QString formatName(const QStringList &name, const QVariantMap &spelled);
    // The first and the last page; the whole text twice without a range.
    static QPair<QString, QString> formatPages(const QString &pages);

private:
    void writeDocument(const Document::Pointer &document);
    // Nothing for an empty value; continuation lines that would read as a
    // tag line are indented so they stay part of the value.
    void writeField(const QString &tag, const QString &value);
    // The note as N1 and the lines a reader labelled under their own tags.
    void writeNote(const Document::Pointer &document);
    // The first of the note's lines that the reader labelled, or -1.
    static int labelledLinesStart(const QStringList &lines);

    // The export's stream, only while it runs.
    QTextStream *m_stream = nullptr;
};
