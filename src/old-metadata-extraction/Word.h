#pragma once

#include "old-metadata-extraction/Style.h"

#include <QRectF>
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
    // Where the word stands on its page, in points from the top left; empty
    // when the reader does not know.
    QRectF box = QRectF();
};

} // namespace OldClient
