#include "services/farewell/FarewellLibrarySnapshot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <mutex>

#include "data/AnnotationMapper.h"
#include "data/DataStore.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "services/database/IDatabaseService.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/log/ApplicationLog.h"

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

// Makes each document's own record from its copied values.
void makeFarewellRecords(FarewellLibrarySnapshot *snapshot)
{
    for (FarewellLibrarySnapshot::DocumentEntry &entry : snapshot->documents) {
        if (entry.document)
            continue;
        entry.document = Document::create(entry.fields.value(DocumentEnums::UuidField).toString());
        // Without observers a plain replacement: a record without a type
        // stays without one.
        entry.document->setFields(entry.fields);
    }
}

// The hand-over between the asking thread and the GUI thread.
struct FarewellSnapshotHandOver
{
    std::mutex mutex;
    std::shared_ptr<FarewellLibrarySnapshot> snapshot;
    QEventLoop *waiting = nullptr;
};

std::shared_ptr<FarewellLibrarySnapshot> copyFarewellLibrary()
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
    QSet<QString> hashes;
    for (const Document::Pointer &document : documents) {
        FarewellLibrarySnapshot::DocumentEntry entry;
        entry.fields = document->fields();
        if (entry.fields.value(DocumentEnums::DeletionPendingField).toBool())
            continue;
        entry.folders = document->folders();
        for (const DocumentFile &file :
             entry.fields.value(DocumentEnums::FilesField).value<QList<DocumentFile>>())
            hashes.insert(file.hash());
        snapshot->documents.push_back(std::move(entry));
    }
    if (!hashes.isEmpty() && holder->database()) {
        AnnotationMapper mapper(holder->database(), holder->errorHandler());
        QHash<QString, QStringList> notes = mapper.fetchNoteTextsByFile();
        for (auto it = notes.begin(); it != notes.end(); ++it) {
            if (hashes.contains(it.key()))
                snapshot->stickyNotes.insert(it.key(), it.value());
        }
    }
    snapshot->guiThreadMilliseconds = timer.elapsed();
    return snapshot;
}

} // namespace

std::shared_ptr<const FarewellLibrarySnapshot> FarewellLibrarySnapshot::take()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return nullptr;
    if (QThread::currentThread() == application->thread()) {
        auto snapshot = copyFarewellLibrary();
        makeFarewellRecords(snapshot.get());
        return snapshot;
    }

    // The GUI thread may itself be waiting for this thread to end (a quit
    // during an export): this thread keeps its events going, so that a quit
    // ends the wait, instead of blocking on the GUI thread.
    auto handOver = std::make_shared<FarewellSnapshotHandOver>();
    QEventLoop loop;
    {
        std::lock_guard<std::mutex> locker(handOver->mutex);
        handOver->waiting = &loop;
    }
    HandOverOrder::post(application, [&] {
        QMetaObject::invokeMethod(
                application,
                [handOver] {
                    auto snapshot = copyFarewellLibrary();
                    std::lock_guard<std::mutex> locker(handOver->mutex);
                    handOver->snapshot = std::move(snapshot);
                    if (QEventLoop *waiting = handOver->waiting) {
                        HandOverOrder::post(waiting, [waiting] {
                            QMetaObject::invokeMethod(waiting, "quit", Qt::QueuedConnection);
                        });
                    }
                },
                Qt::QueuedConnection);
    });
    // Ends with the GUI thread's answer, or at once when this thread is
    // told to quit (which ends every loop of the thread).
    loop.exec();
    std::shared_ptr<FarewellLibrarySnapshot> snapshot;
    {
        std::lock_guard<std::mutex> locker(handOver->mutex);
        handOver->waiting = nullptr;
        snapshot = std::move(handOver->snapshot);
    }
    if (!snapshot)
        return nullptr;
    makeFarewellRecords(snapshot.get());
    return snapshot;
}
