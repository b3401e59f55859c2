/*
 * Holds one object per annotation uuid in memory, loaded from the library through the mapper, and
 * keeps database, views and sync engine in step with it. The service observes each annotation it
 * holds, so a change reported by one is written to its rows and then announced by a signal, which
 * the attached engine also receives. Changes from the server arrive through slots and end in the
 * same in-memory hashes. A change whose commit fails stays in memory and is noted in a separate
 * hash, from which a timer saves it again.
 */
#include "data/AnnotationService.h"

#include <QPointer>
#include <QtDebug>

#include <utility>

#include "data/AnnotationMapper.h"
#include "data/DocumentFile.h"
#include "data/LocalDataStore.h"
#include "data/sync/AnnotationSyncEngine.h"
#include "localData/PdfHighlight.h"
#include "localData/PdfNote.h"
#include "shared/eventloop/RetryTimer.h"
#include "shared/eventloop/SignalMethodConnectionList.h"
#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/SqlTransaction.h"

namespace {

// How soon an annotation a failed commit kept is saved again, and the
// longest wait between tries while the disk stays full.
const int keptAnnotationsFirstDelayMs = 2000;
const int keptAnnotationsLastDelayMs = 60000;

using ConnectionPair = QPair<const char *, const char *>;

// The names are matched as text at run time, so a renamed signal or slot must be renamed here too.
// The conflict request goes from signal to signal: the service only passes it on to its own
// listeners.
SignalMethodConnectionList engineToServiceConnections()
{
    SignalMethodConnectionList list;
    list << ConnectionPair(SIGNAL(changeId(QString, QString)), SLOT(changeId(QString, QString)))
         << ConnectionPair(SIGNAL(conflictResolutionRequested(StickyNoteConflictResolver *)),
                           SIGNAL(conflictResolutionRequested(StickyNoteConflictResolver *)))
         << ConnectionPair(SIGNAL(addedOnServer(Annotation::Pointer, Document::Pointer)),
                           SLOT(addedOnServer(Annotation::Pointer, Document::Pointer)))
         << ConnectionPair(SIGNAL(updatedOnServer(Annotation::Pointer)),
                           SLOT(updatedOnServer(Annotation::Pointer)))
         << ConnectionPair(SIGNAL(removedOnServer(QString)), SLOT(removedOnServer(QString)));
    return list;
}

// The engine's slot for an addition takes one argument fewer than the signal; Qt drops the
// trailing document.
SignalMethodConnectionList serviceToEngineConnections()
{
    SignalMethodConnectionList list;
    list << ConnectionPair(SIGNAL(annotationAdded(Annotation::Pointer, Document::Pointer)),
                           SLOT(notifyAdded(Annotation::Pointer)))
         << ConnectionPair(SIGNAL(annotationModified(Annotation::Pointer)),
                           SLOT(notifyModified(Annotation::Pointer)))
         << ConnectionPair(SIGNAL(annotationRemoved(Annotation::Pointer)),
                           SLOT(notifyRemoved(Annotation::Pointer)));
    return list;
}

} // namespace

AnnotationService::AnnotationService(AnnotationMapper *mapper, LocalDataStore *store,
                                     QObject *parent)
    : QObject(parent)
    , m_mapper(mapper)
    , m_store(store)
{
    // Qt needs these types registered by name to carry them through a queued connection; the names
    // are spelled as in the signal signatures.
    qRegisterMetaType<Document::Pointer>("Document::Pointer");
    qRegisterMetaType<Annotation::Pointer>("Annotation::Pointer");
}

// Callers may still hold pointers that fetch returned, so an annotation can outlive the service
// and must not go on notifying it.
AnnotationService::~AnnotationService()
{
    for (const Annotation::Pointer &annotation : qAsConst(m_annotations))
        annotation->removeObserver(this);
}

