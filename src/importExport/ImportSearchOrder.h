#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

#include "data/DuplicateFinderJob.h"

class DataStore;

// The duplicate searches of every import into one library, run one after the
// other: a search starts once each search queued before it has ended and its
// import has filed what it found, so that a later import of the same entries
// (the same file again, overlapping files, a watched folder's copy) finds
// them in the library and folds into them, as if it had been started later.
class ImportSearchOrder : public QObject
{
    Q_OBJECT

public:
    // The order of the store's imports, made on first use as the store's
    // child; null for no store.
    static ImportSearchOrder *of(DataStore *store);

    // Queues the search; start is called at once when no other search is
    // queued, else in a later turn of the event loop when the search's turn
    // comes, unless the owner has gone by then.
    void enqueue(const DuplicateFinderJob::Pointer &job, QObject *owner,
                 std::function<void()> start);
    // The search's import has filed what the search found, or has let the
    // search go: the next one may start.
    void release(const DuplicateFinderJob::Pointer &job);

private:
    explicit ImportSearchOrder(QObject *parent);
    void startNext();

    struct Search
    {
        DuplicateFinderJob::Pointer job;
        QPointer<QObject> owner;
        std::function<void()> start;
        bool started = false;
    };
    // The first is the one running, or whose documents are being filed.
    QList<Search> m_searches;
    bool m_startScheduled = false;
};
