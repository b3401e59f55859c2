#pragma once

#include "old-metadata-extraction/IndexedWord.h"

#include <QVector>

// A line of indexed words.
class IndexedLine
{
public:
    // The word texts joined by single spaces, trimmed, white space collapsed.
    QString GetText() const;
    void Clear() { words.clear(); }

    QVector<IndexedWord> words;
};
