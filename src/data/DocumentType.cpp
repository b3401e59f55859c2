/*
 * Keeps the process-wide table of document types, indexed by id and by name, and hands out copies
 * of its entries. The public functions take the registry's mutex themselves, while the registry's
 * own methods expect it to be held, so that create can combine a look-up and an insertion under
 * one lock.
 */
#include "DocumentType.h"

#include <QHash>
#include <QMap>
#include <QtDebug>

#include <algorithm>
#include <mutex>

class DocumentType::Registry
{
public:
    // A standard mutex: visible to the thread sanitizer, unlike QMutex.
    std::mutex mutex;
    QMap<int, DocumentType> byId;
    QHash<QString, int> byName;

    // Callers hold the mutex.
    bool insert(int id, const QString &name, const QString &caption)
    {
        // The id is checked before either index is touched, so a refused insertion leaves both as
        // they were.
        if (byId.contains(id))
            return false;
        byId.insert(id, DocumentType(id, name, caption));
        // Replaces an earlier id of the same name; the older type stays reachable by its id.
        byName.insert(name, id);
        return true;
    }

    Option<DocumentType> find(int id) const
    {
        const auto it = byId.constFind(id);
        return it == byId.constEnd() ? Option<DocumentType>() : Option<DocumentType>(it.value());
    }

    Option<DocumentType> findByName(const QString &name) const
    {
        // An unknown name becomes INVALID_TYPE_ID, which finds nothing as long as no type is
        // registered under it.
        return find(byName.value(name, INVALID_TYPE_ID));
    }
};

DocumentType::Registry DocumentType::s_registry;

DocumentType::DocumentType(int id, const QString &name, const QString &caption)
    : m_id(id)
    , m_name(name)
    , m_caption(caption)
{ }

void DocumentType::registerType(int id, const QString &name, const QString &caption)
{
    bool inserted;
    {
        std::lock_guard<std::mutex> locker(s_registry.mutex);
        inserted = s_registry.insert(id, name, caption);
    }
    // Logged after the lock is released: a message handler that looked up a type would otherwise
    // block on this non-recursive mutex.
    if (!inserted)
        qWarning() << "Type" << id << "is already registered";
}

Option<DocumentType> DocumentType::fromId(int id)
{
    std::lock_guard<std::mutex> locker(s_registry.mutex);
    return s_registry.find(id);
}

Option<DocumentType> DocumentType::fromName(const QString &name)
{
    std::lock_guard<std::mutex> locker(s_registry.mutex);
    return s_registry.findByName(name);
}

DocumentType DocumentType::create(const QString &name)
{
    DocumentType type;
    {
        // One lock for the look-up and the registration: two importers
        // meeting the same new name at once must get the same id.
        std::lock_guard<std::mutex> locker(s_registry.mutex);
        const Option<DocumentType> known = s_registry.findByName(name);
        if (known)
            return known.value();
        int id = 1000;
        // lastKey needs a non-empty map. With ids up to 40 the new one is 1001; with 1005 as the
        // largest it is 1006. Being above every key, it cannot be refused, so the find below has a
        // value.
        if (!s_registry.byId.isEmpty())
            id = std::max(id, s_registry.byId.lastKey());
        ++id;
        s_registry.insert(id, name, name);
        type = s_registry.find(id).value();
    }
    qWarning() << "Registering new document type" << name;
    return type;
}

QList<int> DocumentType::typeIds()
{
    std::lock_guard<std::mutex> locker(s_registry.mutex);
    return s_registry.byId.keys();
}
