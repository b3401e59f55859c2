#include "DocumentObserver.h"

#include <QSet>

#include <algorithm>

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
    if (document->m_observers.addLocked(this))
        m_documents.append(document);
}

void DocumentObserver::unobserveDocument(Document *document)
{
    if (!document)
        return;
    {
        std::lock_guard<std::mutex> locker(*DocumentObserverListInternal::observerMutex());
        if (!m_documents.removeOne(document))
            return;
    }
    document->m_observers.remove(this);
}

void DocumentObserver::unobserveDocuments(const QList<Document::Pointer> &documents)
{
    // A search per document is cheaper for a few.
    if (documents.size() < 16) {
        for (const Document::Pointer &document : documents)
            unobserveDocument(document.data());
        return;
    }
    QSet<Document *> leaving;
    leaving.reserve(documents.size());
    for (const Document::Pointer &document : documents) {
        if (document)
            leaving.insert(document.data());
    }
    QSet<Document *> observed;
    {
        std::lock_guard<std::mutex> locker(*DocumentObserverListInternal::observerMutex());
        const auto kept = std::remove_if(m_documents.begin(), m_documents.end(),
                                         [&leaving, &observed](Document *document) {
                                             if (!leaving.contains(document))
                                                 return false;
                                             observed.insert(document);
                                             return true;
                                         });
        m_documents.erase(kept, m_documents.end());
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
        const Document::Pointer pointer = DocumentObserverList::strongReference(document);
        if (pointer)
            result.append(pointer);
    }
    return result;
}

void DocumentObserver::documentIsGone(Document *document)
{
    m_documents.removeOne(document);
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
    // The lists are left while the mutex is held: a document destroyed on
    // another thread meanwhile cannot be touched after it is gone.
    for (Document *document : documents) {
        if (document->m_observers.removeLocked(this)) {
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
