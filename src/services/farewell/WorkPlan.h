#pragma once

#include <QString>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "services/farewell/ZoteroCollection.h"
#include "services/farewell/ZoteroItem.h"
#include "services/farewell/ZoteroItemType.h"

class FarewellCreateCollectionsJob;
class FarewellCreateItemsJob;
class Folder;

// Everything one export to Zotero creates, shared by all jobs of that
// export: the collections and items to create, the jobs that create them
// and the schema the service reported. Used on the export thread only.
struct WorkPlan
{
    std::shared_ptr<ZoteroCollection> rootCollection;
    std::set<std::shared_ptr<ZoteroCollection>> allCollections;
    std::set<std::shared_ptr<ZoteroItem>> allItems;
    // The file items again; each is also in allItems.
    std::set<std::shared_ptr<ZoteroItem>> fileItems;
    std::map<Folder *, std::shared_ptr<ZoteroCollection>> folderCollections;
    std::vector<std::shared_ptr<FarewellCreateCollectionsJob>> collectionJobs;
    std::vector<std::shared_ptr<FarewellCreateItemsJob>> itemJobs;
    std::vector<std::shared_ptr<ZoteroItemType>> itemTypes;

    // Drops every pointer into the library (folders and documents); names,
    // keys, properties, links, jobs and item types stay.
    void burnBridges();
    // The reported item type of that name; null when the service has none.
    std::shared_ptr<ZoteroItemType> itemType(const QString &name) const;
};
