/*
 * Keeps an account's records in step with the records table, where a row is found by account, kind
 * and id. load() reads the rows and passes them to restore(), which rebuilds the state in memory;
 * write() stores or deletes one row per change. A failed write is noted in a flag, which
 * takeWriteFailure() hands out afterwards.
 */
#include "localWebService/LocalWebServiceAccount.h"

#include "libCorvanta/JsonUtils.h"
#include "shared/sqlite/SqliteQuery.h"

LocalWebServiceAccount::LocalWebServiceAccount(QString id, QString email,
                                               SqliteDatabase::Pointer database,
                                               const QString &contentFolder)
    : WebServiceAccount(contentFolder)
    , m_id(std::move(id))
    , m_email(std::move(email))
    , m_database(std::move(database))
{
    // The service runs for long and answers anyone who signs in: it keeps
    // the library, not the calls that changed it.
    library.keepsCalls = false;
}

bool LocalWebServiceAccount::load()
{
    SqliteQuery query(m_database);
    if (!query.prepare(QStringLiteral(
                "SELECT kind, id, body FROM records WHERE account = :account ORDER BY rowid"))
        || !query.bindValue(":account", m_id) || !query.exec())
        return false;
    while (query.next()) {
        const QString kind = query.value(0).toString();
        const QString id = query.value(1).toString();
        bool parsed = false;
        const QVariant value = JsonUtils::parse(query.value(2).toByteArray(), &parsed);
        // One body that does not parse ends the load with false, though the rows before it have
        // already been restored.
        if (!parsed)
            return false;
        restore(kind, id, value);
    }
    return true;
}

void LocalWebServiceAccount::write(const QString &kind, const QString &id, const QVariant &value)
{
    SqliteQuery query(m_database);
    bool written = false;
    // A null value stands for a record that is gone. Deleting a row that does not exist still
    // counts as written.
    if (value.isNull()) {
        written = query.prepare(QStringLiteral("DELETE FROM records WHERE account = :account "
                                               "AND kind = :kind AND id = :id"))
                && query.bindValue(":account", m_id) && query.bindValue(":kind", kind)
                && query.bindValue(":id", id) && query.exec();
    } else {
        written = query.prepare(
                          QStringLiteral("INSERT OR REPLACE INTO records (account, kind, id, body) "
                                         "VALUES (:account, :kind, :id, :body)"))
                && query.bindValue(":account", m_id) && query.bindValue(":kind", kind)
                && query.bindValue(":id", id)
                && query.bindValue(":body", QString::fromUtf8(JsonUtils::formatJson(value)))
                && query.exec();
    }
    // write() returns nothing, so the failure is kept here; a later write that succeeds does not
    // clear it.
    if (!written)
        m_writeFailed = true;
}

// Reading resets the flag: after two failed writes the first call gives true and the next one
// false.
bool LocalWebServiceAccount::takeWriteFailure()
{
    const bool failed = m_writeFailed;
    m_writeFailed = false;
    return failed;
}