// Both reads add to the same uuid-to-document hash, while notes and highlights each get their own
// object hash, merged here into one. The grouped results the mapper returns are not needed.
void AnnotationService::loadAll()
{
    QHash<QString, PdfNote::Pointer> notes;
    m_mapper->fetchAllNotes(&m_documentIds, &notes);
    for (const PdfNote::Pointer &note : qAsConst(notes)) {
        m_annotations.insert(note->uuid(), note);
        note->addObserver(this);
    }
    QHash<QString, PdfHighlight::Pointer> highlights;
    m_mapper->fetchAllHighlights(&m_documentIds, &highlights);
    for (const PdfHighlight::Pointer &highlight : qAsConst(highlights)) {
        m_annotations.insert(highlight->uuid(), highlight);
        highlight->addObserver(this);
    }
}

Annotation::Pointer AnnotationService::fetch(const QString &uuid) const
{
    return m_annotations.value(uuid);
}

// A uuid without an object in memory is skipped, so the result can be smaller than the set asked
// for and holds no null pointers.
QSet<Annotation::Pointer> AnnotationService::fetch(const QSet<QString> &uuids) const
{
    QSet<Annotation::Pointer> found;
    for (const QString &uuid : uuids) {
        const Annotation::Pointer annotation = m_annotations.value(uuid);
        if (annotation)
            found.insert(annotation);
    }
    return found;
}

// The database decides which uuids belong to the document, the memory supplies the objects. Rows
// saved but not held here therefore do not show up.
QSet<Annotation::Pointer> AnnotationService::annotationsForDocument(int documentId) const
{
    return fetch(m_mapper->annotationIdsForDocument(documentId));
}

QSet<Annotation::Pointer>
AnnotationService::annotationsForDocument(const Document::Pointer &document) const
{
    if (!document || document->id() == 0)
        return {};
    return annotationsForDocument(int(document->id()));
}

QSet<Annotation::Pointer> AnnotationService::annotationsForFile(const QString &fileHash) const
{
    return fetch(m_mapper->annotationIdsForFile(fileHash));
}

// A null or unsaved document gives an empty set, through annotationsForDocument.
QSet<Annotation::Pointer>
AnnotationService::annotationsForDocumentAndFile(const Document::Pointer &document,
                                                 const DocumentFile &file) const
{
    QSet<Annotation::Pointer> found;
    const QSet<Annotation::Pointer> annotations = annotationsForDocument(document);
    for (const Annotation::Pointer &annotation : annotations) {
        if (annotation->fileHash() == file.hash())
            found.insert(annotation);
    }
    return found;
}

// Both pointers must be non-null. Server additions and renamed annotations come through here as
// well as local ones, so the three refusals apply to them too.
void AnnotationService::addAnnotation(const Document::Pointer &document,
                                      const Annotation::Pointer &annotation)
{
    if (m_annotations.contains(annotation->uuid())) {
        qWarning() << "Tried to add an annotation which is already in the store";
        return;
    }
    if (!document->isSaved()) {
        LOG << "ASSERT: (document->isSaved())";
        return;
    }
    if (annotation->fileHash().isEmpty()) {
        qWarning() << "Tried to add an annotation without a fileHash";
        return;
    }
    // The annotation and the sync engine's record of it (connected directly)
    // commit together: one alone on disk would never be sent.
    const DataStore::Transaction transaction(DataStore::onOwnThread(m_store));
    m_mapper->save(annotation, int(document->id()));
    annotation->addObserver(this);
    m_annotations.insert(annotation->uuid(), annotation);
    m_documentIds.insert(annotation->uuid(), int(document->id()));
    // Emitted only once both hashes are filled, so that a slot can already look up the annotation
    // and its document by uuid.
    emit annotationAdded(annotation, document);
    keepIfNotSaved(annotation->uuid(), KeptAdded);
}

