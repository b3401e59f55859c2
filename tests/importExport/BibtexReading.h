#pragma once

#include "importExport/BibtexParser.h"

#include <QBuffer>
#include <QByteArray>
#include <QList>

// Every entry a BibtexParser hands out for the given bytes, read the way
// the import does: next() for as long as hasNext() is true.
inline QList<BibtexParser::Entry> readBibtexEntries(const QByteArray &bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    BibtexParser parser(&buffer);
    QList<BibtexParser::Entry> entries;
    while (parser.hasNext())
        entries.append(parser.next());
    return entries;
}
