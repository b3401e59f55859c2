#pragma once

#include "old-metadata-extraction/Word.h"

#include <QStringList>
#include <QVector>

namespace OldClient {

// One text line of a page's layout: its words in reading order.
struct Line
{
    QVector<Word> words;

    // The word texts joined by single spaces, trimmed, white space collapsed.
    QString GetText() const
    {
        QStringList texts;
        texts.reserve(words.size());
        for (const Word &word : words)
            texts.append(word.text);
        return texts.join(QLatin1Char(' ')).simplified();
    }
};

} // namespace OldClient
