/*
 * Compares types first, then contents, calling itself for the entries of lists and maps so that
 * the strict rules hold at every depth.
 */
#include "common/SameVariant.h"

#include <algorithm>

bool sameVariant(const QVariant &a, const QVariant &b)
{
    if (a.userType() != b.userType())
        return false;
    switch (a.userType()) {
    case QMetaType::QString:
        return a.toString() == b.toString() && a.toString().isNull() == b.toString().isNull();
    case QMetaType::QVariantList: {
        const QVariantList listA = a.toList();
        const QVariantList listB = b.toList();
        // The sizes come first because std::equal goes by the first list's length alone.
        return listA.size() == listB.size()
                && std::equal(listA.cbegin(), listA.cend(), listB.cbegin(), &sameVariant);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap mapA = a.toMap();
        const QVariantMap mapB = b.toMap();
        // Map iterators yield only values, so the keys are compared separately.
        return mapA.keys() == mapB.keys()
                && std::equal(mapA.cbegin(), mapA.cend(), mapB.cbegin(), &sameVariant);
    }
    default:
        return a == b;
    }
}
