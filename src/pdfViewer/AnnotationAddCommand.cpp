/*
 * Binds the shared steps of the base class to adding: the first redo and each later one run
 * addAnnotation(), and undo runs removeAnnotation(), whose kept copy the next redo stores.
 */
#include "AnnotationAddCommand.h"

namespace PdfViewerTools {

AnnotationAddCommand::AnnotationAddCommand(
        AnnotationService *annotationService, Document::Pointer document,
        PropertiesContextMapper::UndoContext::Pointer undoContext, Annotation::Pointer annotation)
    : AnnotationCommandBase(annotationService, std::move(document), std::move(undoContext),
                            std::move(annotation))
{
    setTextForType(QT_TRANSLATE_NOOP("QObject", "Add Highlight"),
                   QT_TRANSLATE_NOOP("QObject", "Add Note"));
}

void AnnotationAddCommand::redo()
{
    addAnnotation();
}

void AnnotationAddCommand::undo()
{
    removeAnnotation();
}

} // namespace PdfViewerTools
