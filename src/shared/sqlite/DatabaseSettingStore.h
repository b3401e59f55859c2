#pragma once

#include "shared/settings/SettingStore.h"
#include "shared/sqlite/SqliteDatabase.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>

// Settings kept in a key/value table of an SQLite database, behind a write-back
// cache: reads come from memory, changes are written in one transaction at the
// next sync. Keys the table lacks are asked of the fallback store. A change
// that could not be written stays pending for the next sync; only changed
// keys are written, so a store never overwrites another store's newer rows.
class DatabaseSettingStore : public QObject, public SettingStore
{
    Q_OBJECT

public:
    DatabaseSettingStore(SqliteDatabase::Pointer database, const QString &tableName,
                         SettingStore *fallback, QObject *parent = nullptr);
    ~DatabaseSettingStore() override;

    void setValue(const QString &key, const QVariant &value) override;
    QVariant value(const QString &key, const QVariant &defaultValue) const override;
    void remove(const QString &key) override;
    void clear() override;
    // Writes on the store's thread: at once there, queued from elsewhere.
    void sync() override;
    bool isThreadSafe() const override { return true; }

    // True when nothing is left unwritten.
    bool syncNow();

    SqliteDatabase::Pointer database() const;
    // Moves to another database (another library): what could not be
    // written to the old one is dropped with it.
    void setDatabase(SqliteDatabase::Pointer database);
    // The same file opened anew (it was locked or unreadable): changes not
    // written yet stay pending over what it holds.
    void reconnect(SqliteDatabase::Pointer database);
    // Removals not written yet.
    QStringList pendingRemovals() const;
    QHash<QString, QVariant> readAll() const;
    // True when every row was written and the transaction committed.
    bool writeAll(const QHash<QString, QVariant> &values, const QStringList &removedKeys) const;

    static QString readValue(SqliteDatabase::Pointer database, const QString &key, const QString &tableName);
    static void removeValue(SqliteDatabase::Pointer database, const QString &key, const QString &tableName);

    bool isDirty() const;

public slots:
    void doSync();

private:
    mutable QMutex m_mutex;
    QHash<QString, QVariant> m_values;
    QSet<QString> m_changedKeys;
    QStringList m_removedKeys;
    bool m_dirty = false;
    SqliteDatabase::Pointer m_database;
    const QString m_tableName;
    SettingStore *m_fallback;
};
