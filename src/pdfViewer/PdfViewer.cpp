/*
 * Joins one file of a document to the widget that shows it, and both to the undo stack, the
 * reading-place service and the event log. Annotation changes, whether asked for through the
 * viewer or signalled by the widget, become undo commands that reach the stack only while a
 * document is held. View changes are recorded as the widget signals them, compared again on save
 * and put back on restore. The document is observed and can be removed while the viewer lives on,
 * so code that uses m_document has to allow for null.
 */
#include "PdfViewer.h"

#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QUndoStack>
#include <QVBoxLayout>

#include "data/QueuedObserverHandOver.h"
#include "data/sync/RecentlyReadService.h"
#include "libCorvanta/WindowManagementUtils.h"
#include "localData/EventDecorator.h"
#include "localData/NoteCollection.h"
#include "localData/PdfHighlight.h"
#include "localData/PdfViewStateMapper.h"
#include "pdfViewer/AnnotationAddCommand.h"
#include "pdfViewer/AnnotationRemoveCommand.h"
#include "pdfViewer/EventLogPageChanges.h"
#include "pdfViewer/FindPreviousNextWidget.h"
#include "pdfViewer/NoteEditCommand.h"
#include "pdfViewer/NoteEditTool.h"
#include "pdfViewer/NoteMoveCommand.h"
#include "pdfViewer/PdfWidgetImpl.h"
#include "pdfViewer/ViewerAnnotationCollection.h"
#include "services/profile/IProfileService.h"
#include "shared/log/ApplicationLog.h"
#include "shared/system/Platform.h"

PdfViewer::PdfViewer(Document::Pointer document,
                     PropertiesContextMapper::UndoContext::Pointer undoContext,
                     QUndoStack *undoStack, const QString &hash, const QString &fileName,
                     PdfViewStateMapper *viewStateMapper, AnnotationService *annotationService,
                     const QSharedPointer<RecentlyReadService> &recentlyReadService,
                     QWidget *parent)
    : QWidget(parent)
    , m_document(std::move(document))
    , m_hash(hash)
    , m_eventDecorator(new EventDecorator(EventLog::noOpLog()))
    , m_widget(new PdfWidgetImpl(this, m_eventDecorator.data(), nullptr))
    , m_undoContext(std::move(undoContext))
    , m_undoStack(undoStack)
    , m_viewStateMapper(viewStateMapper)
    , m_annotationService(annotationService)
    , m_noteCollection(new NoteCollection)
    , m_pageChanges(new EventLogPageChanges(this))
    , m_viewerAnnotations(new ViewerAnnotationCollection)
    , m_recentlyReadService(recentlyReadService)
    , m_handOver(new QueuedObserverHandOver(this, this))
{
    // Set before observeDocument(), so that the hand-over is already in place when the first
    // document notification can arrive.
    setThreadHandOver(m_handOver.data());
    LOG << "creating viewer for" << fileName << "hash" << hash;

    observeDocument(m_document.data());
    // Events for m_widget pass through eventFilter() first, which is how full-screen keys are
    // noticed while the widget has the focus.
    m_widget->installEventFilter(this);
    if (Platform::stylingOperatingSystem() == Platform::Mac)
        m_widget->setFrameShape(QFrame::NoFrame);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_widget);

    m_widget->setFileName(fileName);

    // The widget is given m_viewerAnnotations, not the note collection itself. That wrapper takes
    // the user's notes here and the entity annotations later in setEntityAnnotations(), so either
    // can change without the widget being given a new collection.
    m_noteCollection->setFilter(NoteCollection::ShowNotes | NoteCollection::ShowHighlights);
    m_noteCollection->setAnnotationService(annotationService);
    m_noteCollection->setDocument(m_document);
    m_noteCollection->setFileHash(hash);
    m_viewerAnnotations->setUserAnnotations(m_noteCollection);
    m_widget->setNoteCollection(m_viewerAnnotations);

    // Connected last: signals the widget emits during the setup above reach none of these slots.
    connect(m_widget, &PdfWidget::noteMoved, this, &PdfViewer::noteMoved);
    connect(m_widget, &PdfWidget::noteTextChanged, this, &PdfViewer::noteTextChanged);
    connect(m_widget->searchBar(), &FindPreviousNextWidget::findPrevious, this,
            &PdfViewer::findPrevious);
    connect(m_widget->searchBar(), &FindPreviousNextWidget::findNext, this, &PdfViewer::findNext);
    connect(m_widget, &PdfWidget::currentPageChanged, m_pageChanges.data(),
            &EventLogPageChanges::currentPageChanged);
    connect(m_widget, &PdfWidget::markDocumentAsRead, this, &PdfViewer::markDocumentAsRead);
    connect(m_widget, &PdfWidget::viewStateChanged, this, &PdfViewer::recordReadState);

    if (const IProfileService::Pointer profiles = IProfileService::instance())
        profiles->getSelfProfile();
}

