#pragma once

#include "pdfViewer/AnnotationCommandBase.h"

namespace PdfViewerTools {

// Adding a highlight or a note: redo stores a copy under a new uuid, undo
// unlinks it.
class AnnotationAddCommand : public AnnotationCommandBase
{
public:
    AnnotationAddCommand(AnnotationService *annotationService, Document::Pointer document,
                         PropertiesContextMapper::UndoContext::Pointer undoContext,
                         Annotation::Pointer annotation);

    void redo() override;
    void undo() override;
};

} // namespace PdfViewerTools
