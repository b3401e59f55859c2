#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "data/Document.h"

class Folder;

// What the export to Zotero reads of the personal library, so that the
// export thread never reads folders, the library's document set or the
// annotation table while the user changes them. The GUI thread lists them
// in one go; the records are then copied on the export thread, under each
// record's own lock, to keep the GUI thread's part short. The folder
// pointers are only names of folders here: nobody follows them.
class FarewellLibrarySnapshot
{
public:
    struct FolderEntry
    {
        Folder *folder = nullptr;
        QString name;
        std::vector<FolderEntry> children;
    };

    struct DocumentEntry
    {
        // A record of its own with the library record's values (its type
        // too, or its lack of one), seen by nobody else.
        Document::Pointer document;
        QList<Folder *> folders;
    };

    // For a walk over the entries, at the one at `at`: asks for the records
    // ahead, as Document::prefetchAhead does. A library's records do not
    // fit in the caches.
    static void prefetchAhead(const std::vector<DocumentEntry> &entries, size_t at);

    // Lists the library on the GUI thread: at once when called there,
    // otherwise by a queued call while this thread goes on with its own
    // events; then copies the records here. Null when this thread was told
    // to quit before the list arrived.
    static std::shared_ptr<const FarewellLibrarySnapshot> take();

    // In the order Group::topLevelFolders and Folder::childFolders give.
    std::vector<FolderEntry> topLevelFolders;
    // In the order of the group's document set, the Trash left out.
    std::vector<DocumentEntry> documents;
    // Sticky note texts by file hash, of every file of the library.
    QHash<QString, QStringList> stickyNotes;
    // How long the listing held the GUI thread.
    qint64 guiThreadMilliseconds = 0;
};
