/*
 * Keeps a collection of annotations in step with one document, optionally narrowed to one file by
 * its hash. Changing the service, document, hash or filter ends in update(), which compares what
 * the service offers with what is held and applies the difference; annotations added later arrive
 * through the service's signal. Changing the document or hash first empties the collection through
 * startOver().
 */
#include "NoteCollection.h"

#include "data/AnnotationService.h"
#include "data/Group.h"
#include "data/LibraryGroup.h"

namespace {

bool noteCollectionIsTrashed(const Document::Pointer &document)
{
    return document->fieldValue<bool>(DocumentEnums::DeletionPendingField);
}

} // namespace

NoteCollection::NoteCollection(QObject *parent)
    : AnnotationCollection(parent)
{ }

NoteCollection::~NoteCollection()
{
    // Empties the collection while this class's members still exist.
    setDocument(Document::Pointer());
}

void NoteCollection::setAnnotationService(AnnotationService *service)
{
    // The old connection is cut first, so the previous service can no longer add annotations here.
    if (m_service) {
        disconnect(m_service, &AnnotationService::annotationAdded, this,
                   &NoteCollection::annotationAdded);
    }
    if (service) {
        connect(service, &AnnotationService::annotationAdded, this,
                &NoteCollection::annotationAdded);
    }
    m_service = service;
    update();
}

void NoteCollection::setDocument(const Document::Pointer &document)
{
    if (m_document)
        startOver();
    m_document = document;
    update();
}

void NoteCollection::setFileHash(const QString &hash)
{
    // An unchanged hash must not empty and refill the collection.
    if (hash == m_fileHash)
        return;
    m_fileHash = hash;
    if (!m_document)
        return;
    startOver();
    update();
}

void NoteCollection::setFilter(NoteCollection::FilterFlags filter)
{
    m_filter = filter;
    update();
}

QString NoteCollection::sourceName(const Annotation::Pointer &annotation) const
{
    const Document::Pointer document
            = m_service ? m_service->document(annotation) : Document::Pointer();
    if (!document)
        return QString();
    Group *group = document->group();
    QString name = group ? group->data(Qt::DisplayRole).toString() : QString();
    if (noteCollectionIsTrashed(document))
        return tr("%1 (Trash)").arg(name);
    return name;
}

QString NoteCollection::sourceId(const Annotation::Pointer &annotation) const
{
    const Document::Pointer document
            = m_service ? m_service->document(annotation) : Document::Pointer();
    if (!document || !document->group())
        return QString();
    return document->group()->uuid();
}

// Gives 0 without a document or group, 1 for a library group and 2 for any other group.
int NoteCollection::sourceType(const Annotation::Pointer &annotation) const
{
    const Document::Pointer document
            = m_service ? m_service->document(annotation) : Document::Pointer();
    if (!document || !document->group())
        return 0;
    return qobject_cast<LibraryGroup *>(document->group()) ? 1 : 2;
}

void NoteCollection::update()
{
    emit beginBatch();
    // Starts with everything held and strikes out what is found again. Holding A and B and finding
    // B and C removes A, keeps B and adds C if it passes the filter.
    QSet<Annotation::Pointer> toRemove = allAnnotations();
    QSet<Annotation::Pointer> found;
    int hidden = 0;
    if (m_document && m_service) {
        if (m_fileHash.isEmpty()) {
            hidden += addAnnotations(&found, m_service->annotationsForDocument(m_document));
        } else {
            // The hash counts only if the document has such a file; otherwise nothing is found.
            const QList<DocumentFile> files = m_document->files();
            for (const DocumentFile &file : files) {
                if (file.hash() == m_fileHash)
                    hidden += addAnnotations(&found, m_service->annotationsForFile(m_fileHash));
            }
        }
    }
    for (const Annotation::Pointer &annotation : qAsConst(found)) {
        // Skipped before being struck out, so a held annotation that has become unlinked is
        // removed below.
        if (!annotation || annotation->isUnlinked())
            continue;
        if (contains(annotation))
            toRemove.remove(annotation);
        else if (passesFilter(annotation))
            addAnnotation(annotation);
    }
    for (const Annotation::Pointer &annotation : qAsConst(toRemove))
        removeAnnotation(annotation);
    if (hidden != m_hiddenNoteCount) {
        m_hiddenNoteCount = hidden;
        emit hiddenCountChanged(hidden);
    }
    emit endBatch();
}

void NoteCollection::annotationAdded(const Annotation::Pointer &annotation,
                                     const Document::Pointer &document)
{
    const bool accepted
            = m_fileHash.isEmpty() ? document == m_document : annotation->fileHash() == m_fileHash;
    // The contains() test keeps an annotation that update() already added from being added twice.
    if (accepted && !contains(annotation) && passesFilter(annotation))
        addAnnotation(annotation);
}

int NoteCollection::addAnnotations(QSet<Annotation::Pointer> *target,
                                   const QSet<Annotation::Pointer> &source) const
{
    int hiddenNotes = 0;
    for (const Annotation::Pointer &annotation : source) {
        const Document::Pointer document = m_service->document(annotation);
        // Annotations of other documents in the trash are left out, but the shown document keeps
        // its own even when it is trashed itself. Two notes and one highlight on such another
        // document give 2, as highlights are not counted.
        if (document && document != m_document && noteCollectionIsTrashed(document)) {
            if (annotation->type() == Annotation::NoteType)
                ++hiddenNotes;
            continue;
        }
        target->insert(annotation);
    }
    return hiddenNotes;
}

bool NoteCollection::passesFilter(const Annotation::Pointer &annotation) const
{
    // Notes always pass; other types need ShowHighlights.
    return annotation->type() == Annotation::NoteType || m_filter.testFlag(ShowHighlights);
}

void NoteCollection::startOver()
{
    emit beginBatch();
    clear();
    emit endBatch();
    // Emitted after the batch is closed, so listeners meet a collection that is already empty.
    emit reset();
}

#include "moc_NoteCollection.cpp"
