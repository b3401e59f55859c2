#pragma once

#include <QString>
#include <QStringList>

#include "data/Document.h"

// Tells extracted authors and titles that read as words from the noise of
// a badly encoded PDF, by the longest run of consecutive letters.
class MetadataQualityFilter
{
public:
    // The authors, and only when they pass, the title.
    bool accepts(Document::Pointer document) const;
    bool acceptAuthors(Document::Pointer document) const;
    bool acceptTitle(Document::Pointer document) const;
    bool acceptName(const QStringList &nameParts) const;
    int contiguousLetterCount(const QString &text) const;
};