// The local copy keeps the document alive until it is no longer observed. The widget is deleted by
// hand because a child widget would otherwise go in the QWidget destructor, which runs after the
// members of this class, the event decorator among them, are destroyed.
PdfViewer::~PdfViewer()
{
    // Cleared first: stopping to observe calls onDocumentRemoved back.
    const Document::Pointer document = m_document;
    m_document.reset();
    unobserveDocument(document.data());
    // Before the event decorator it records through.
    delete m_widget;
}

PdfWidget *PdfViewer::pdfWidget() const
{
    return m_widget;
}

QString PdfViewer::fileName() const
{
    return m_widget->fileName();
}

// Finds the shown file by its hash among the document's files; the first match wins. The result is
// empty without a document and also when the document no longer lists a file with that hash, so
// callers must test it.
Option<DocumentFile> PdfViewer::documentFile() const
{
    if (!m_document)
        return {};
    const QList<DocumentFile> files = m_document->files();
    for (const DocumentFile &file : files) {
        if (file.hash() == m_hash)
            return file;
    }
    return {};
}

// Needs a document, since m_document is used without a test; save() and restoreViewState() check
// it before they call this.
DocumentFile::Id PdfViewer::fileId() const
{
    return DocumentFile::Id(int(m_document->id()), m_hash);
}

// Annotations

bool PdfViewer::canAnnotateDocument() const
{
    return m_document && m_document->isSaved() && !m_document->isReadOnly();
}

// The default colour passed to create() is only a starting value, replaced at once by the note
// tool's current colour. Without a profile service the highlight keeps no profile id from here.
// The returned annotation is the one addAnnotation() settles on, which need not be the object
// built here.
Annotation::Pointer PdfViewer::createHighlight(const QList<PdfRect> &region)
{
    Annotation::Pointer highlight(PdfHighlight::create(region, m_hash, QString(), QDateTime(),
                                                       Annotation::Linked, QString(),
                                                       Annotation::defaultColor())
                                          .data());
    highlight->setColor(PdfViewerTools::NoteEditTool::colorForNewAnnotations());
    if (const IProfileService::Pointer profiles = IProfileService::instance())
        highlight->setProfileUuid(profiles->selfUuid());
    return addAnnotation(highlight);
}

Annotation::Pointer PdfViewer::createNote(const PdfPoint &position, const QString &text)
{
    // Taken once, so that both time arguments of the new note hold the same instant, in UTC.
    const QDateTime now = QDateTime::currentDateTime().toUTC();
    Annotation::Pointer note(PdfNote::create(position, m_hash, QString(), now, now, QString(), text,
                                             Annotation::defaultColor(), Annotation::Linked)
                                     .data());
    note->setColor(PdfViewerTools::NoteEditTool::colorForNewAnnotations());
    if (const IProfileService::Pointer profiles = IProfileService::instance())
        note->setProfileUuid(profiles->selfUuid());
    return addAnnotation(note);
}

