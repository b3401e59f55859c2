#pragma once

#include "pdfViewer/AnnotationCommandBase.h"

namespace PdfViewerTools {

// A change of a note's text, made after the fact: the note already holds the
// new text when the command is built.
class NoteEditCommand : public AnnotationCommandBase
{
public:
    NoteEditCommand(AnnotationService *annotationService, Document::Pointer document,
                    PropertiesContextMapper::UndoContext::Pointer undoContext,
                    Annotation::Pointer annotation, const QString &oldText);

    void redo() override;
    void undo() override;
    void setNewText(const QString &text);

private:
    QString m_oldText;
    QString m_newText;
};

} // namespace PdfViewerTools
