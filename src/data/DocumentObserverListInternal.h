#pragma once

#include <QVariant>

#include "data/DocumentEnums.h"
#include "data/DocumentObserverList.h"

class Folder;

// The notifications of a document's observer list, which only the document
// itself sends. Each pass keeps the document alive, works on a copy of the
// list, and calls an observer only while it is still registered.
class DocumentObserverListInternal : public DocumentObserverList
{
public:
    using DocumentObserverList::DocumentObserverList;

    static std::mutex *observerMutex();

private:
    friend class Document;

    void notifyAboutToBeModified(DocumentEnums::Field field, const QVariant &value) const;
    void notifyModified(DocumentEnums::Field field, const QVariant &value) const;
    void notifyRemoved() const;
    void notifyAddedToFolder(Folder *folder) const;
    void notifyRemovedFromFolder(Folder *folder) const;
    // The observers' handlers carry the removal out; the list removes nothing.
    void notifyRemovalRequestAndRemove() const;

    template<typename Call>
    void notify(Call call) const;
};
