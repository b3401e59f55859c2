#pragma once

#include "importExport/RisFileParser.h"

// The tagged-line reader for PubMed citation files: any tag of two to four
// characters ("TI", "FAU", "PMID"), records split by blank lines.
class PubmedNbibFileParser : public RisFileParser
{
public:
    explicit PubmedNbibFileParser(ImportJob::Pointer job);

    Entry parseEntry(RisTextStream *stream) const override;
    bool isValidTagName(const QString &tag) const override;
    bool isReadTag(const QString &tag) const override;
};
