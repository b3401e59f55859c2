/*
 * Builds an in-memory cookie jar whose whole list can be read and replaced.
 */
#include "network/MemoryCookieJar.h"

MemoryCookieJar::MemoryCookieJar(QObject *parent)
    : QNetworkCookieJar(parent)
{ }

#include "moc_MemoryCookieJar.cpp"
