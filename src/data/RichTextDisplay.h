#pragma once

// The item-data roles and display hints by which a model tells the rich-text
// delegate how to lay out and measure a cell's formatted text. Models and
// filters below the user interface speak them without knowing the delegate.
struct RichTextDisplay
{
    enum Roles {
        // DisplayHints flags.
        DisplayHintsRole = 721864852,
        // Rows with the same non-zero key share one cached height; models
        // give the number of text lines of the item.
        HeightCacheKeyRole = 721864853,
        // Width of an unwrapped row's size hint; below 1 the text is measured.
        PreferredWidthRole = 721864854,
        // Added to an unwrapped row's size hint.
        ExtraSizeRole = 721864855
    };

    enum DisplayHint { SingleLineHint = 1, NoWrapHint = 2 };
};