// Leaves a callback with the store that acts only if the running transaction fails to commit. Off
// the store's own thread nothing is registered. The guarded pointer covers a service destroyed
// before the transaction ends.
void AnnotationService::keepIfNotSaved(const QString &uuid, int change)
{
    if (!DataStore::onOwnThread(m_store))
        return;
    const QPointer<AnnotationService> self(this);
    m_store->whenTransactionEnds([self, uuid, change](bool committed) {
        if (committed || !self)
            return;
        // Flags add up over several failures: an addition (1) followed by a failed modification
        // (2) gives 3, and the retry still sees that the whole row is missing.
        self->m_kept[uuid] |= change;
        LOG << "Kept annotation" << uuid << "to save again: the library could not save it";
        if (!self->m_keptRetry)
            self->m_keptRetry = new RetryTimer(
                    keptAnnotationsFirstDelayMs, keptAnnotationsLastDelayMs,
                    [service = self.data()] { service->saveKeptAnnotations(); }, self);
        self->m_keptRetry->schedule();
    });
}

void AnnotationService::saveKeptAnnotations()
{
    // Emptied before the retry, so that whatever the hash holds after the block below has failed
    // again.
    const QHash<QString, int> kept = std::exchange(m_kept, {});
    {
        // The inner block ends this transaction before the hash is read again; its failure
        // callbacks refill that hash.
        const DataStore::Transaction transaction(DataStore::onOwnThread(m_store));
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
            // An annotation removed while it waited is no longer held, and its entry is dropped
            // here.
            const Annotation::Pointer annotation = m_annotations.value(it.key());
            if (!annotation)
                continue;
            // An addition whose row never reached the file writes it whole,
            // with the changes made since.
            if (it.value() & KeptAdded)
                m_mapper->save(annotation, m_documentIds.value(it.key()));
            else if (annotation->type() == Annotation::NoteType
                     || annotation->type() == Annotation::HighlightType)
                m_mapper->saveUpdatedNote(annotation);
            if (m_syncEngine)
                m_syncEngine->saveSyncDataAgain(annotation);
            // Registered anew with the same flags, so another failed commit puts the entry back
            // unchanged.
            keepIfNotSaved(it.key(), it.value());
        }
    }
    if (m_kept.isEmpty())
        LOG << "Saved" << kept.size() << "kept annotations";
    if (m_keptRetry)
        m_keptRetry->tried(m_kept.isEmpty());
}

// A uuid not held returns before the database is touched, which makes a second call for the same
// annotation harmless.
void AnnotationService::removeLocalData(const QString &uuid)
{
    const Annotation::Pointer annotation = m_annotations.take(uuid);
    if (!annotation)
        return;
    annotation->removeObserver(this);
    m_mapper->removeLocalData(uuid);
    m_documentIds.remove(uuid);
}

bool AnnotationService::isSynced(const QString &uuid) const
{
    return m_syncEngine && m_syncEngine->isSynced(uuid);
}

// A null annotation and one not held both give 0, the hash's default value.
int AnnotationService::documentId(const Annotation::Pointer &annotation) const
{
    return annotation ? m_documentIds.value(annotation->uuid()) : 0;
}

Document::Pointer AnnotationService::document(const Annotation::Pointer &annotation) const
{
    return m_store->documentFromId(documentId(annotation));
}

// The observer callback, told apart from the signal of the same name by its arguments. Types other
// than notes and highlights have no row rewritten but are still announced.
void AnnotationService::annotationModified(const QString &uuid, Annotation::ChangeDetails)
{
    // The change and the engine's mark of it as one to send commit together.
    const DataStore::Transaction transaction(DataStore::onOwnThread(m_store));
    const Annotation::Pointer annotation = m_annotations.value(uuid);
    if (!annotation)
        return;
    if (annotation->type() == Annotation::NoteType
        || annotation->type() == Annotation::HighlightType)
        m_mapper->saveUpdatedNote(annotation);
    emit annotationModified(annotation);
    keepIfNotSaved(uuid, KeptModified);
}

void AnnotationService::annotationRemoved(const QString &uuid)
{
    SqlTransaction transaction(m_mapper->database());
    const Annotation::Pointer annotation = m_annotations.value(uuid);
    if (!annotation)
        return;
    // The engine, connected directly, has updated its record when this
    // returns; it keeps one only for a deletion it still has to settle.
    emit annotationRemoved(annotation);
    // Asked after the signal, since the engine's answer depends on what it just recorded. While it
    // keeps sync data, the annotation stays in memory and on disk, and fetch still returns it.
    if (!m_syncEngine || !m_syncEngine->hasSyncData(uuid))
        removeLocalData(uuid);
}

