#pragma once

#include "old-metadata-extraction/Style.h"

#include <QString>

namespace OldClient {

// One word of a page line with its typography.
struct Word
{
    QString text;
    Style style;
    // False when the next word follows without a gap, as a subscript, a
    // superscript or a change of font within a word does.
    bool spaceAfter = true;
};

} // namespace OldClient