// Returns the annotation held by the command after it ran, or the one passed in when there is no
// document or the command did not stay on the stack. Callers should go on with the returned
// pointer.
Annotation::Pointer PdfViewer::addAnnotation(Annotation::Pointer annotation)
{
    auto *command = new PdfViewerTools::AnnotationAddCommand(m_annotationService.data(), m_document,
                                                             m_undoContext, annotation);
    if (!m_document) {
        delete command;
        return annotation;
    }
    // Read before the push, because push() runs the command and may delete it; the pointer must
    // not be used afterwards.
    const int commandId = command->commandLocId();
    m_undoStack->push(command);
    // The stack deletes a command that could not store anything: only the
    // top command, found by its id, is known to be alive.
    const int top = m_undoStack->index() - 1;
    const auto *pushed = top >= 0
            ? dynamic_cast<const PdfViewerTools::AnnotationCommandBase *>(m_undoStack->command(top))
            : nullptr;
    if (pushed && pushed->commandLocId() == commandId)
        return pushed->annotation();
    return annotation;
}

void PdfViewer::removeAnnotation(const Annotation::Pointer &annotation)
{
    if (!annotation || annotation->isUnlinked())
        return;
    execCommandIfDocument(new PdfViewerTools::AnnotationRemoveCommand(
            m_annotationService.data(), m_document, m_undoContext, annotation));
}

// The widget reports a move together with the position before it, which is handed on so that the
// command has the old place as well as the note.
void PdfViewer::noteMoved(const PdfNote::Pointer &note, const PdfPoint &oldPosition)
{
    if (!note)
        return;
    execCommandIfDocument(new PdfViewerTools::NoteMoveCommand(
            m_annotationService.data(), m_document, m_undoContext, Annotation::Pointer(note.data()),
            oldPosition));
}

void PdfViewer::noteTextChanged(const Annotation::Pointer &note, const QString &oldText)
{
    if (!note)
        return;
    execCommandIfDocument(new PdfViewerTools::NoteEditCommand(
            m_annotationService.data(), m_document, m_undoContext, note, oldText));
}

// Takes ownership of the command: the stack owns it after push(), which also runs it at once, and
// without a document it is deleted unrun. Callers must not touch the pointer afterwards.
void PdfViewer::execCommandIfDocument(QUndoCommand *command)
{
    if (m_document)
        m_undoStack->push(command);
    else
        delete command;
}

// Reading place

void PdfViewer::recordReadState()
{
    if (!m_document || m_document->id() == 0 || !m_recentlyReadService)
        return;
    // Besides a document with a non-zero id, the shown file must still belong to it; otherwise
    // nothing is recorded.
    const Option<DocumentFile> file = documentFile();
    if (!file)
        return;
    const PdfViewState current = m_widget->viewState();
    // Built afresh from the position, zoom and rotation of the widget's state, then given the file
    // id, time and status that make it a record for this file.
    PdfViewState state(current.position().point(), current.position().pageNumber(),
                       current.zoomMode(), current.zoomFactor(), current.rotation());
    state.setFileId(DocumentFile::Id(int(m_document->id()), file.value().hash()));
    state.setTimestamp(QDateTime::currentDateTimeUtc());
    state.setStatus(QStringLiteral("ObjectCreated"));
    m_recentlyReadService->record(state);
}

// Without a document nothing is saved at all. With one, m_widget->save() runs in every case, while
// the reading place is written only if its conditions hold.
void PdfViewer::save()
{
    if (!m_document)
        return;
    if (m_viewStateMapper && m_document->id() != 0 && m_recentlyReadService) {
        PdfViewState current = m_widget->viewState();
        // Compared as the state of this file: the widget's own state names
        // no file, and would never equal a stored one.
        current.setFileId(fileId());
        const Option<PdfViewState> stored = m_recentlyReadService->findByFileId(fileId());
        // With no stored state for the file, or one that is spatially equal, this block writes
        // nothing. The timestamp is set only after the comparison, so an unchanged place keeps its
        // stored time.
        if (stored && !stored.value().equalSpatially(current)) {
            current.setTimestamp(QDateTime::currentDateTimeUtc());
            current.setStatus(QStringLiteral("ObjectCreated"));
            m_viewStateMapper->save(current);
            m_recentlyReadService->record(current);
        }
    }
    m_widget->save();
}

