#pragma once

#include <QVariant>

// Equal values of the same types, texts alike in being null, lists and maps
// compared entry by entry: QVariant's own comparison converts between types
// and takes a null text for an empty one.
bool sameVariant(const QVariant &a, const QVariant &b);
