#include "SqliteCheckpointer.h"

#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteDatabase.h"
#include "shared/sqlite/SqliteQuery.h"

SqliteCheckpointer::SqliteCheckpointer(const QString &path, const SqlDatabaseKey *key)
    : m_path(path)
    , m_key(key ? new SqlDatabaseKey(*key) : nullptr)
    , m_thread([this] { run(); })
{ }

SqliteCheckpointer::~SqliteCheckpointer()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SqliteCheckpointer::request()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_requested = true;
    }
    m_wake.notify_one();
}

void SqliteCheckpointer::run()
{
    SqliteDatabase::Pointer database;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_requested || m_stopping; });
            if (m_stopping)
                break;
            m_requested = false;
        }
        // Opened on the first checkpoint; its first read attaches it to the
        // log, which a checkpoint needs.
        if (!database) {
            database = SqliteDatabase::create(m_path, SqliteDatabase::ReadWrite, m_key.get());
            if (!database->isReallyOpen()) {
                database.reset();
                continue;
            }
        }
        if (!SqliteDatabase::fileStepAllowed(SqliteDatabase::FileStep::Checkpoint, m_path))
            continue;
        // Passive: it copies what no reader still needs and never waits for
        // the writer, which goes on appending to the log meanwhile.
        SqliteQuery query(database);
        query.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    }
    // The connection closes on this thread, which made it.
    database.reset();
}
