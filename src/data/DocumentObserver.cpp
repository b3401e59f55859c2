#include "DocumentObserver.h"

#include <QSet>

#include "data/DocumentObserverListInternal.h"

DocumentObserver::~DocumentObserver()
{
    unobserveAll();
}

void DocumentObserver::documentAddedToFolder(const Document::Pointer &, Folder *) { }

void DocumentObserver::documentRemovedFromFolder(const Document::Pointer &, Folder *) { }

void DocumentObserver::documentAboutToBeModified(const Document::Pointer &, DocumentEnums::Field,
                                                 const QVariant &)
{ }

void DocumentObserver::onDocumentModified(const Document::Pointer &, DocumentEnums::Field,
                                          const QVariant &)
{ }

void DocumentObserver::documentRemovalRequested(const Document::Pointer &) { }

void DocumentObserver::onDocumentRemoved(const Document::Pointer &) { }

void DocumentObserver::observeDocument(Document *document)
{
    if (!document)
        return;
    std::lock_guard<std::mutex> locker(*DocumentObserverListInternal::observerMutex());
    // Both sides under one lock: no window in which a notification or a
    // destruction sees only one of them. The document's list is the short
    // one to search: an observer of a whole library made the check on its
    // own list quadratic while loading.
    if (document->m_observers.addLocked(this)) {
        m_positions.insert(document, m_documents.size());
        m_documents.append(document);
    }
}

bool DocumentObserver::takeLocked(Document *document)
{
    const auto position = m_positions.find(document);
    if (position == m_positions.end())
        return false;
    m_documents[position.value()] = nullptr;
    m_positions.erase(position);
    ++m_gaps;
    if (m_gaps > 16 && m_gaps > m_documents.size() / 2) {
        m_documents.removeAll(nullptr);
        for (int i = 0; i < m_documents.size(); ++i)
            m_positions[m_documents.at(i)] = i;
        m_gaps = 0;
    }
    return true;
}

void DocumentObserver::unobserveDocument(Document *document)
{
    if (!document)
        return;
    {
        std::lock_guard<std::mutex> locker(*DocumentObserverListInternal::observerMutex());
        if (!takeLocked(document))
            return;
    }
    document->m_observers.remove(this);
}

void DocumentObserver::unobserveDocuments(const QList<Document::Pointer> &documents)
{
    QSet<Document *> observed;
    {
        std::lock_guard<std::mutex> locker(*DocumentObserverListInternal::observerMutex());
        for (const Document::Pointer &document : documents) {
            if (document && takeLocked(document.data()))
                observed.insert(document.data());
        }
    }
    // In the caller's order, each once; the list holds the documents alive.
    for (const Document::Pointer &document : documents) {
        if (document && observed.remove(document.data()))
            document->m_observers.remove(this);
    }
}

QList<Document::Pointer> DocumentObserver::documents() const
{
    std::lock_guard<std::mutex> locker(*DocumentObserverListInternal::observerMutex());
    QList<Document::Pointer> result;
    result.reserve(m_documents.size());
    for (Document *document : m_documents) {
        const Document::Pointer pointer
                = document ? DocumentObserverList::strongReference(document) : Document::Pointer();
        if (pointer)
            result.append(pointer);
    }
    return result;
}

void DocumentObserver::documentIsGone(Document *document)
{
    takeLocked(document);
}

bool DocumentObserver::observes(Document *document) const
{
    // The document's list is the short one.
    return document && document->m_observers.contains(const_cast<DocumentObserver *>(this));
}

void DocumentObserver::unobserveAll()
{
    QList<Document::Pointer> removedFrom;
    std::unique_lock<std::mutex> lock(*DocumentObserverListInternal::observerMutex());
    const QVector<Document *> documents = std::move(m_documents);
    m_documents.clear();
    m_positions.clear();
    m_gaps = 0;
    // The lists are left while the mutex is held: a document destroyed on
    // another thread meanwhile cannot be touched after it is gone.
    for (Document *document : documents) {
        if (document && document->m_observers.removeLocked(this)) {
            const Document::Pointer pointer = DocumentObserverList::strongReference(document);
            if (pointer)
                removedFrom.append(pointer);
        }
    }
    DocumentObserverList::waitForCallsOnOtherThreads(this, lock);
    lock.unlock();
    for (const Document::Pointer &document : qAsConst(removedFrom))
        onDocumentRemoved(document);
    // Dropping the references may destroy documents, which takes the mutex.
    removedFrom.clear();
}
