#include "DocumentObserverListInternal.h"

#include <QPointer>

#include "data/Document.h"
#include "data/DocumentObserver.h"
#include "data/Folder.h"

std::mutex *DocumentObserverListInternal::observerMutex()
{
    static std::mutex mutex;
    return &mutex;
}

template<typename Call>
void DocumentObserverListInternal::notify(Call call) const
{
    std::unique_lock<std::mutex> lock(*observerMutex());
    if (m_observers.isEmpty())
        return;
    // Holds the document for the whole pass, even when a call-back drops
    // the last other reference.
    const Document::Pointer document
            = m_document ? strongReference(m_document) : Document::Pointer();
    if (!document)
        return;
    const QVector<DocumentObserver *> snapshot = m_observers;
    lock.unlock();

    for (DocumentObserver *observer : snapshot) {
        // An observer unregistered by an earlier call-back, or by another
        // thread, is not called any more.
        lock.lock();
        const bool registered = m_observers.contains(observer);
        if (registered)
            beginCall(observer);
        lock.unlock();
        if (!registered)
            continue;
        DocumentObserver::ThreadHandOver *handOver = observer->m_threadHandOver;
        if (handOver && handOver->handsOver())
            handOver->post(
                    document, [call, observer, document] { call(observer, document); }, true);
        else
            call(observer, document);
        endCall(observer);
    }
}

void DocumentObserverListInternal::notifyAboutToBeModified(DocumentEnums::Field field,
                                                           const QVariant &value) const
{
    // Captured by value: a handed-over call runs after this one returned.
    notify([field, value](DocumentObserver *observer, const Document::Pointer &document) {
        observer->documentAboutToBeModified(document, field, value);
    });
}

void DocumentObserverListInternal::notifyModified(DocumentEnums::Field field,
                                                  const QVariant &value) const
{
    notify([field, value](DocumentObserver *observer, const Document::Pointer &document) {
        observer->onDocumentModified(document, field, value);
    });
}

void DocumentObserverListInternal::notifyRemoved() const
{
    notify([](DocumentObserver *observer, const Document::Pointer &document) {
        observer->onDocumentRemoved(document);
    });
}

void DocumentObserverListInternal::notifyAddedToFolder(Folder *folder) const
{
    // A handed-over call may run after the folder is gone: it then gets null.
    const QPointer<Folder> guarded(folder);
    notify([guarded](DocumentObserver *observer, const Document::Pointer &document) {
        observer->documentAddedToFolder(document, guarded.data());
    });
}

void DocumentObserverListInternal::notifyRemovedFromFolder(Folder *folder) const
{
    // A handed-over call may run after the folder is gone: it then gets null.
    const QPointer<Folder> guarded(folder);
    notify([guarded](DocumentObserver *observer, const Document::Pointer &document) {
        observer->documentRemovedFromFolder(document, guarded.data());
    });
}

void DocumentObserverListInternal::notifyRemovalRequestAndRemove() const
{
    notify([](DocumentObserver *observer, const Document::Pointer &document) {
        observer->documentRemovalRequested(document);
    });
}
