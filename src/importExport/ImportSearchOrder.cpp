#include "importExport/ImportSearchOrder.h"

#include <QTimer>

#include "data/DataStore.h"

ImportSearchOrder::ImportSearchOrder(QObject *parent)
    : QObject(parent)
{ }

ImportSearchOrder *ImportSearchOrder::of(DataStore *store)
{
    if (!store)
        return nullptr;
    auto *order = store->findChild<ImportSearchOrder *>(QString(), Qt::FindDirectChildrenOnly);
    return order ? order : new ImportSearchOrder(store);
}

void ImportSearchOrder::enqueue(const DuplicateFinderJob::Pointer &job, QObject *owner,
                                std::function<void()> start)
{
    if (!job)
        return;
    m_searches.append({job, owner, std::move(start)});
    // Nothing to wait for: started at once, as when the imports never met.
    if (m_searches.size() == 1 && !m_startScheduled) {
        m_searches.first().started = true;
        const std::function<void()> first = m_searches.first().start;
        first();
        return;
    }
    startNext();
}

void ImportSearchOrder::release(const DuplicateFinderJob::Pointer &job)
{
    for (int i = 0; i < m_searches.size(); ++i) {
        if (m_searches.at(i).job == job) {
            m_searches.removeAt(i);
            break;
        }
    }
    startNext();
}

void ImportSearchOrder::startNext()
{
    // Searches whose import went without a word are not waited for.
    while (!m_searches.isEmpty() && !m_searches.first().owner)
        m_searches.removeFirst();
    if (m_searches.isEmpty() || m_searches.first().started || m_startScheduled)
        return;
    // Never inside the owner's call: the search would report into a
    // collection still in the middle of filing the last one.
    m_startScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_startScheduled = false;
        while (!m_searches.isEmpty() && !m_searches.first().owner)
            m_searches.removeFirst();
        if (m_searches.isEmpty() || m_searches.first().started)
            return;
        Search &next = m_searches.first();
        next.started = true;
        // The start may release the search at once (an owner that is
        // closing files its documents unchecked): a copy is called.
        const std::function<void()> start = next.start;
        start();
    });
}
