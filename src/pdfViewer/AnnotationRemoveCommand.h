#pragma once

#include "pdfViewer/AnnotationCommandBase.h"

namespace PdfViewerTools {

// Removing a highlight or a note: redo unlinks it, undo stores a copy under
// a new uuid.
class AnnotationRemoveCommand : public AnnotationCommandBase
{
public:
    AnnotationRemoveCommand(AnnotationService *annotationService, Document::Pointer document,
                            PropertiesContextMapper::UndoContext::Pointer undoContext,
                            Annotation::Pointer annotation);

    void redo() override;
    void undo() override;
};

} // namespace PdfViewerTools
