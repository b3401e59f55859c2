/*
 * Runs a read on a worker thread over a second connection and accepts its result only if the first
 * connection has changed no rows since. The change count is taken before the worker starts, so no
 * later write slips past the comparison in finish.
 */
#include "data/LoadRowsAhead.h"

#include "data/LoadSlicer.h"

#include <QRunnable>
#include <QThread>

std::unique_ptr<LoadReadAhead> LoadReadAhead::start(const SqliteDatabase::Pointer &database,
                                                    Read read)
{
    if (QThread::idealThreadCount() < 2 || !database)
        return nullptr;
    const SqliteDatabase::Pointer reader = database->openCommittedReader();
    if (!reader)
        return nullptr;
    std::unique_ptr<LoadReadAhead> ahead(new LoadReadAhead);
    ahead->m_database = database;
    ahead->m_changesBefore = database->totalRowsChanged();
    ahead->m_worker.setMaxThreadCount(1);
    LoadReadAhead *reading = ahead.get();
    ahead->m_worker.start(QRunnable::create([reader, reading, read = std::move(read)] {
        reading->m_read = read(reader, reading->m_stop);
    }));
    return ahead;
}

LoadReadAhead::~LoadReadAhead()
{
    m_stop.store(true, std::memory_order_relaxed);
    m_worker.waitForDone();
}

bool LoadReadAhead::finish()
{
    if (LoadSlicer::cancelled())
        m_stop.store(true, std::memory_order_relaxed);
    // The worker writes m_read without a lock, so it may be looked at only after this wait.
    LoadSlicer::waitForDone(&m_worker);
    return m_read && m_database->totalRowsChanged() == m_changesBefore;
}
