#pragma once

#include <QList>
#include <QVariant>
#include <QVector>

#include "data/Document.h"

class Folder;

// The interface of an object that follows changes of documents. It also
// remembers which documents it observes, so that either side may go first.
//
// Call-backs run on the thread that changed the document. An observer whose
// call-backs can run on another thread than the one that destroys it calls
// unobserveAll() first thing in its own destructor: unobserveAll returns
// only when no call-back of it is running on another thread.
class DocumentObserver
{
public:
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
    // In order of observation; documents being destroyed are left out.
    QList<Document::Pointer> documents() const;
    // Forgets the document without a call-back; its list holds the mutex.
    void documentIsGone(Document *document);
    void unobserveAll();

private:
    QVector<Document *> m_documents;
};
