#include "AnnotationAddCommand.h"

#include <QCoreApplication>

namespace PdfViewerTools {

AnnotationAddCommand::AnnotationAddCommand(
        AnnotationService *annotationService, Document::Pointer document,
        PropertiesContextMapper::UndoContext::Pointer undoContext, Annotation::Pointer annotation)
    : AnnotationCommandBase(annotationService, std::move(document), std::move(undoContext),
                            std::move(annotation))
{
    const Annotation::Type type = this->annotation()->type();
    if (type == Annotation::HighlightType)
        setText(QCoreApplication::translate("QObject", "Add Highlight"));
    else if (type == Annotation::NoteType)
        setText(QCoreApplication::translate("QObject", "Add Note"));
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
