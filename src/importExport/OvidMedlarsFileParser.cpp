#include "importExport/OvidMedlarsFileParser.h"

#include <QRegExp>

#include "importExport/RisTextStream.h"

OvidMedlarsFileParser::OvidMedlarsFileParser(ImportJob::Pointer job)
    : RisFileParser(job)
{ }

bool OvidMedlarsFileParser::isValidTagName(const QString &tag) const
{
    return tag.size() == 2;
}

bool OvidMedlarsFileParser::startsRecord(const QString &line) const
{
    // "<1>" or, as most exports number them, "<1. >".
    static const QRegExp number(QStringLiteral("<[0-9]+(\\. ?)?>"));
    return QRegExp(number).exactMatch(line);
}

RisFileParser::Entry OvidMedlarsFileParser::parseEntry(RisTextStream *stream) const
{
    stream->skipWhiteSpace();
    Entry entry;
    // Whatever comes before the record's number line (a header) is skipped.
    bool numbered = false;
    while (!numbered && !stream->atEnd())
        numbered = startsRecord(stream->readLine());
    stream->clearBuffer();
    if (!numbered)
        return entry;

    while (!stream->atEnd()) {
        // A record whose last field runs straight into the next number line
        // ends there, so the next record stays a document of its own.
        if (!entry.isEmpty() && stream->peekChar() == QLatin1Char('<'))
            break;
        const QPair<QString, QString> field = parseField(stream, StopAtEmptyLine);
        if (field.first.isEmpty())
            break;
        entry.insert(field.first, field.second);
    }
    return entry;
}
