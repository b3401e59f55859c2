#pragma once

#include <QString>

#include "data/Document.h"

// Finds an arXiv identifier ("arXiv:1234.56789v2" or
// "arXiv:hep-th/9901001") in a text for a document that has none yet.
class ArxivIdExtractor
{
public:
    virtual ~ArxivIdExtractor() = default;
    virtual void extract(const QString &text, Document::Pointer document);
};
