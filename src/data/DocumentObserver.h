#pragma once

#include <QList>
#include <QVariant>
#include <QVector>

#include <functional>

#include "data/Document.h"

class Folder;

// The interface of an object that follows changes of documents. It also
// remembers which documents it observes, so that either side may go first.
//
// Call-backs run on the thread that changed the document. An observer whose
// call-backs can run on another thread than the one that destroys it calls
// unobserveAll() first thing in its own destructor: unobserveAll returns
// only when no call-back of it is running on another thread. An observer
// that lives on one thread installs a ThreadHandOver instead, which takes the
// calls from other threads and runs them on its own.
class DocumentObserver
{
public:
    // Receives the call-backs that arrive on a thread the observer does not
    // live on. Kept apart from the observer so that the observer's own
    // destruction (which changes its virtual table) never races with a
    // sending thread.
    class ThreadHandOver
    {
    public:
        virtual ~ThreadHandOver() = default;
        // True when a call-back on the current thread must be handed over.
        virtual bool handsOver() const = 0;
        // Runs call later on the observer's thread; when whileObserved is
        // set, only if the observer still observes the document then.
        virtual void post(const QExplicitlySharedDataPointer<Document> &document,
                          std::function<void()> call, bool whileObserved)
                = 0;
    };

    DocumentObserver() = default;
    virtual ~DocumentObserver();

    DocumentObserver(const DocumentObserver &) = delete;
    DocumentObserver &operator=(const DocumentObserver &) = delete;

    virtual void documentAddedToFolder(const Document::Pointer &document, Folder *folder);
    virtual void documentRemovedFromFolder(const Document::Pointer &document, Folder *folder);
    // value is the field's value before the change; invalid when it was unset.
    virtual void documentAboutToBeModified(const Document::Pointer &document,
                                           DocumentEnums::Field field, const QVariant &value);
    virtual void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                                    const QVariant &value);
    // The observers that hold the document carry the removal out.
    virtual void documentRemovalRequested(const Document::Pointer &document);
    // Also sent when this observer stops observing the document.
    virtual void onDocumentRemoved(const Document::Pointer &document);

    void observeDocument(Document *document);
    void unobserveDocument(Document *document);
    // The same for each document, in one pass over the observed ones rather
    // than a search per document.
    void unobserveDocuments(const QList<Document::Pointer> &documents);
    // In order of observation; documents being destroyed are left out.
    QList<Document::Pointer> documents() const;
    // Forgets the document without a call-back; its list holds the mutex.
    void documentIsGone(Document *document);
    void unobserveAll();
    // True while the observer is registered with the document.
    bool observes(Document *document) const;

protected:
    // Set once, in the observer's constructor, before it observes anything.
    void setThreadHandOver(ThreadHandOver *handOver) { m_threadHandOver = handOver; }

private:
    friend class DocumentObserverList;
    friend class DocumentObserverListInternal;

    QVector<Document *> m_documents;
    ThreadHandOver *m_threadHandOver = nullptr;
};
