#include "services/farewell/ZoteroItem.h"

#include <QUrl>

#include <algorithm>
#include <utility>

#include "services/farewell/ZoteroCollection.h"

ZoteroItem::ZoteroItem(Document::Pointer document, QVariantMap properties)
{
    m_data.document = std::move(document);
    m_data.properties = std::move(properties);
}

ZoteroItem::ZoteroItem(std::weak_ptr<ZoteroItem> parent)
{
    m_data.parent = std::move(parent);
}

ZoteroItem::~ZoteroItem() = default;

std::shared_ptr<ZoteroItem> ZoteroItem::parent() const
{
    return m_data.parent.lock();
}

QString ZoteroItem::key() const
{
    return m_data.key;
}

void ZoteroItem::setKey(const QString &key)
{
    m_data.key = key;
}

std::vector<std::shared_ptr<ZoteroCollection>> ZoteroItem::collections() const
{
    return m_data.collections;
}

const std::vector<std::shared_ptr<ZoteroCollection>> &ZoteroItem::collectionsRef() const
{
    return m_data.collections;
}

bool ZoteroItem::addToCollection(std::shared_ptr<ZoteroCollection> collection)
{
    auto &collections = m_data.collections;
    if (std::find(collections.begin(), collections.end(), collection) != collections.end())
        return false;
    collections.push_back(std::move(collection));
    return true;
}

QVariantMap ZoteroItem::propertyMap() const
{
    return m_data.properties;
}

void ZoteroItem::addData(QString key, QVariant value)
{
    m_data.properties.insert(std::move(key), std::move(value));
}

void ZoteroItem::setPropertyMap(QVariantMap properties)
{
    m_data.properties = std::move(properties);
}

std::shared_ptr<ZoteroItem> ZoteroItem::createChild()
{
    auto child = std::make_shared<ZoteroItem>(std::weak_ptr<ZoteroItem>(shared_from_this()));
    m_data.children.insert(m_data.children.end(), child);
    return child;
}

const std::set<std::shared_ptr<ZoteroItem>> &ZoteroItem::childrenRef() const
{
    return m_data.children;
}

void ZoteroItem::setAsNote()
{
    m_isNote = true;
}

bool ZoteroItem::isNote() const
{
    return m_isNote;
}

void ZoteroItem::setAsFile()
{
    m_isFile = true;
}

bool ZoteroItem::isFile() const
{
    return m_isFile;
}

void ZoteroItem::setFilePath(const QUrl &url)
{
    m_filePath = url.toLocalFile();
}

void ZoteroItem::setLocalFilePath(const QString &path)
{
    m_filePath = path;
}

QString ZoteroItem::filePath() const
{
    return m_filePath;
}

void ZoteroItem::burnBridges()
{
    m_data.document.reset();
}
