#pragma once

#include <QPointer>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QWidget>

#include "data/Document.h"
#include "data/DocumentFile.h"
#include "data/DocumentObserver.h"
#include "localData/PdfNote.h"
#include "pdfViewer/Annotator.h"
#include "shared/utils/Option.h"
#include "ui/details/PropertiesContextMapper.h"

class AnnotationCollection;
class AnnotationService;
class EventDecorator;
class EventLog;
class EventLogPageChanges;
class NoteCollection;
class PdfLinkTarget;
class PdfViewStateMapper;
class PdfWidget;
class PdfWidgetImpl;
class QUndoCommand;
class QueuedObserverHandOver;
class QUndoStack;
class RecentlyReadService;
class ViewerAnnotationCollection;

// The content of one PDF tab of the main window: one attached file of one
// library document in a viewer widget. Every annotation made in the viewer
// becomes an undo command on the application's undo stack; the tab also keeps
// the last-read place of its file, marks the document read, asks for full
// screen by key and records page usage events.
class PdfViewer : public QWidget, public Annotator, public DocumentObserver
{
    Q_OBJECT

public:
    PdfViewer(Document::Pointer document, PropertiesContextMapper::UndoContext::Pointer undoContext,
              QUndoStack *undoStack, const QString &hash, const QString &fileName,
              PdfViewStateMapper *viewStateMapper, AnnotationService *annotationService,
              const QSharedPointer<RecentlyReadService> &recentlyReadService,
              QWidget *parent = nullptr);
    ~PdfViewer() override;

    PdfWidget *pdfWidget() const;
    QString fileName() const;
    QString hash() const { return m_hash; }
    // Null once the document left the library.
    Document::Pointer document() const { return m_document; }
    // The document's first file of the tab's hash; nothing without either.
    Option<DocumentFile> documentFile() const;

    // Annotator
    bool canAnnotateDocument() const override;
    Annotation::Pointer createHighlight(const QList<PdfRect> &region) override;
    Annotation::Pointer createNote(const PdfPoint &position, const QString &text) override;
    void removeAnnotation(const Annotation::Pointer &annotation) override;

    // When the tab is left or closed: keeps where the reader is, when the
    // file has a stored place that differs.
    void save();
    // When the tab is entered; the first restore fits the width.
    void restoreViewState();
    // Null: usage events are dropped.
    void setEventLog(EventLog *log);
    void setEntityAnnotations(const QSharedPointer<AnnotationCollection> &collection);
    void deactivateFullScreen();
    // Pushes the command while the tab has a document, else deletes it.
    void execCommandIfDocument(QUndoCommand *command);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // DocumentObserver
    void onDocumentRemoved(const Document::Pointer &document) override;

public slots:
    void openTarget(const PdfLinkTarget &target);

signals:
    void toggleFullScreenRequested();

private slots:
    Annotation::Pointer addAnnotation(Annotation::Pointer annotation);
    void noteMoved(const PdfNote::Pointer &note, const PdfPoint &oldPosition);
    void noteTextChanged(const Annotation::Pointer &note, const QString &oldText);
    void markDocumentAsRead();
    void findPrevious();
    void findNext();
    void recordReadState();

private:
    DocumentFile::Id fileId() const;

    Document::Pointer m_document;
    QString m_hash;
    QScopedPointer<EventDecorator> m_eventDecorator;
    PdfWidgetImpl *m_widget;
    PropertiesContextMapper::UndoContext::Pointer m_undoContext;
    QUndoStack *m_undoStack;
    PdfViewStateMapper *m_viewStateMapper;
    QPointer<AnnotationService> m_annotationService;
    QSharedPointer<NoteCollection> m_noteCollection;
    QScopedPointer<EventLogPageChanges> m_pageChanges;
    QSharedPointer<ViewerAnnotationCollection> m_viewerAnnotations;
    QSharedPointer<RecentlyReadService> m_recentlyReadService;
    bool m_firstRestore = true;
    // Document changes made on other threads reach the tab on its own.
    QScopedPointer<QueuedObserverHandOver> m_handOver;
};
