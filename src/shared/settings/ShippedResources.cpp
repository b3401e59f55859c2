#include "ShippedResources.h"

#include "shared/settings/Locations.h"

QString ShippedResources::path(Resource resource)
{
    const Entry &entry = entries[resource];
    const QString name = QLatin1String(entry.name);
    if (entry.folder == NoFolder)
        return name;
    return path(Resource(entry.folder)) + QLatin1Char('/') + name;
}

QString ShippedResources::find(Resource resource)
{
    return kind(resource) == Folder ? Locations::findResourceDir(path(resource))
                                    : Locations::findResource(path(resource));
}
