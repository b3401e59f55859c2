#pragma once

#include <QString>

// Answers whether a BibTeX citation key is already given to a document of the
// library, so that a newly generated key can pass over it.
class CitationKeyIndex
{
public:
    virtual ~CitationKeyIndex() = default;

    virtual bool isCitationKeyInUse(const QString &key) const = 0;
};
