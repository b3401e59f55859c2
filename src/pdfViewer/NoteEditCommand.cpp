/*
 * Keeps the text from before and after the edit; redo and undo both go through setNewText, which
 * finds the note again, brings its tab forward and sets the text.
 */
#include "NoteEditCommand.h"

#include <QCoreApplication>

namespace PdfViewerTools {

// The new text is read through this->annotation() because the parameter of that name has been
// moved from by then.
NoteEditCommand::NoteEditCommand(AnnotationService *annotationService, Document::Pointer document,
                                 PropertiesContextMapper::UndoContext::Pointer undoContext,
                                 Annotation::Pointer annotation, const QString &oldText)
    : AnnotationCommandBase(annotationService, std::move(document), std::move(undoContext),
                            std::move(annotation))
    , m_oldText(oldText)
    , m_newText(this->annotation()->note())
{
    setText(QCoreApplication::translate("QObject", "Edit note"));
}

void NoteEditCommand::redo()
{
    setNewText(m_newText);
}

void NoteEditCommand::undo()
{
    setNewText(m_oldText);
}

void NoteEditCommand::setNewText(const QString &text)
{
    // An undo stack deletes a command marked obsolete instead of keeping a step that can no longer
    // run.
    if (!annotationService()) {
        setObsolete(true);
        return;
    }
    if (getCurrentNoteUid().isEmpty())
        setCurrentNoteUid(annotation()->uuid());
    // The note may have been stored again under a new uuid since.
    const Annotation::Pointer note = currentAnnotation();
    if (!gotoAnnotationTabAt(note->position())) {
        setObsolete(true);
        return;
    }
    note->setNote(text);
}

} // namespace PdfViewerTools
