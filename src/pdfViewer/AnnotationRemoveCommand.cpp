/*
 * The reverse of adding: redo runs removeAnnotation(), which keeps a copy in the command, and undo
 * has addAnnotation() store a clone of that copy and redirect the commands that stood for the
 * removed annotation.
 */
#include "AnnotationRemoveCommand.h"

namespace PdfViewerTools {

AnnotationRemoveCommand::AnnotationRemoveCommand(
        AnnotationService *annotationService, Document::Pointer document,
        PropertiesContextMapper::UndoContext::Pointer undoContext, Annotation::Pointer annotation)
    : AnnotationCommandBase(annotationService, std::move(document), std::move(undoContext),
                            std::move(annotation))
{
    setTextForType(QT_TRANSLATE_NOOP("QObject", "Remove Highlight"),
                   QT_TRANSLATE_NOOP("QObject", "Remove Note"));
}

void AnnotationRemoveCommand::redo()
{
    removeAnnotation();
}

void AnnotationRemoveCommand::undo()
{
    addAnnotation();
}

} // namespace PdfViewerTools
