#include "services/farewell/WorkPlan.h"

void WorkPlan::burnBridges()
{
    for (const auto &collection : allCollections)
        collection->burnBridges();
    for (const auto &item : allItems)
        item->burnBridges();
    for (const auto &item : fileItems)
        item->burnBridges();
    folderCollections.clear();
}

std::shared_ptr<ZoteroItemType> WorkPlan::itemType(const QString &name) const
{
    for (const auto &type : itemTypes) {
        if (type->itemType() == name)
            return type;
    }
    return nullptr;
}
