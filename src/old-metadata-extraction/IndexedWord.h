#pragma once

#include "old-metadata-extraction/Style.h"

#include <QString>

// A word with its place in the text it was taken from; -1 when it was made
// from a line's word.
struct IndexedWord
{
    QString text;
    OldClient::Style style;
    int index = -1;
};
