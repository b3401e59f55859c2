#pragma once

#include "shared/sqlite/SqliteDatabase.h"

#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

// Rows a library's load reads on a connection of their own, on a worker,
// while the loading thread goes on with the rest: taken where the load
// would have read them, or refused there (and read again as before) when
// they may not be the library's any more.
class LoadReadAhead
{
public:
    // Reads over the reader until done, or until stop is set; false when it
    // failed or stopped.
    using Read = std::function<bool(const SqliteDatabase::Pointer &reader,
                                    const std::atomic<bool> &stop)>;

    // Null where no reading connection can be had: a single core, a
    // transaction open on the connection (the reader would not see its
    // writes), a database in memory.
    static std::unique_ptr<LoadReadAhead> start(const SqliteDatabase::Pointer &database,
                                                Read read);
    // A reading given up unread is stopped and waited for.
    ~LoadReadAhead();

    // Waits for the reading, the load's event loop getting its rounds
    // meanwhile; true when it read everything and the connection it was
    // started for has changed no rows since.
    bool finish();

private:
    LoadReadAhead() = default;

    // Used on the loading thread only.
    SqliteDatabase::Pointer m_database;
    qint64 m_changesBefore = 0;
    QThreadPool m_worker;
    std::atomic<bool> m_stop {false};
    bool m_read = false;
};

// The rows a reading ahead fills in, for the loading thread to take.
template<class Rows>
class LoadRowsAhead
{
public:
    using ReadRows = std::function<bool(const SqliteDatabase::Pointer &reader,
                                        const std::atomic<bool> &stop, Rows *rows)>;

    static std::unique_ptr<LoadRowsAhead> start(const SqliteDatabase::Pointer &database,
                                                ReadRows read)
    {
        std::unique_ptr<LoadRowsAhead> ahead(new LoadRowsAhead);
        Rows *rows = &ahead->m_rows;
        ahead->m_reading = LoadReadAhead::start(
                database,
                [read = std::move(read), rows](const SqliteDatabase::Pointer &reader,
                                               const std::atomic<bool> &stop) {
                    return read(reader, stop, rows);
                });
        if (!ahead->m_reading)
            return nullptr;
        return ahead;
    }

    // The rows once read (see LoadReadAhead::finish()); false, and rows
    // left as they are, when they may not be the library's.
    bool take(Rows *rows)
    {
        if (!m_reading->finish())
            return false;
        *rows = std::move(m_rows);
        return true;
    }

private:
    LoadRowsAhead() = default;

    // Before the reading: destroyed after the worker has stopped.
    Rows m_rows;
    std::unique_ptr<LoadReadAhead> m_reading;
};
