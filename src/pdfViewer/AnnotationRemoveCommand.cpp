#include "AnnotationRemoveCommand.h"

#include <QCoreApplication>

namespace PdfViewerTools {

AnnotationRemoveCommand::AnnotationRemoveCommand(
        AnnotationService *annotationService, Document::Pointer document,
        PropertiesContextMapper::UndoContext::Pointer undoContext, Annotation::Pointer annotation)
    : AnnotationCommandBase(annotationService, std::move(document), std::move(undoContext),
                            std::move(annotation))
{
    const Annotation::Type type = this->annotation()->type();
    if (type == Annotation::HighlightType)
        setText(QCoreApplication::translate("QObject", "Remove Highlight"));
    else if (type == Annotation::NoteType)
        setText(QCoreApplication::translate("QObject", "Remove Note"));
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
