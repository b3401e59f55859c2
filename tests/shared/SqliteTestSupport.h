#pragma once

#include "shared/sqlite/SqliteDatabase.h"

#include <QList>
#include <QStringList>
#include <QThread>

#include <sqlite3.h>

#include <mutex>
#include <utility>

// Records the statements SQLite runs on a connection, so tests can count the
// BEGIN and COMMIT that really reach the engine.
class StatementTrace
{
public:
    explicit StatementTrace(SqliteDatabase::Pointer database)
        : m_database(database)
    {
        sqlite3_trace_v2(database->sqliteDatabaseHandle(), SQLITE_TRACE_STMT, &StatementTrace::callback, this);
    }

    ~StatementTrace() { sqlite3_trace_v2(m_database->sqliteDatabaseHandle(), 0, nullptr, nullptr); }

    StatementTrace(const StatementTrace &) = delete;
    StatementTrace &operator=(const StatementTrace &) = delete;

    QStringList statements;

private:
    static int callback(unsigned, void *context, void *statement, void *)
    {
        auto *trace = static_cast<StatementTrace *>(context);
        trace->statements.append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))));
        return 0;
    }

    SqliteDatabase::Pointer m_database;
};

// Records the threads that make the background checkpoints of any file while
// it lives (through the file-step hook, which it holds meanwhile).
class CheckpointRecorder
{
public:
    CheckpointRecorder()
    {
        take();
        SqliteDatabase::setFileStepHook(&CheckpointRecorder::record);
    }
    ~CheckpointRecorder() { SqliteDatabase::setFileStepHook(nullptr); }

    CheckpointRecorder(const CheckpointRecorder &) = delete;
    CheckpointRecorder &operator=(const CheckpointRecorder &) = delete;

    bool made() const
    {
        std::lock_guard<std::mutex> locker(mutex());
        return !threads().isEmpty();
    }

    QList<QThread *> take()
    {
        std::lock_guard<std::mutex> locker(mutex());
        return std::exchange(threads(), {});
    }

private:
    static bool record(SqliteDatabase::FileStep step, const QString &)
    {
        if (step == SqliteDatabase::FileStep::Checkpoint) {
            std::lock_guard<std::mutex> locker(mutex());
            threads().append(QThread::currentThread());
        }
        return true;
    }
    // A std lock: the thread sanitizer sees its ordering, not Qt's.
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static QList<QThread *> &threads()
    {
        static QList<QThread *> t;
        return t;
    }
};
