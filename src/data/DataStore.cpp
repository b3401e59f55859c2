/*
 * Supplies the defaults a library store falls back on: transactions and batches do nothing and
 * settings are not kept unless a subclass overrides them. The group helpers rest on the virtual
 * groups(), so they work on whatever list the subclass returns. Transaction ties startTransaction
 * and endTransaction to a scope, and the null that onOwnThread gives on another thread turns it
 * into a no-op.
 */
#include "data/DataStore.h"

#include <QThread>
#include <QtGlobal>

#include "data/Group.h"
#include "data/SharedGroup.h"

DataStore *DataStore::onOwnThread(DataStore *store)
{
    return store && store->thread() == QThread::currentThread() ? store : nullptr;
}

DataStore::Transaction::Transaction(DataStore *store)
    : m_store(store)
{
    if (m_store)
        m_store->startTransaction();
}

DataStore::Transaction::~Transaction()
{
    // The pointer is not owned or watched, so the store must outlive this object.
    if (m_store)
        m_store->endTransaction();
}

DataStore::DataStore(QObject *parent)
    : QObject(parent)
{
    // So that the group signals can be queued.
    qRegisterMetaType<QList<Group *>>("QList<Group*>");
}

DataStore::~DataStore() = default;

Group *DataStore::groupByName(const QString &name)
{
    for (Group *group : groups()) {
        if (group->name() == name)
            return group;
    }
    return nullptr;
}

void DataStore::startTransaction() { }

void DataStore::endTransaction() { }

void DataStore::whenTransactionEnds(std::function<void(bool committed)> callback)
{
    // Runs before this method returns, as there is no transaction to wait for. An empty
    // std::function is skipped because calling it would throw.
    if (callback)
        callback(true);
}

bool DataStore::addGroupForTests(Group *)
{
    return false;
}

void DataStore::startModificationBatch() { }

void DataStore::endModificationBatch() { }

QVariant DataStore::readSetting(Settings::Key)
{
    qWarning("%s is not implemented", "virtual QVariant DataStore::readSetting(Settings::Key)");
    return QVariant();
}

void DataStore::writeSetting(Settings::Key, const QVariant &)
{
    qWarning("%s is not implemented",
             "virtual void DataStore::writeSetting(Settings::Key, const QVariant &)");
}

QSet<QString> DataStore::listKnownFiles()
{
    return QSet<QString>();
}

QList<SharedGroup *> DataStore::sharedGroupsOnly() const
{
    QList<SharedGroup *> shared;
    for (Group *group : groups()) {
        // The cast gives null for a group of another type, and the order of groups() is kept.
        if (auto *sharedGroup = qobject_cast<SharedGroup *>(group))
            shared.append(sharedGroup);
    }
    return shared;
}

void DataStore::readGroupsSettings()
{
    for (Group *group : groups())
        group->readSettings();
}

#include "moc_DataStore.cpp"
