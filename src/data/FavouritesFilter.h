#pragma once

#include "data/FieldValueFilter.h"

// The documents the user marked as favourites.
class FavouritesFilter : public FieldValueFilter
{
    Q_OBJECT

public:
    explicit FavouritesFilter(QObject *parent);
};
