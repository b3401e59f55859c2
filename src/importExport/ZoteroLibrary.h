#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

#include "data/Document.h"
#include "shared/utils/Option.h"

class QIODevice;

// How the continuous sync reads a local Zotero database: one opening per sync
// run, then the items added since a time, single items and the item ids.
class ZoteroLibrary
{
public:
    // One item read into a new document.
    struct DocumentZotero
    {
        Document::Pointer document;
        int zoteroId = 0;
        // "Zotero - " and the top collection's name per collection that
        // holds the item, repeats kept.
        QStringList folders;
        // The stored text read as a local time without conversion; null in
        // records of readDocument.
        QDateTime dateAdded;
    };

    // True asks the reader to stop; an empty callable is never called.
    using CancelCallback = std::function<bool()>;

    // The folder of the items that no collection holds.
    static QString libraryFolderName();

    virtual ~ZoteroLibrary();

    virtual bool isDatabaseSupported(QIODevice *device) = 0;
    // The regular items of the user library added, or written by Zotero,
    // strictly after the time and not linked (setLinkedItems), oldest first;
    // the copy stays open for the reads below.
    virtual QVector<DocumentZotero> openAndImportDocuments(const QString &sqlitePath,
                                                           const QDateTime &addedSince,
                                                           const CancelCallback &cancel)
            = 0;
    virtual bool isOpen() const = 0;
    virtual void closeDatabase() = 0;
    // Unset unless the item was modified after the time.
    virtual Option<DocumentZotero> readDocument(int zoteroId, const QDateTime &since) = 0;
    virtual QStringList listTopLevelFolders() = 0;
    virtual QSet<int> getAllZoteroIds() = 0;
    virtual bool importSuccess() const = 0;
    // Items the new-items read leaves out whatever their dateAdded: those
    // already linked. The read then also lists every other item Zotero wrote
    // after the time, so that items another computer synced in arrive.
    virtual void setLinkedItems(const QSet<int> &zoteroIds) { Q_UNUSED(zoteroIds) }
    // The latest time Zotero wrote any item of the last new-items read, as
    // stored; invalid when unknown.
    virtual QDateTime latestChange() const { return QDateTime(); }
};
