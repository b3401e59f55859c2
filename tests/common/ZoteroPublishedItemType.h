#pragma once

#include "common/ZoteroPublishedSchema.h"
#include "services/farewell/ZoteroItemType.h"

#include <QVariantMap>

// The export's view of one item type of the published schema, as the
// sanity check builds it from the service's answers; found is false for a
// type the schema lacks. Header-only: the test library does not link the
// core.
inline ZoteroItemType zoteroPublishedItemType(const QString &typeName, bool *found)
{
    ZoteroItemType itemType(typeName);
    *found = false;
    for (const ZoteroPublishedItemType &published : zoteroPublishedSchema()) {
        if (published.itemType != typeName)
            continue;
        *found = true;
        for (const QString &field : published.fields)
            itemType.addField(field);
        QVariantList roles;
        for (const QString &role : published.creatorTypes)
            roles.append(QVariantMap {{"creatorType", role}});
        itemType.setCreatorTypes(roles);
    }
    return itemType;
}