// The early returns leave m_firstRestore set, so the fitted start waits for the first call that
// finds a stored state. Later calls apply the stored state unchanged.
void PdfViewer::restoreViewState()
{
    if (!m_document || m_document->id() == 0 || !m_recentlyReadService)
        return;
    const Option<PdfViewState> stored = m_recentlyReadService->findByFileId(fileId());
    if (!stored)
        return;
    PdfViewState state = stored.value();
    if (m_firstRestore) {
        // A new tab starts fitted to the width, at the stored height.
        m_firstRestore = false;
        // Page, height and rotation survive, zoom and sideways shift do not: a state stored at
        // page 4, point (120, 300), zoom 2.5 is shown at page 4, point (0, 300), fitted to the
        // width with factor 1.
        state.setZoomMode(PdfViewState::FitWidth);
        state.setZoomFactor(1.0f);
        state.setPosition(
                PdfPoint(state.position().pageNumber(), QPointF(0, state.position().point().y())));
    }
    m_widget->setViewState(state);
}

void PdfViewer::markDocumentAsRead()
{
    if (m_document)
        m_document->setFieldValue(DocumentEnums::ReadField, true);
}

// The search bar belongs to m_widget, but its signals come to the viewer, which passes them back
// to the widget's search.
void PdfViewer::findPrevious()
{
    m_widget->findPreviousMatch();
}

void PdfViewer::findNext()
{
    m_widget->findNextMatch();
}

void PdfViewer::openTarget(const PdfLinkTarget &target)
{
    m_widget->openTarget(target);
}

// The widget got the decorator at construction, with a no-op log behind it. Swapping the log
// inside the decorator therefore redirects the widget's events without touching the widget; page
// changes have their own reference and must be switched too.
void PdfViewer::setEventLog(EventLog *log)
{
    m_pageChanges->setEventLog(log);
    m_eventDecorator->setLog(log);
}

void PdfViewer::setEntityAnnotations(const QSharedPointer<AnnotationCollection> &collection)
{
    m_viewerAnnotations->setEntityAnnotations(collection);
}

// Full screen

bool PdfViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_widget)
        return false;
    const bool fullScreen = WindowManagementUtils::isWindowFullScreen(window());
    // In full screen these two events are kept from m_widget: returning true ends their delivery,
    // and an ignored close event means the close is refused.
    if (fullScreen
        && (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Close)) {
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked out so that it cannot spoil the exact comparisons below. Any
        // other extra modifier does: Ctrl+Shift+Return matches neither case.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        // Ctrl+F is the window's Find, never full screen.
        const bool control = modifiers == Qt::ControlModifier;
        const bool plain = modifiers == Qt::NoModifier;
        // Escape counts only in full screen, whereas F11 and Ctrl+Return ask for the toggle in
        // either state. The key is not consumed, so m_widget still receives it after the signal.
        if ((key->key() == Qt::Key_Escape && plain && fullScreen)
            || (key->key() == Qt::Key_F11 && plain) || (key->key() == Qt::Key_Return && control))
            emit toggleFullScreenRequested();
    }
    return false;
}

void PdfViewer::deactivateFullScreen()
{
    emit toggleFullScreenRequested();
}

// Notices about a document other than the held one are ignored, as are repeated ones, since
// m_document is null after the first.
void PdfViewer::onDocumentRemoved(const Document::Pointer &document)
{
    if (!m_document || document.data() != m_document.data())
        return;
    // Cleared first: stopping to observe calls this again.
    m_document.reset();
    unobserveDocument(document.data());
    // Passes the pointer just cleared, so the note collection is left without a document as well.
    m_noteCollection->setDocument(m_document);
}

#include "moc_PdfViewer.cpp"
