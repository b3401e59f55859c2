#pragma once

#include "data/Document.h"
#include "importExport/ImportJob.h"
#include "importExport/RisFileParser.h"
#include "importExport/RisTextStream.h"

#include <QBuffer>
#include <QList>

// Reads every non-empty record of the bytes with the given parser type, as
// the import plug-ins do; the job (when given) receives the warnings.
template<typename Parser = RisFileParser>
QList<RisFileParser::Entry> readRisEntries(const QByteArray &bytes,
                                           const ImportJob::Pointer &job = ImportJob::Pointer())
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    RisTextStream stream(&buffer);
    Parser parser(job);
    QList<RisFileParser::Entry> entries;
    while (!stream.atEnd()) {
        const RisFileParser::Entry entry = parser.parseEntry(&stream);
        if (!entry.isEmpty())
            entries.append(entry);
    }
    parser.reportEncoding(stream);
    parser.reportTagsLeftOut();
    return entries;
}

// The documents the plug-in makes of the bytes, read from a buffer with a
// real job; the job's warnings when asked.
template<typename Plugin>
QList<Document::Pointer> importBytesWith(const QByteArray &bytes, QStringList *warnings = nullptr)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    ImportJob::Pointer job(new ImportJob);
    Plugin plugin;
    const QList<Document::Pointer> documents = plugin.importDocuments(job, &buffer);
    if (warnings)
        *warnings = job->warnings();
    return documents;
}

// Whether the plug-in claims the bytes by their content.
template<typename Plugin>
bool pluginClaims(const QByteArray &bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return Plugin().canImportFrom(&buffer);
}
