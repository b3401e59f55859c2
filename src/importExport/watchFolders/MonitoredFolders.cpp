/*
 * Keeps a map from folder name to state in one table of a database that is opened once, in the
 * constructor. Reading and writing share that connection and first check that it is open, so
 * without a database the list reads as empty and a write is refused. A write replaces the whole
 * table, delete first and inserts after, inside one transaction.
 */
#include "importExport/watchFolders/MonitoredFolders.h"

#include "shared/settings/Locations.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqlTransaction.h"
#include "importExport/watchFolders/DatabaseLoaderForWatchFoldersImpl.h"

MonitoredFolders::MonitoredFolders(const QString &directory, const Account &account, QString name,
                                   QObject *parent, const QSharedPointer<DatabaseLoader> &loader)
    : QObject(parent)
    , m_account(account)
{
    m_openError = DatabaseLoaderForWatchFoldersImpl::openFor(directory, account, name, loader,
                                                            &m_database);
}

QMap<QString, QVariant> MonitoredFolders::folderStatusList() const
{
    QMap<QString, QVariant> statuses;
    if (!m_database || !m_database->isOpen())
        return statuses;
    SqlQuery query(m_database, nullptr);
    // A failed query gives the same empty map as an empty table; the result alone does not tell
    // them apart.
    if (!query.exec(QStringLiteral("SELECT name, state FROM MonitoredFolders")))
        return statuses;
    while (query.next())
        statuses.insert(query.value(0).toString(), query.value(1));
    return statuses;
}

bool MonitoredFolders::setFolderStatusList(const QMap<QString, QVariant> &statuses)
{
    if (!m_database || !m_database->isOpen())
        return false;
    // One transaction: a failure or a crash half-way must not lose every
    // watched folder.
    SqlTransaction transaction(m_database);
    SqlQuery query(m_database, nullptr);
    bool ok = query.exec(QStringLiteral("DELETE FROM MonitoredFolders"));
    // The first failed insert ends the loop through ok; an entry with an empty name is passed over
    // without failing.
    for (auto it = statuses.cbegin(); ok && it != statuses.cend(); ++it) {
        if (it.key().isEmpty())
            continue;
        query.prepare(QStringLiteral("INSERT INTO MonitoredFolders (name, state) VALUES (:folder, :state)"));
        query.bindValue(QStringLiteral(":folder"), it.key());
        query.bindValue(QStringLiteral(":state"), it.value().toInt());
        ok = query.exec();
    }
    // A statement still active could keep SQLite from ending the transaction, so it is released
    // first.
    query.finish();
    if (!ok)
        transaction.rollback();
    // After a rollback ok is false, so the result is false whatever end() returns.
    return transaction.end() && ok;
}

QString MonitoredFolders::monitorDatabasePath(const QString &name)
{
    return Locations::localDatabaseFilePath(Locations::dataLocation(), name);
}

#include "moc_MonitoredFolders.cpp"
