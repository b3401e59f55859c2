#pragma once

#include "old-metadata-extraction/Word.h"

#include <QVector>

namespace OldClient {

// One text line of a page's layout: its words in reading order.
struct Line
{
    QVector<Word> words;
};

} // namespace OldClient
