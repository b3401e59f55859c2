#include "importExport/PubmedNbibFileParser.h"

#include "importExport/RisTextStream.h"

PubmedNbibFileParser::PubmedNbibFileParser(ImportJob::Pointer job)
    : RisFileParser(job)
{ }

bool PubmedNbibFileParser::isValidTagName(const QString &tag) const
{
    return tag.size() >= 2 && tag.size() <= 4;
}

RisFileParser::Entry PubmedNbibFileParser::parseEntry(RisTextStream *stream) const
{
    stream->skipWhiteSpace();
    Entry entry;
    while (!stream->atEnd()) {
        const QPair<QString, QString> field = parseField(stream, StopAtEmptyLine);
        if (field.first.isEmpty())
            break;
        entry.insert(field.first, field.second);
    }
    return entry;
}
