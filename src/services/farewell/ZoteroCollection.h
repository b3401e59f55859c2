#pragma once

#include <QString>

#include <memory>
#include <set>

class Folder;

// A collection the export creates in the Zotero web library: the export's
// root or one per library folder. Plain data on the export thread; the
// server's key is filled in once the collection has been created.
class ZoteroCollection : public std::enable_shared_from_this<ZoteroCollection>
{
public:
    // Without parent: the root is made with a null folder.
    explicit ZoteroCollection(Folder *folder);
    ZoteroCollection(Folder *folder, std::weak_ptr<ZoteroCollection> parent);
    ~ZoteroCollection();

    ZoteroCollection(const ZoteroCollection &) = delete;
    ZoteroCollection &operator=(const ZoteroCollection &) = delete;

    QString key() const;
    void setKey(QString key);
    QString name() const;
    void setName(QString name);

    // Empty for the root.
    std::shared_ptr<ZoteroCollection> parent() const;
    const std::set<std::shared_ptr<ZoteroCollection>> &childrenRef() const;
    // A new collection for the folder under this one (which must be owned
    // by a shared pointer), with an empty name and key.
    std::shared_ptr<ZoteroCollection> createChild(Folder *folder);

    // Null for the root and once the bridges are burnt.
    Folder *corvantaFolder() const;
    // Forgets the library folder, so that the plan keeps nothing of the library.
    void burnBridges();

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};
