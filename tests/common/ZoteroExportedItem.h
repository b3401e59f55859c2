#pragma once

#include "common/ZoteroPublishedItemType.h"
#include "data/Document.h"
#include "services/farewell/FarewellQrvToZoteroMappingsUtil.h"

#include <QVariantMap>

// A document's item as the export sends it to a service that gives the
// published schema: the mapped properties kept to what the item type has.
// found is false for a type the schema lacks; the properties then go as
// mapped. For the test executables, which link the core.
inline QVariantMap zoteroExportedItem(const Document::Pointer &document, bool *found)
{
    QVariantMap properties
            = FarewellQrvToZoteroMappingsUtil::buildDocumentPropertyMap(document).second;
    const ZoteroItemType itemType
            = zoteroPublishedItemType(properties.value(QStringLiteral("itemType")).toString(), found);
    if (*found)
        FarewellQrvToZoteroMappingsUtil::restrictToItemType(properties, itemType,
                                                            QStringLiteral("\"T\""));
    return properties;
}
