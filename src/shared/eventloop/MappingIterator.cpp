/*
 * Keeps a list and a position in it; start() resets both and takes the first step itself, and
 * later steps come from calls to next().
 */
#include "shared/eventloop/MappingIterator.h"

MappingIterator::MappingIterator(QObject *parent)
    : QObject(parent)
{ }

void MappingIterator::start(const QList<QVariant> &items, const Callback &callback)
{
    m_items = items;
    m_callback = callback;
    m_currentItem.clear();
    m_index = -1;
    // An empty list emits finished() here, before start() returns, so connect to the signal first.
    next();
}

void MappingIterator::start(const QStringList &items, const Callback &callback)
{
    start(stringListToVariantList(items), callback);
}

QList<QVariant> MappingIterator::stringListToVariantList(const QStringList &items)
{
    QList<QVariant> variants;
    variants.reserve(items.size());
    for (const QString &item : items)
        variants.append(item);
    return variants;
}

void MappingIterator::next()
{
    ++m_index;
    if (m_index < m_items.size()) {
        // Stored before the callback runs, so that currentItem() is right inside it. Without a
        // callback the walk still waits here for next().
        m_currentItem = m_items.at(m_index);
        if (m_callback)
            m_callback(m_currentItem);
        return;
    }
    // Stay past the end however often next() is called.
    m_index = m_items.size();
    emit finished();
}

#include "moc_MappingIterator.cpp"
