#include "DatabaseSettingStore.h"

#include "shared/jobs/HandOverOrder.h"
#include "shared/jobs/LockOrder.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqlTransaction.h"

#include <QMetaObject>
#include <QMutex>

DatabaseSettingStore::DatabaseSettingStore(SqliteDatabase::Pointer database, const QString &tableName,
                                           SettingStore *fallback, QObject *parent)
    : QObject(parent)
    , m_database(std::move(database))
    , m_tableName(tableName)
    , m_fallback(fallback)
{
    m_values = readAll();
}

DatabaseSettingStore::~DatabaseSettingStore()
{
    doSync();
}

void DatabaseSettingStore::setValue(const QString &key, const QVariant &value)
{
    const ChangeScope change;
    LockOrder::MutexLocker locker(&m_mutex);
    m_removedKeys.removeAll(key);
    m_values.insert(key, value);
    m_changedKeys.insert(key);
    m_dirty = true;
}

QVariant DatabaseSettingStore::value(const QString &key, const QVariant &defaultValue) const
{
    LockOrder::MutexLocker locker(&m_mutex);
    const auto it = m_values.constFind(key);
    if (it != m_values.constEnd())
        return it.value();
    return m_fallback ? m_fallback->value(key, defaultValue) : defaultValue;
}

void DatabaseSettingStore::remove(const QString &key)
{
    const ChangeScope change;
    LockOrder::MutexLocker locker(&m_mutex);
    m_values.remove(key);
    m_changedKeys.remove(key);
    if (!m_removedKeys.contains(key))
        m_removedKeys.append(key);
    m_dirty = true;
}

void DatabaseSettingStore::clear()
{
    const ChangeScope change;
    LockOrder::MutexLocker locker(&m_mutex);
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        if (!m_removedKeys.contains(it.key()))
            m_removedKeys.append(it.key());
    }
    m_values.clear();
    m_changedKeys.clear();
    m_dirty = true;
}

void DatabaseSettingStore::sync()
{
    HandOverOrder::post(this,
                        [this] { QMetaObject::invokeMethod(this, "doSync", Qt::AutoConnection); });
}

void DatabaseSettingStore::doSync()
{
    syncNow();
}

bool DatabaseSettingStore::syncNow()
{
    LockOrder::MutexLocker locker(&m_mutex);
    if (!m_dirty)
        return true;
    if (!m_database)
        return false;
    QHash<QString, QVariant> changed;
    for (const QString &key : qAsConst(m_changedKeys))
        changed.insert(key, m_values.value(key));
    // A failed write stays pending for the next sync instead of being
    // forgotten.
    if (!writeAll(changed, m_removedKeys))
        return false;
    m_dirty = false;
    m_changedKeys.clear();
    m_removedKeys.clear();
    return true;
}

QStringList DatabaseSettingStore::pendingRemovals() const
{
    LockOrder::MutexLocker locker(&m_mutex);
    return m_removedKeys;
}

bool DatabaseSettingStore::isDirty() const
{
    LockOrder::MutexLocker locker(&m_mutex);
    return m_dirty;
}

SqliteDatabase::Pointer DatabaseSettingStore::database() const
{
    LockOrder::MutexLocker locker(&m_mutex);
    return m_database;
}

void DatabaseSettingStore::setDatabase(SqliteDatabase::Pointer database)
{
    syncNow();
    {
        // Other threads may read it through database().
        LockOrder::MutexLocker locker(&m_mutex);
        m_database = std::move(database);
    }
    const QHash<QString, QVariant> values = readAll();
    const ChangeScope change;
    LockOrder::MutexLocker locker(&m_mutex);
    m_values = values;
    m_changedKeys.clear();
    m_removedKeys.clear();
    m_dirty = false;
}

void DatabaseSettingStore::reconnect(SqliteDatabase::Pointer database)
{
    {
        LockOrder::MutexLocker locker(&m_mutex);
        m_database = std::move(database);
    }
    QHash<QString, QVariant> values = readAll();
    const ChangeScope change;
    LockOrder::MutexLocker locker(&m_mutex);
    for (const QString &key : qAsConst(m_removedKeys))
        values.remove(key);
    for (const QString &key : qAsConst(m_changedKeys))
        values.insert(key, m_values.value(key));
    m_values = values;
}

QHash<QString, QVariant> DatabaseSettingStore::readAll() const
{
    QHash<QString, QVariant> values;
    if (!m_database)
        return values;
    SqlQuery query(m_database, nullptr);
    if (!query.exec(QStringLiteral("SELECT key,value FROM %1").arg(m_tableName)))
        return values;
    while (query.next())
        values.insert(query.value(0).toString(), query.value(1));
    return values;
}

bool DatabaseSettingStore::writeAll(const QHash<QString, QVariant> &values, const QStringList &removedKeys) const
{
    if (!m_database)
        return false;
    SqlTransaction transaction(m_database);
    SqlQuery write(m_database, nullptr);
    SqlQuery remove(m_database, nullptr);
    bool ok = write.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (key,value) VALUES (:key,:value)").arg(m_tableName))
              & remove.prepare(QStringLiteral("DELETE FROM %1 WHERE key=:key").arg(m_tableName));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        write.bindValue(":key", it.key());
        write.bindValue(":value", it.value());
        ok = write.exec() && ok;
    }
    for (const QString &key : removedKeys) {
        remove.bindValue(":key", key);
        ok = remove.exec() && ok;
    }
    write.finish();
    remove.finish();
    return transaction.end() && ok;
}

QString DatabaseSettingStore::readValue(SqliteDatabase::Pointer database, const QString &key, const QString &tableName)
{
    SqlQuery query(database, nullptr);
    if (!query.prepare(QStringLiteral("SELECT value FROM %1 WHERE key = :key").arg(tableName)))
        return QString();
    query.bindValue(":key", key);
    if (query.exec() && query.next())
        return query.value(0).toString();
    return QString();
}

void DatabaseSettingStore::removeValue(SqliteDatabase::Pointer database, const QString &key, const QString &tableName)
{
    SqlQuery query(database, nullptr);
    if (!query.prepare(QStringLiteral("DELETE FROM %1 WHERE key = :key").arg(tableName)))
        return;
    query.bindValue(":key", key);
    query.exec();
}

#include "moc_DatabaseSettingStore.cpp"
