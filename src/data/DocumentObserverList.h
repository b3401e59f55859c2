#pragma once

#include <QExplicitlySharedDataPointer>
#include <QVector>

#include <mutex>

class Document;
class DocumentObserver;

// The observers registered with one document, in order of registration.
// Every document's list and every observer's document list are guarded by
// one process-wide mutex, which is never held while an observer is called.
class DocumentObserverList
{
public:
    explicit DocumentObserverList(Document *document);
    // Tells every registered observer that the document is gone, without
    // calling it: a dying document sends nothing.
    ~DocumentObserverList();

    DocumentObserverList(const DocumentObserverList &) = delete;
    DocumentObserverList &operator=(const DocumentObserverList &) = delete;

    // Null once the document is being destroyed.
    QExplicitlySharedDataPointer<Document> document() const;

    void add(DocumentObserver *observer);
    // Calls the observer's onDocumentRemoved when it was registered.
    void remove(DocumentObserver *observer);
    bool contains(DocumentObserver *observer) const;
    bool isEmpty() const;

protected:
    friend class DocumentObserver;

    // A new reference to a document that is not already being destroyed
    // (its count has not reached 0); null otherwise. Call with the mutex held.
    static QExplicitlySharedDataPointer<Document> strongReference(Document *document);

    // Book-keeping of call-backs in progress, so that an observer that stops
    // observing on one thread waits for its call-backs running on others.
    // beginCall and waitForCallsOnOtherThreads need the mutex held.
    static void beginCall(DocumentObserver *observer);
    static void endCall(DocumentObserver *observer);
    static void waitForCallsOnOtherThreads(DocumentObserver *observer,
                                           std::unique_lock<std::mutex> &lock);

    // Both need the mutex held.
    // False when the observer was already in the list.
    bool addLocked(DocumentObserver *observer);
    bool removeLocked(DocumentObserver *observer);

    Document *m_document;
    QVector<DocumentObserver *> m_observers;
};
