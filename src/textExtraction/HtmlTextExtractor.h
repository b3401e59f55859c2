#pragma once

#include "textExtraction/TextExtractor.h"

// The text of an HTML file as one page: tags and entities dropped, runs of
// white space reduced to their first character, a closed tag read as a space.
class HtmlTextExtractor : public TextExtractor
{
public:
    int pageCount() const override { return 1; }
    bool extractText(QTextStream *out, int firstPage, int count, ExtractFlags flags,
                     FormatStream *formats) override;
    int extractorVersion() const override { return 1; }
    QString extractorName() const override;
};
