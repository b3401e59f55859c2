/*
 * Builds user paths: id "42" and resource "items" give "/users/42/items".
 */
#include "remote/ZoteroApiUserRequest.h"

QString ZoteroApiUserRequest::createQueryPath(const QString &resource)
{
    return QStringLiteral("/users/") + m_userId + QLatin1Char('/') + resource;
}

#include "moc_ZoteroApiUserRequest.cpp"
