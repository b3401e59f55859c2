#include "importExport/PubmedNbibFileParser.h"

#include <algorithm>
#include <vector>

#include "importExport/RisTextStream.h"

namespace PubmedNbibTags {

// A tag of up to four Latin letters as one number; zero for any other.
quint32 tagKey(const QString &tag)
{
    if (tag.size() > 4)
        return 0;
    quint32 key = 0;
    for (const QChar c : tag) {
        if (c.unicode() > 0x7F)
            return 0;
        key = (key << 8) | c.unicode();
    }
    return key;
}

// The tags the import reads, and PubMed's record keeping (status, dates of
// indexing, the citation it puts together from the other tags, LID beside
// AID), which holds nothing of the work.
bool isRead(const QString &tag)
{
    static const std::vector<quint32> keys = [] {
        std::vector<quint32> read;
        for (const char *name :
             {"TI",   "AB",   "PT",   "DP",   "DEP",  "PL",  "JT",   "VI",   "IP", "PG",
              "AID",  "IS",   "ISBN", "PMID", "FAU",  "AU",  "CN",   "FED",  "ED", "MH",
              "LA",   "OWN",  "OT",   "AD",   "AUID", "PMC", "STAT", "DCOM", "LR", "CRDT",
              "EDAT", "MHDA", "PHST", "PST",  "JID",  "SB",  "SO",   "LID"})
            read.push_back(tagKey(QLatin1String(name)));
        std::sort(read.begin(), read.end());
        return read;
    }();
    return std::binary_search(keys.cbegin(), keys.cend(), tagKey(tag));
}

} // namespace PubmedNbibTags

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
    // Few records hold a tag left out: no set is made for them.
    QStringList leftOut;
    while (!stream->atEnd()) {
        const QPair<QString, QString> field = parseField(stream, StopAtEmptyLine);
        if (field.first.isEmpty())
            break;
        if (!PubmedNbibTags::isRead(field.first) && !leftOut.contains(field.first))
            leftOut.append(field.first);
        entry.insert(field.first, field.second);
    }
    for (const QString &tag : qAsConst(leftOut))
        ++m_tagsLeftOut[tag];
    return entry;
}