void AnnotationService::documentRemoved(int documentId)
{
    SqlTransaction transaction(m_mapper->database());
    // Collected before the loop, which deletes the rows this lookup reads.
    const QSet<Annotation::Pointer> annotations = annotationsForDocument(documentId);
    for (const Annotation::Pointer &annotation : annotations) {
        annotation->unlink();
        if (m_syncEngine)
            m_syncEngine->notifyDocumentRemoved(annotation);
        // Whatever its sync state: also an annotation unlinked earlier that
        // the server never knew, whose rows would otherwise outlive (and
        // block the removal of) its document.
        removeLocalData(annotation->uuid());
    }
}

// The engine is not owned, only pointed to, so it must be detached with null before it is
// destroyed. Passing the engine already set disconnects it first, so no connection is doubled.
void AnnotationService::setSyncEngine(AnnotationSyncEngine *engine)
{
    if (m_syncEngine) {
        engineToServiceConnections().disconnectAll(m_syncEngine, this);
        serviceToEngineConnections().disconnectAll(this, m_syncEngine);
        m_syncEngine->setAnnotationService(nullptr);
    }
    m_syncEngine = engine;
    if (!engine)
        return;
    engineToServiceConnections().connectAll(engine, this);
    serviceToEngineConnections().connectAll(this, engine);
    engine->setAnnotationService(this);
}

void AnnotationService::addedOnServer(Annotation::Pointer annotation, Document::Pointer document)
{
    addAnnotation(document, annotation);
}

// Copies the server's values into the object already held instead of replacing it, so pointers
// held by views stay current.
void AnnotationService::updatedOnServer(Annotation::Pointer serverAnnotation)
{
    const Annotation::Pointer local = serverAnnotation
            ? m_annotations.value(serverAnnotation->uuid())
            : Annotation::Pointer();
    if (!local) {
        LOG << "Unable to process update. Client or server annotation not found";
        return;
    }
    local->setNote(serverAnnotation->note());
    local->setRegion(serverAnnotation->region());
    local->setModificationTime(serverAnnotation->modificationTime());
    local->setColor(serverAnnotation->color(false));
    local->setAuthor(serverAnnotation->author());
    local->setProfileUuid(serverAnnotation->profileUuid());
    // Comes last so that one save covers all six values set above.
    local->save(Annotation::AllChanged);
}

void AnnotationService::removedOnServer(const QString &uuid)
{
    const Annotation::Pointer annotation = m_annotations.value(uuid);
    if (annotation)
        annotation->unlink();
    // Checked again because unlinking may already have led to the removal through
    // annotationRemoved.
    if (m_annotations.contains(uuid))
        removeLocalData(uuid);
}

// A uuid is changed by adding a clone under the new one and unlinking the original, so the object
// changes as well: a pointer fetched earlier still means the old annotation. The outer transaction
// holds both steps, with the one addAnnotation opens inside it.
void AnnotationService::changeId(const QString &oldUuid, const QString &newUuid)
{
    // The same uuid twice would refuse the clone and still unlink the original.
    if (oldUuid == newUuid)
        return;
    SqlTransaction transaction(m_mapper->database());
    const Annotation::Pointer annotation = m_annotations.value(oldUuid);
    if (!annotation)
        return;
    const Document::Pointer document = m_store->documentFromId(m_documentIds.value(oldUuid));
    if (!document) {
        LOG << "ASSERT: document";
        return;
    }
    const Annotation::Pointer renamed = annotation->clone(Annotation::CloneFlags(3), newUuid);
    // A clone takes the colour shown (yellow unless coloured annotations are
    // on); the renamed annotation keeps the one chosen, which the server has.
    renamed->setColor(annotation->color(false));
    // Writes the clone's row, so its colour has to be set by now. The original goes only
    // afterwards, once its document has been looked up under the old uuid.
    addAnnotation(document, renamed);
    annotation->unlink();
}

#include "moc_AnnotationService.cpp"
