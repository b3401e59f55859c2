#pragma once

#include <QPointer>
#include <QUndoCommand>

#include "data/AnnotationService.h"
#include "data/Document.h"
#include "localData/Annotation.h"
#include "localData/PdfPoint.h"
#include "ui/details/PropertiesContextMapper.h"

namespace PdfViewerTools {

// What the viewer's annotation undo commands share: each brings the viewer
// tab of its document file forward (opening it when it was closed) before it
// acts, and finds its annotation through the undo context, because adding an
// annotation again stores a copy under a new uuid. A command that cannot act
// (its tab cannot be opened, the annotation store is gone) changes nothing
// and makes itself obsolete, so the undo stack drops it.
class AnnotationCommandBase : public QUndoCommand
{
public:
    AnnotationCommandBase(AnnotationService *annotationService, Document::Pointer document,
                          PropertiesContextMapper::UndoContext::Pointer undoContext,
                          Annotation::Pointer annotation);
    // Forgets this command's entry of the undo context.
    ~AnnotationCommandBase() override;

    Annotation::Pointer annotation() const { return m_annotation; }
    AnnotationService *annotationService() const { return m_annotationService.data(); }
    // Unique for the undo context's life.
    int commandLocId() const { return m_commandLocId; }

    // The uuid the command currently stands for; empty before its first run.
    QString getCurrentNoteUid();
    // The viewer tab showing the annotation's document file, or -1.
    int getCommandTabIndex() const;
    // Opens the tab when needed, scrolls the point into view unless shown
    // already and makes the tab current; false when no tab could be opened.
    bool gotoAnnotationTabAt(const PdfPoint &point);
    bool gotoAnnotationLocation();
    // Stores a copy under a new uuid and points every command that stood for
    // the previous uuid at the copy.
    void addAnnotation();
    // Unlinks the annotation and keeps a copy for a later add.
    void removeAnnotation();

protected:
    // The command's text for a highlight or a note; none for other kinds.
    void setTextForType(const char *highlightText, const char *noteText);
    void setCurrentNoteUid(const QString &uuid);
    void setAnnotation(const Annotation::Pointer &annotation) { m_annotation = annotation; }
    Document::Pointer document() const { return m_document; }
    // The stored annotation of the current uuid, else the command's own.
    Annotation::Pointer currentAnnotation();

private:
    static Annotation::Pointer keptCopy(const Annotation::Pointer &annotation,
                                        Annotation::CloneFlags flags);

    PropertiesContextMapper::UndoContext::Pointer m_undoContext;
    Annotation::Pointer m_annotation;
    Document::Pointer m_document;
    int m_commandLocId;
    QPointer<AnnotationService> m_annotationService;
};

} // namespace PdfViewerTools
