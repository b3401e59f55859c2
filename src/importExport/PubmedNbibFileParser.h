#pragma once

#include <QMap>

#include "importExport/RisFileParser.h"

// The tagged-line reader for PubMed citation files: any tag of two to four
// characters ("TI", "FAU", "PMID"), records split by blank lines.
class PubmedNbibFileParser : public RisFileParser
{
public:
    explicit PubmedNbibFileParser(ImportJob::Pointer job);

    Entry parseEntry(RisTextStream *stream) const override;
    bool isValidTagName(const QString &tag) const override;

    // The tags no field of the import reads, but PubMed's record keeping,
    // each with the number of records that held it; counted as the fields
    // are read.
    const QMap<QString, int> &tagsLeftOut() const { return m_tagsLeftOut; }

private:
    mutable QMap<QString, int> m_tagsLeftOut;
};
