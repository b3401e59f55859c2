#include "services/farewell/ZoteroCollection.h"

#include <utility>

struct ZoteroCollection::Data
{
    Folder *folder = nullptr;
    QString key;
    QString name;
    std::weak_ptr<ZoteroCollection> parent;
    std::set<std::shared_ptr<ZoteroCollection>> children;
};

ZoteroCollection::ZoteroCollection(Folder *folder)
    : ZoteroCollection(folder, std::weak_ptr<ZoteroCollection>())
{ }

ZoteroCollection::ZoteroCollection(Folder *folder, std::weak_ptr<ZoteroCollection> parent)
    : m_data(std::make_unique<Data>())
{
    m_data->folder = folder;
    m_data->parent = std::move(parent);
}

ZoteroCollection::~ZoteroCollection() = default;

QString ZoteroCollection::key() const
{
    return m_data->key;
}

void ZoteroCollection::setKey(QString key)
{
    m_data->key = std::move(key);
}

QString ZoteroCollection::name() const
{
    return m_data->name;
}

void ZoteroCollection::setName(QString name)
{
    m_data->name = std::move(name);
}

std::shared_ptr<ZoteroCollection> ZoteroCollection::parent() const
{
    return m_data->parent.lock();
}

const std::set<std::shared_ptr<ZoteroCollection>> &ZoteroCollection::childrenRef() const
{
    return m_data->children;
}

std::shared_ptr<ZoteroCollection> ZoteroCollection::createChild(Folder *folder)
{
    auto child = std::make_shared<ZoteroCollection>(
            folder, std::weak_ptr<ZoteroCollection>(shared_from_this()));
    m_data->children.insert(child);
    return child;
}

Folder *ZoteroCollection::corvantaFolder() const
{
    return m_data->folder;
}

void ZoteroCollection::burnBridges()
{
    m_data->folder = nullptr;
}
