#pragma once

#include <QString>

// An element of a hand-tagged training text ("<title>…</title>") as a
// half-open range of token indexes after the tag tokens were removed.
struct TaggedTokenRange
{
    int first = 0;
    int end = -1; // -1 while the element is open
    QString tag;
};
