#include "services/farewell/FarewellLibrarySnapshot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "data/AnnotationMapper.h"
#include "data/DataStore.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "services/database/IDatabaseService.h"
#include "services/farewell/FarewellGuiThreadCall.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/log/ApplicationLog.h"
#include "shared/utils/Prefetch.h"

namespace {

void copyFarewellFolders(const QList<Folder *> &folders,
                         std::vector<FarewellLibrarySnapshot::FolderEntry> *entries)
{
    entries->reserve(size_t(folders.size()));
    for (Folder *folder : folders) {
        if (!folder)
            continue;
        FarewellLibrarySnapshot::FolderEntry entry;
        entry.folder = folder;
        entry.name = folder->name();
        copyFarewellFolders(folder->childFolders(), &entry.children);
        entries->push_back(std::move(entry));
    }
}

// The part that needs the GUI thread: the folder tree, which records the
// library holds and in which folders, and the sticky notes of the library
// file. The records themselves are copied later, on the asking thread.
std::shared_ptr<FarewellLibrarySnapshot> listFarewellLibrary()
{
    QElapsedTimer timer;
    timer.start();
    auto snapshot = std::make_shared<FarewellLibrarySnapshot>();
    const IDatabaseService::Pointer holder = IDatabaseService::instance();
    const QSharedPointer<DataStore> store = holder->dataStore();
    Group *library = store ? store->groupFromId(0) : nullptr;
    if (!library) {
        LOG << "Zotero export: no personal library is open";
        return snapshot;
    }
    copyFarewellFolders(library->topLevelFolders(), &snapshot->topLevelFolders);

    const QSet<Document::Pointer> documents = library->documents();
    snapshot->documents.reserve(size_t(documents.size()));
    // The records do not fit in the caches: each is asked for ahead of the
    // walk, its own lines two distances ahead, its folder list one.
    auto linesAhead = documents.cbegin();
    auto foldersAhead = documents.cbegin();
    for (int i = 0; i < 2 * Prefetch::Distance && linesAhead != documents.cend(); ++i)
        ++linesAhead;
    for (int i = 0; i < Prefetch::Distance && foldersAhead != documents.cend(); ++i)
        ++foldersAhead;
    for (const Document::Pointer &document : documents) {
        if (linesAhead != documents.cend())
            Document::prefetchRecord((linesAhead++)->data());
        if (foldersAhead != documents.cend())
            Document::prefetchValues((foldersAhead++)->data());
        FarewellLibrarySnapshot::DocumentEntry entry;
        entry.document = document;
        entry.folders = document->folders();
        snapshot->documents.push_back(std::move(entry));
    }
    if (!documents.isEmpty() && holder->database()) {
        AnnotationMapper mapper(holder->database(), holder->errorHandler());
        snapshot->stickyNotes = mapper.fetchNoteTextsByFile();
    }
    snapshot->guiThreadMilliseconds = timer.elapsed();
    return snapshot;
}

// Puts a private copy in place of each library record and drops the
// Trash. Records guard their values with a lock of their own, so this
// needs no help of the GUI thread. The sticky notes of files only the
// Trash holds stay: nobody asks for them, and they were read already.
void copyFarewellRecords(FarewellLibrarySnapshot *snapshot, QList<Document::Pointer> *records)
{
    std::vector<FarewellLibrarySnapshot::DocumentEntry> copied;
    copied.reserve(snapshot->documents.size());
    records->reserve(int(snapshot->documents.size()));
    const auto &entries = snapshot->documents;
    for (size_t at = 0; at < entries.size(); ++at) {
        FarewellLibrarySnapshot::prefetchAhead(entries, at);
        FarewellLibrarySnapshot::DocumentEntry &entry = snapshot->documents[at];
        records->append(std::move(entry.document));
        entry.document = records->constLast()->detachedCopy();
        const bool trashed = entry.document->readFields([](const DocumentFieldTable &values) {
            return values.stored(DocumentEnums::DeletionPendingField).toBool();
        });
        if (!trashed)
            copied.push_back(std::move(entry));
    }
    snapshot->documents = std::move(copied);
}

// The library's records belong to the GUI thread: the last hold of one
// that left the library meanwhile must not end here.
void releaseOnGuiThread(QList<Document::Pointer> records)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        return;
    HandOverOrder::post(application, [&] {
        QMetaObject::invokeMethod(
                application, [held = std::move(records)] { Q_UNUSED(held) },
                Qt::QueuedConnection);
    });
}

} // namespace

void FarewellLibrarySnapshot::prefetchAhead(const std::vector<DocumentEntry> &entries, size_t at)
{
    if (at + 2 * Prefetch::Distance < entries.size())
        Document::prefetchRecord(entries[at + 2 * Prefetch::Distance].document.data());
    if (at + Prefetch::Distance < entries.size())
        Document::prefetchValues(entries[at + Prefetch::Distance].document.data());
}

std::shared_ptr<const FarewellLibrarySnapshot> FarewellLibrarySnapshot::take()
{
    const std::shared_ptr<FarewellLibrarySnapshot> snapshot
            = FarewellGuiThreadCall::make<FarewellLibrarySnapshot>(listFarewellLibrary);
    if (!snapshot)
        return nullptr;
    QList<Document::Pointer> records;
    copyFarewellRecords(snapshot.get(), &records);
    releaseOnGuiThread(std::move(records));
    return snapshot;
}
