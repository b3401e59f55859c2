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

// Whether two readings gave the same entries: types, keys and fields.
inline bool sameBibtexEntries(const QList<BibtexParser::Entry> &a,
                              const QList<BibtexParser::Entry> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).type != b.at(i).type || a.at(i).key != b.at(i).key
            || a.at(i).fields != b.at(i).fields)
            return false;
    }
    return true;
}
