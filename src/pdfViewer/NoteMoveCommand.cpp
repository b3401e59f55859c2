/*
 * Moves a stored note between two remembered positions; undo and redo differ only in the point
 * they pass on. The first run just records the note's uuid, while later runs go through the note's
 * tab.
 */
#include "NoteMoveCommand.h"

#include <QCoreApplication>

namespace PdfViewerTools {

// The parameter has been moved into the base by the time the new position is read, hence
// this->annotation().
NoteMoveCommand::NoteMoveCommand(AnnotationService *annotationService, Document::Pointer document,
                                 PropertiesContextMapper::UndoContext::Pointer undoContext,
                                 Annotation::Pointer annotation, const PdfPoint &oldPosition)
    : AnnotationCommandBase(annotationService, std::move(document), std::move(undoContext),
                            std::move(annotation))
    , m_oldPosition(oldPosition)
    , m_newPosition(this->annotation()->position())
{
    setText(QCoreApplication::translate("QObject", "Move Note"));
}

void NoteMoveCommand::redo()
{
    moveNoteTo(m_newPosition);
}

void NoteMoveCommand::undo()
{
    moveNoteTo(m_oldPosition);
}

void NoteMoveCommand::moveNoteTo(const PdfPoint &point)
{
    AnnotationService *service = annotationService();
    if (!service) {
        setObsolete(true);
        return;
    }
    QString uid = getCurrentNoteUid();
    // An empty uid marks the first run.
    const bool rerun = !uid.isEmpty();
    if (!rerun) {
        uid = annotation()->uuid();
        setCurrentNoteUid(uid);
    }
    // A rerun brings the note's tab forward first; without a tab it changes
    // nothing.
    if (rerun && !gotoAnnotationTabAt(point)) {
        // An obsolete command is dropped by the undo stack instead of staying as a dead step.
        setObsolete(true);
        return;
    }
    if (const Annotation::Pointer stored = service->fetch(uid))
        stored->setPosition(point);
}

} // namespace PdfViewerTools
