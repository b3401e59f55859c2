#include "RisFuzzInput.h"

#include <QBuffer>

#include "importExport/RisFileParser.h"
#include "importExport/RisImportPlugin.h"
#include "importExport/RisTextStream.h"

// Every field must come back from the merged query, in file order.
static QString risFuzzCheckEntry(const RisFileParser::Entry &entry)
{
    QStringList tags = entry.fields();
    const int count = tags.size();
    tags.removeDuplicates();
    const QStringList values = entry.fieldValues(tags);
    if (values.size() != count)
        return QStringLiteral("%1 fields but %2 values").arg(count).arg(values.size());
    if (count > 0 && entry.firstValue(tags) != values.first())
        return QStringLiteral("the first value is not the first of all values");
    return QString();
}

QString checkRisFuzzInput(const QByteArray &data)
{
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    RisTextStream stream(&buffer);
    RisFileParser parser {ImportJob::Pointer(new ImportJob)};
    RisImportPlugin plugin;
    while (!stream.atEnd()) {
        const int before = stream.pos();
        const RisFileParser::Entry entry = parser.parseEntry(&stream);
        if (stream.pos() <= before)
            return QStringLiteral("the reader did not move at %1").arg(before);
        const QString failure = risFuzzCheckEntry(entry);
        if (!failure.isEmpty())
            return failure;
        if (!entry.isEmpty())
            plugin.convertEntryToDocument(entry);
    }
    return QString();
}
