#pragma once

#include <QList>

#include "data/Document.h"

class Filter;

namespace StandardFilterUtils {

// Takes documents out of the nearest group above filter, for the entries
// where leaving the entry means leaving the group. Without a group nothing
// changes and the fault is logged.
void stopAcceptingInGroup(const Filter *filter, const QList<Document::Pointer> &documents);

} // namespace StandardFilterUtils
