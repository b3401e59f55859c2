#pragma once

#include "importExport/RisFileParser.h"

// The tagged-line reader for Ovid reprints in Medlars format: two-letter
// tags, each record introduced by a number line such as "<1>".
class OvidMedlarsFileParser : public RisFileParser
{
public:
    explicit OvidMedlarsFileParser(ImportJob::Pointer job);

    Entry parseEntry(RisTextStream *stream) const override;
    bool isValidTagName(const QString &tag) const override;

protected:
    bool startsRecord(const QString &line) const override;
};
