#include "services/farewell/FarewellLibrarySnapshot.h"

#include <QElapsedTimer>

#include "data/AnnotationMapper.h"
#include "data/DataStore.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "services/database/IDatabaseService.h"
#include "services/farewell/FarewellGuiThreadCall.h"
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
        // The record's values copied whole: a map of them would cost an
        // allocation per field, on the GUI thread.
        FarewellLibrarySnapshot::DocumentEntry entry;
        entry.document = document->detachedCopy();
        const bool trashed = entry.document->readFields([&](const DocumentFieldTable &values) {
            if (values.stored(DocumentEnums::DeletionPendingField).toBool())
                return true;
            const auto files
                    = values.stored(DocumentEnums::FilesField).value<QList<DocumentFile>>();
            for (const DocumentFile &file : files)
                hashes.insert(file.hash());
            return false;
        });
        if (trashed)
            continue;
        entry.folders = document->folders();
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
    return FarewellGuiThreadCall::make<FarewellLibrarySnapshot>(copyFarewellLibrary);
}
