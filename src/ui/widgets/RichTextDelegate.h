#pragma once

#include <QFlags>

// The item data roles and display hints through which models tell the rich
// text delegate how to lay out a cell.
class RichTextDelegate
{
public:
    enum Roles {
        // DisplayHints flags.
        DisplayHintsRole = 721864852,
        // Rows with the same non-zero key share one cached height; models
        // give the number of text lines of the item.
        HeightCacheKeyRole = 721864853
    };

    enum DisplayHint { SingleLineHint = 1, NoWrapHint = 2 };
    Q_DECLARE_FLAGS(DisplayHints, DisplayHint)
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RichTextDelegate::DisplayHints)
