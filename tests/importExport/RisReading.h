#pragma once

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
    parser.reportEncoding(stream);
    QList<RisFileParser::Entry> entries;
    while (!stream.atEnd()) {
        const RisFileParser::Entry entry = parser.parseEntry(&stream);
        if (!entry.isEmpty())
            entries.append(entry);
    }
    return entries;
}
