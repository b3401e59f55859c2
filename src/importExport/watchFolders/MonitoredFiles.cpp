#include "importExport/watchFolders/MonitoredFiles.h"

#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqlTransaction.h"
#include "importExport/watchFolders/DatabaseLoaderForWatchFoldersImpl.h"

MonitoredFiles::MonitoredFiles(const QString &directory, const Account &account, QString name,
                               QObject *parent, const QSharedPointer<DatabaseLoader> &loader)
    : QObject(parent)
    , m_account(account)
{
    m_openError = DatabaseLoaderForWatchFoldersImpl::openFor(directory, account, name, loader,
                                                            &m_database);
}

QMap<QString, QDateTime> MonitoredFiles::fileList(QString directory) const
{
    QMap<QString, QDateTime> files;
    if (!m_database || !m_database->isOpen())
        return files;
    SqlQuery query(m_database, nullptr);
    query.prepare(QStringLiteral("SELECT name, dateModified FROM MonitoredFiles WHERE directory = :directory"));
    query.bindValue(QStringLiteral(":directory"), directory);
    if (!query.exec())
        return files;
    while (query.next()) {
        const QString text = query.value(1).toString();
        QDateTime time = QDateTime::fromString(text, Qt::ISODate);
        if (!time.isValid())
            time = QDateTime::fromString(text, Qt::TextDate);
        files.insert(query.value(0).toString(), time);
    }
    return files;
}

bool MonitoredFiles::setFileList(const QMap<QString, QDateTime> &files, QString directory)
{
    if (!m_database || !m_database->isOpen())
        return false;
    SqlTransaction transaction(m_database);
    SqlQuery query(m_database, nullptr);
    query.prepare(QStringLiteral("DELETE FROM MonitoredFiles WHERE directory = :directory"));
    query.bindValue(QStringLiteral(":directory"), directory);
    bool ok = query.exec();
    for (auto it = files.cbegin(); ok && it != files.cend(); ++it) {
        if (it.key().isEmpty() || directory.isEmpty())
            continue;
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO MonitoredFiles (name, directory, dateModified) "
                                     "VALUES (:file,:directory,:dateModified)"));
        query.bindValue(QStringLiteral(":file"), it.key());
        query.bindValue(QStringLiteral(":directory"), directory);
        // Milliseconds kept: a time cut to whole seconds would read as older
        // than the file's at the next start, and report it as modified.
        query.bindValue(QStringLiteral(":dateModified"), it.value().toString(Qt::ISODateWithMs));
        ok = query.exec();
    }
    query.finish();
    if (!ok)
        transaction.rollback();
    return transaction.end() && ok;
}

#include "moc_MonitoredFiles.cpp"
