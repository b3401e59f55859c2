#pragma once

#include "old-metadata-extraction/Style.h"

#include <QString>

namespace OldClient {

// One word of a page line with its typography.
struct Word
{
    QString text;
    Style style;
};

} // namespace OldClient
