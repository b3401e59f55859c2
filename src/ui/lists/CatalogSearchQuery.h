#pragma once

#include <QString>

#include "shared/utils/Option.h"

// A catalog search text split into what the service takes as separate
// parameters: a "year:" term (used as both minimum and maximum year), an
// "open_access:" term, and the remaining text, sent as typed. A term counts
// only when a space follows it, so a year still being typed is not cut out.
class CatalogSearchQuery
{
public:
    static CatalogSearchQuery parse(const QString &query);

    QString text;
    Option<qint32> year;
    Option<bool> openAccess;
};
