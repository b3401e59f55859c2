/*
 * Stores message pictures as PNG bytes and turns them back into pixmaps on reading. Both reads
 * step their query through readResource, which returns a resource with an empty id once no row is
 * left. The statements come from cachedQuery and are shared between calls, so each method resets
 * its query when done with it.
 */
#include "data/ResourceMapper.h"

#include <QBuffer>
#include <QImage>

#include "data/StoredEnumText.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/utils/EnumUtils.h"

ResourceMapper::ResourceMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler)
    : MapperBase(database, errorHandler)
{ }

void ResourceMapper::save(const Resource &resource)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A null pixmap writes no bytes here, and the row is then bound with empty data; reading it
    // back gives a null icon again.
    resource.m_icon.toImage().save(&buffer, "PNG");

    SqlQuery *query = cachedQuery(QStringLiteral(
            "INSERT OR REPLACE INTO Resources (id,type,iconData) VALUES (:id,:type,:iconData)"));
    query->bindValue(":id", resource.m_id);
    query->bindValue(":type", StoredEnumText::key(resource.m_type));
    query->bindValue(":iconData", png);
    query->exec();
    query->reset();
}

void ResourceMapper::saveAll(const QHash<QString, Resource> &resources)
{
    for (const Resource &resource : resources)
        save(resource);
}

Resource ResourceMapper::fetch(const QString &id)
{
    SqlQuery *query
            = cachedQuery(QStringLiteral("SELECT id,type,iconData FROM Resources WHERE id = :id"));
    query->bindValue(":id", id);
    Resource resource;
    if (query->exec())
        resource = readResource(query);
    query->reset();
    return resource;
}

QHash<QString, Resource> ResourceMapper::fetchAll()
{
    SqlQuery *query = cachedQuery(QStringLiteral("SELECT id,type,iconData FROM Resources"));
    QHash<QString, Resource> resources;
    if (query->exec()) {
        // An empty id ends the loop, so rows must be stored with a non-empty one.
        for (Resource resource = readResource(query); !resource.m_id.isEmpty();
             resource = readResource(query))
            resources.insert(resource.m_id, resource);
    }
    query->reset();
    return resources;
}

// Advances the query by one row. Columns are read by position, so a SELECT passed in must list id,
// type and iconData in that order.
Resource ResourceMapper::readResource(SqlQuery *query)
{
    Resource resource;
    if (!query->next())
        return resource;
    resource.m_id = query->value(0).toString();
    // Only this mapper writes the table; a type it does not know is kept as
    // unknown rather than taken for a picture.
    resource.m_type = EnumUtils::enumValue<RemoteEnums, RemoteEnums::RemoteResourceType, QString>(
                              "RemoteResourceType", query->value(1).toString(),
                              Option<RemoteEnums::RemoteResourceType>(RemoteEnums::UnknownType),
                              Qt::CaseInsensitive)
                              .value();
    QImage image;
    // Data that is not a PNG leaves the icon null, while the id and type are kept.
    if (image.loadFromData(query->value(2).toByteArray(), "PNG"))
        resource.m_icon = QPixmap::fromImage(image);
    return resource;
}
