#pragma once

#include "pdfViewer/AnnotationCommandBase.h"

namespace PdfViewerTools {

// A note dragged to another place, made after the fact: the note already
// stands at its new position when the command is built. Acts on the stored
// note of its current uuid, so it follows the note when it is added again.
class NoteMoveCommand : public AnnotationCommandBase
{
public:
    NoteMoveCommand(AnnotationService *annotationService, Document::Pointer document,
                    PropertiesContextMapper::UndoContext::Pointer undoContext,
                    Annotation::Pointer annotation, const PdfPoint &oldPosition);

    void redo() override;
    void undo() override;
    void moveNoteTo(const PdfPoint &point);

private:
    PdfPoint m_oldPosition;
    PdfPoint m_newPosition;
};

} // namespace PdfViewerTools
