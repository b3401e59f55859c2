#include "importExport/PubmedNbibFileParser.h"

#include <QCoreApplication>

#include "importExport/RisTextStream.h"

PubmedNbibFileParser::PubmedNbibFileParser(ImportJob::Pointer job)
    : RisFileParser(job)
{ }

bool PubmedNbibFileParser::isValidTagName(const QString &tag) const
{
    return tag.size() >= 2 && tag.size() <= 4;
}

bool PubmedNbibFileParser::isReadTag(const QString &tag) const
{
    // The tags the import reads, and PubMed's record keeping (status, dates
    // of indexing, the citation it puts together from the other tags, LID
    // beside AID), which holds nothing of the work.
    static const std::vector<quint32> keys
            = tagKeys({"TI",   "AB",   "PT",   "DP",   "DEP",  "PL",  "JT",   "VI",   "IP", "PG",
                       "AID",  "IS",   "ISBN", "PMID", "FAU",  "AU",  "CN",   "FED",  "ED", "MH",
                       "LA",   "OWN",  "OT",   "AD",   "AUID", "PMC", "STAT", "DCOM", "LR", "CRDT",
                       "EDAT", "MHDA", "PHST", "PST",  "JID",  "SB",  "SO",   "LID"});
    return tagKeysContain(keys, tag);
}

RisFileParser::Entry PubmedNbibFileParser::parseEntry(RisTextStream *stream) const
{
    stream->skipWhiteSpace();
    Entry entry;
    QStringList leftOut;
    while (!stream->atEnd()) {
        // Each record begins with its PMID: a second one begins the next
        // record, which the blank line before it would have ended.
        if (!entry.firstValue(QStringLiteral("PMID")).isNull()) {
            const int start = stream->pos();
            const int line = stream->lineNumber();
            const bool nextRecord = parseTag(stream->readLine()) == QLatin1String("PMID");
            stream->seek(start);
            if (nextRecord) {
                addWarning(QCoreApplication::translate("PubmedNbibFileParser",
                                                       "The PubMed record before line %1 has no "
                                                       "blank line after it; it ends there.")
                                   .arg(line));
                break;
            }
        }
        const QPair<QString, QString> field = parseField(stream, StopAtEmptyLine);
        if (field.first.isEmpty())
            break;
        noteTag(field.first, &leftOut);
        entry.insert(field.first, field.second);
    }
    countTagsLeftOut(leftOut);
    return entry;
}
