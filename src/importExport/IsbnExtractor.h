#pragma once

#include <QString>

#include "data/Document.h"

// Finds the first valid ISBN (13 digits tried before 10) in a text for a
// document that has none yet, and stores it without hyphens.
class IsbnExtractor
{
public:
    virtual ~IsbnExtractor() = default;
    virtual void extract(const QString &text, Document::Pointer document);

    // A valid ISBN-10 or ISBN-13, hyphens allowed.
    static bool isValidIsbn(const QString &isbn);
};
