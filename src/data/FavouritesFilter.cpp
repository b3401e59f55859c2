/*
 * Sets up a field value filter on FavouriteField with its own name, translated label and star
 * icon.
 */
#include "data/FavouritesFilter.h"

FavouritesFilter::FavouritesFilter(QObject *parent)
    : FieldValueFilter(DocumentEnums::FavouriteField, true, false,
                       QStringLiteral("FavouritesFilter"), parent)
{
    setLabel(tr("Favorites"));
    setIcon(QIcon(QStringLiteral(":/icons/16x16/actions/star.png")));
}

#include "moc_FavouritesFilter.cpp"
