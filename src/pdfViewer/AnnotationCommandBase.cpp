/*
 * Does the work of adding and removing an annotation for the undo commands. Each command has a
 * number, and a map in the shared undo context leads from it to the uuid of the annotation it now
 * stands for. addAnnotation() stores a clone and redirects the map entries of the old uuid to it;
 * removeAnnotation() keeps a clone and unlinks the stored annotation. Both make sure of the viewer
 * tab before they change anything.
 */
#include "AnnotationCommandBase.h"

#include <QCoreApplication>

#include "pdfViewer/PdfViewer.h"
#include "pdfViewer/PdfWidget.h"
#include "services/annotations/AnnotationsService.h"
#include "pdfViewer/ViewerTabs.h"

namespace PdfViewerTools {

// The number is drawn from the member m_undoContext, as the parameter has been moved from by then.
// That member must therefore stay declared before m_commandLocId.
AnnotationCommandBase::AnnotationCommandBase(
        AnnotationService *annotationService, Document::Pointer document,
        PropertiesContextMapper::UndoContext::Pointer undoContext, Annotation::Pointer annotation)
    : m_undoContext(std::move(undoContext))
    , m_annotation(std::move(annotation))
    , m_document(std::move(document))
    , m_commandLocId(m_undoContext->getNextAnnotationCommandLocId())
    , m_annotationService(annotationService)
{ }

AnnotationCommandBase::~AnnotationCommandBase()
{
    m_undoContext->getAnnotationCommandLocId2uuId().remove(m_commandLocId);
}

// The callers only mark their texts for translation; the look-up happens here and must use the
// same "QObject" context.
void AnnotationCommandBase::setTextForType(const char *highlightText, const char *noteText)
{
    if (m_annotation->type() == Annotation::HighlightType)
        setText(QCoreApplication::translate("QObject", highlightText));
    else if (m_annotation->type() == Annotation::NoteType)
        setText(QCoreApplication::translate("QObject", noteText));
}

QString AnnotationCommandBase::getCurrentNoteUid()
{
    // A command without an entry gets an empty string, which the methods below take to mean that
    // it has not stored an annotation yet.
    return m_undoContext->getAnnotationCommandLocId2uuId().value(m_commandLocId);
}

void AnnotationCommandBase::setCurrentNoteUid(const QString &uuid)
{
    m_undoContext->getAnnotationCommandLocId2uuId().insert(m_commandLocId, uuid);
}

int AnnotationCommandBase::getCommandTabIndex() const
{
    ViewerTabs *const tabs = m_undoContext->viewerTabs();
    if (!tabs || !m_annotation)
        return -1;
    return tabs->viewerTabForDocument(m_document, m_annotation->fileHash());
}

bool AnnotationCommandBase::gotoAnnotationTabAt(const PdfPoint &point)
{
    // Without the main window there is no tab to act in.
    ViewerTabs *const tabs = m_undoContext->viewerTabs();
    if (!tabs)
        return false;
    if (getCommandTabIndex() < 0)
        tabs->createTabForDocument(m_document, m_annotation->fileHash());
    // Asked again because the tab may have just been created; a negative index now means that it
    // could not be opened.
    const int index = getCommandTabIndex();
    if (index < 0)
        return false;
    // Selected first: entering a tab restores its last-read place, which
    // would undo the jump.
    tabs->selectViewerTab(m_document, m_annotation->fileHash());
    // Both corners are the same point, so only that point has to be in view, not the whole
    // annotation.
    if (PdfViewer *viewer = tabs->viewerTab(index))
        viewer->pdfWidget()->jumpToRectIfNotInViewport(
                PdfRect(point.pageNumber(), point.point(), point.point()));
    return true;
}

bool AnnotationCommandBase::gotoAnnotationLocation()
{
    const Annotation::Pointer annotation = currentAnnotation();
    PdfPoint point;
    if (annotation->type() == Annotation::NoteType) {
        point = annotation->position();
    } else if (annotation->type() == Annotation::HighlightType && !annotation->region().isEmpty()) {
        const PdfRect first = annotation->region().first();
        const QRectF rect = first.rect();
        // Aims at the centre of the first rectangle only: left 100 and width 40 give x 120.
        point = PdfPoint(first.pageNumber(),
                         QPointF(rect.left() + rect.width() / 2, rect.top() + rect.height() / 2));
    }
    return gotoAnnotationTabAt(point);
}

void AnnotationCommandBase::addAnnotation()
{
    AnnotationService *service = m_annotationService.data();
    if (!service) {
        setObsolete(true);
        return;
    }
    // Without an entry, the annotation's own uuid serves to find other commands that stand for it.
    // After a removal that is still the old uuid, as the kept copy retains it.
    QString uid = getCurrentNoteUid();
    if (!uid.isEmpty())
        gotoAnnotationLocation();
    else
        uid = m_annotation->uuid();
    // A command without an entry does not scroll a tab that is already open; it goes to the
    // location only to open a missing one.
    if (getCommandTabIndex() < 0)
        gotoAnnotationLocation();
    if (getCommandTabIndex() < 0) {
        setObsolete(true);
        return;
    }

    const Annotation::Pointer copy = keptCopy(m_annotation, Annotation::KeepAuthor);
    m_annotation = copy;
    QHash<int, QString> &uuids = m_undoContext->getAnnotationCommandLocId2uuId();
    // For example, an add stored A and a removal unlinked it. Undoing the removal stores B and
    // changes the add command's entry from A to B, so that undoing the add finds B.
    for (auto it = uuids.begin(); it != uuids.end(); ++it) {
        if (it.value() == uid)
            it.value() = copy->uuid();
    }
    // The loop changes existing entries only; a command that had none gets its first one here.
    uuids.insert(m_commandLocId, copy->uuid());
    service->addAnnotation(m_document, copy);
    AnnotationsService::instance()->onAnnotationCreated(copy, m_document);
}

Annotation::Pointer AnnotationCommandBase::keptCopy(const Annotation::Pointer &annotation,
                                                    Annotation::CloneFlags flags)
{
    Annotation::Pointer copy = annotation->clone(flags, QString());
    // A clone takes the colour as shown, which follows a display setting:
    // the annotation keeps the colour it was made in.
    copy->setColor(annotation->color(false));
    return copy;
}

Annotation::Pointer AnnotationCommandBase::currentAnnotation()
{
    const QString uid = getCurrentNoteUid();
    if (!uid.isEmpty() && m_annotationService) {
        if (const Annotation::Pointer stored = m_annotationService->fetch(uid))
            return stored;
    }
    return m_annotation;
}

void AnnotationCommandBase::removeAnnotation()
{
    // Unlinking what no store holds any more would change nothing.
    if (!m_annotationService) {
        setObsolete(true);
        return;
    }
    // Another command may have stored the annotation again under a new uuid.
    const Annotation::Pointer current = currentAnnotation();
    // Cloned before the unlink, with the uuid kept so that addAnnotation() can match the entries
    // of other commands.
    const Annotation::Pointer copy
            = keptCopy(current, Annotation::KeepUuid | Annotation::KeepAuthor);
    // Comes before the unlink, so a tab that cannot be opened leaves both the annotation and
    // m_annotation as they were.
    if (!getCurrentNoteUid().isEmpty() && !gotoAnnotationLocation()) {
        setObsolete(true);
        return;
    }
    current->unlink();
    m_annotation = copy;
}

} // namespace PdfViewerTools
