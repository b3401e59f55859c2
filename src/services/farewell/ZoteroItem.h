#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <set>
#include <vector>

#include "data/Document.h"

class QUrl;
class ZoteroCollection;

// An item the export creates in the Zotero web library: a document with
// its Zotero properties, or a note or file attachment under a document
// item. Plain data on the export thread; the server's key is filled in
// once the item has been created.
class ZoteroItem : public std::enable_shared_from_this<ZoteroItem>
{
public:
    // A document item.
    ZoteroItem(Document::Pointer document, QVariantMap properties);
    // A child item with no properties yet.
    explicit ZoteroItem(std::weak_ptr<ZoteroItem> parent);
    ~ZoteroItem();

    ZoteroItem(const ZoteroItem &) = delete;
    ZoteroItem &operator=(const ZoteroItem &) = delete;

    // Empty for a document item.
    std::shared_ptr<ZoteroItem> parent() const;
    QString key() const;
    void setKey(const QString &key);

    std::vector<std::shared_ptr<ZoteroCollection>> collections() const;
    const std::vector<std::shared_ptr<ZoteroCollection>> &collectionsRef() const;
    // False, changing nothing, when the item is in that collection already.
    bool addToCollection(std::shared_ptr<ZoteroCollection> collection);

    QVariantMap propertyMap() const;
    // Replaces an earlier value of the key.
    void addData(QString key, QVariant value);
    // Replaces all properties at once.
    void setPropertyMap(QVariantMap properties);

    // A new item under this one (which must be owned by a shared pointer).
    std::shared_ptr<ZoteroItem> createChild();
    const std::set<std::shared_ptr<ZoteroItem>> &childrenRef() const;

    void setAsNote();
    bool isNote() const;
    void setAsFile();
    bool isFile() const;
    // The URL's local path; empty for a URL that is not a local file.
    void setFilePath(const QUrl &url);
    // The same from the local path itself.
    void setLocalFilePath(const QString &path);
    QString filePath() const;

    // Lets the library document go, so that the plan keeps nothing of the library.
    void burnBridges();

private:
    struct Data
    {
        std::weak_ptr<ZoteroItem> parent;
        QString key;
        std::set<std::shared_ptr<ZoteroItem>> children;
        std::vector<std::shared_ptr<ZoteroCollection>> collections;
        Document::Pointer document;
        QVariantMap properties;
    };
    // In the item itself: an export makes one item per document, note
    // and file.
    Data m_data;
    bool m_isNote = false;
    bool m_isFile = false;
    QString m_filePath;
};
