/*
 * Builds the page view's parts, connects them, and handles opening and closing files, note
 * collections and the read status. The constructor creates backend, renderer, text selector,
 * action bar, note editor and tools, then joins them by signals. Opening a file closes the old
 * one, lets the backend load the new one and lays it out in documentChanged(), which resets
 * whatever was derived from the previous pages. Changes in the note collection or finished page
 * renderings only request a repaint. The read status depends on a focus timer followed by a
 * comparison of scroll offset and canvas height.
 */
#include "PdfWidgetImpl.h"

#include <QFocusEvent>
#include <QScrollBar>

#include "localData/AnnotationCollection.h"
#include "pdfViewer/AnnotationSelectionModel.h"
#include "pdfViewer/Annotator.h"
#include "pdfViewer/FindPreviousNextWidget.h"
#include "pdfViewer/InputDialogPasswordProvider.h"
#include "pdfViewer/NoteEditTool.h"
#include "pdfViewer/NoteMoveTool.h"
#include "pdfViewer/PdfBackend.h"
#include "pdfViewer/PdfRenderer.h"
#include "pdfViewer/RectangleHighlightTool.h"
#include "pdfViewer/ViewerSelectionActionBar.h"
#include "shared/eventloop/UpdateTimer.h"
#include "shared/settings/ShippedResources.h"
#include "shared/settings/Settings.h"
#include "ui/details/NoteEditor.h"

namespace {

QImage pdfWidgetLoadImage(ShippedResources::Resource image)
{
    // A resource that is not found gives a null image, which makes noteIconSize() 0 x 0. The
    // format is named explicitly, so the file's suffix does not matter.
    const QString path = ShippedResources::find(image);
    return path.isEmpty() ? QImage() : QImage(path, "PNG");
}

} // namespace

PdfWidgetImpl::PdfWidgetImpl(Annotator *annotator, EventLog *eventLog, QWidget *parent)
    : PdfWidget(parent)
    , m_annotator(annotator)
    , m_messageTimer(new QTimer(this))
    , m_noteDetailImage(pdfWidgetLoadImage(ShippedResources::StickyNoteDetailImage))
    , m_noteColorImage(pdfWidgetLoadImage(ShippedResources::StickyNoteColorImage))
    , m_backend(PdfBackend::createBackend())
    , m_renderer(new PdfRenderer(m_backend.data(), this))
    , m_zoomMode(PdfWidget::defaultZoomMode())
    , m_eventLog(eventLog)
    , m_viewStateTimer(new UpdateTimer())
{
    // The selector comes from the backend and is replaced whenever a document is opened, closed or
    // changed, so no one may keep the raw pointer.
    m_textSelector.reset(m_backend->createTextSelector());
    connect(m_backend.data(), &PdfBackend::error, this, &PdfWidgetImpl::showMessage);

    setAttribute(Qt::WA_MouseTracking);
    m_messageTimer->setObjectName(QStringLiteral("messageTimer"));
    connect(m_messageTimer, &QTimer::timeout, this, &PdfWidgetImpl::dimMessage);
    // Qt no longer clears the viewport before painting, so the paint code has to cover every pixel
    // it is asked to draw.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

    m_actionBar.reset(new ViewerSelectionActionBar(eventLog, viewport()));
    // The annotator is called during construction and must already be able to answer. A null one
    // counts as unable to annotate.
    m_actionBar->setAnnotationEnabled(annotator && annotator->canAnnotateDocument());
    connect(m_actionBar.data(), &ViewerSelectionActionBar::colorChanged, this,
            &PdfWidgetImpl::colorChanged);

    m_linkCache.setMaxCost(100);
    createContextMenu();
    setColorMenuEnabled(false);

    m_noteEditor = new NoteEditor(NoteEditor::Options(), viewport());
    // Queued, so removeNote() runs from the event loop after the editor has finished emitting, not
    // in the middle of the editor's own code.
    connect(m_noteEditor, &NoteEditor::deleteThisNote, this, &PdfWidgetImpl::removeNote,
            Qt::QueuedConnection);
    m_rectangleHighlightTool.reset(new PdfViewerTools::RectangleHighlightTool(this, annotator));
    m_noteMoveTool.reset(new PdfViewerTools::NoteMoveTool(this));
    // Takes the note editor, which therefore has to be created first.
    m_noteEditTool.reset(new PdfViewerTools::NoteEditTool(this, m_noteEditor, annotator));
    connect(m_noteEditTool.data(), &PdfViewerTools::NoteEditTool::noteTextChanged, this,
            &PdfWidget::noteTextChanged);

    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);

    // Scroll bar changes only schedule an update; viewStateChanged() goes out when the timer fires
    // its own signal.
    connect(m_viewStateTimer.data(), &UpdateTimer::update, this, &PdfWidget::viewStateChanged);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, m_viewStateTimer.data(),
            &UpdateTimer::scheduleUpdate);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_viewStateTimer.data(),
            &UpdateTimer::scheduleUpdate);

    connect(m_renderer, &PdfRenderer::updateReady, this, &PdfWidgetImpl::rendererUpdateReady);
    m_renderer->setDevicePixelRatio(window()->devicePixelRatio());
    m_renderer->setViewSize(viewport()->size());

    setToolMode(FlowSelectionMode);
    if (!qFuzzyCompare(m_renderer->renderingScaleFactor(), 1.0))
        m_renderer->setRenderingScaleFactor(1.0);

    // QWidget::update() is overloaded; QOverload<> picks the version without arguments, which
    // repaints the whole viewport.
    connect(m_actionBar.data(), &ViewerSelectionActionBar::infoPopoverActiveChanged, viewport(),
            QOverload<>::of(&QWidget::update));
    connect(m_renderer, &PdfRenderer::contentMoved, this,
            &PdfWidgetImpl::updateActionBarSelectionRect);
    connect(m_actionBar.data(), &ViewerSelectionActionBar::addHighlightClicked, this,
            &PdfWidgetImpl::addHighlightFromSelection);
    connect(m_actionBar.data(), &ViewerSelectionActionBar::addNoteClicked, this,
            &PdfWidgetImpl::addNoteFromSelection);
    connect(m_actionBar.data(), &ViewerSelectionActionBar::copyRequested, this,
            &PdfWidgetImpl::copy);
    connect(m_actionBar.data(), &ViewerSelectionActionBar::addRectHighlightClicked, this,
            &PdfWidgetImpl::addRectHighlightFromSelection);
    connect(m_actionBar.data(), &ViewerSelectionActionBar::removeHighlight, this,
            &PdfWidgetImpl::removeHighlight);
    // The selection model belongs to the base class, whose constructor has already created it.
    connect(annotationSelection().data(), &AnnotationSelectionModel::selectionChanged, this,
            &PdfWidgetImpl::annotationsSelected);
    connect(searchBar(), &FindPreviousNextWidget::closeClicked, annotationSelection().data(),
            &AnnotationSelectionModel::clear);
    connect(searchBar(), &FindPreviousNextWidget::matchStateChanged, this,
            &PdfWidgetImpl::updateSearchBarVisibility);

    using SignalSlot = QPair<const char *, const char *>;
    // Kept as a list so that setNoteCollection() can move the same connections from one collection
    // to the next. The signatures are strings matched at run time: a renamed signal or slot still
    // compiles but no longer connects.
    m_noteCollectionSignals
            << SignalSlot(SIGNAL(annotationAdded(Annotation::Pointer)), SLOT(annotationsChanged()))
            << SignalSlot(SIGNAL(annotationRemoved(Annotation::Pointer)),
                          SLOT(annotationsChanged()))
            << SignalSlot(SIGNAL(annotationModified(Annotation::Pointer,
                                                    Annotation::ChangeDetails)),
                          SLOT(annotationsChanged()));

    m_readTimer.setSingleShot(true);
    // 30 seconds in one stretch: focus lost after 20 seconds stops the timer, and the next focus
    // starts the full interval again.
    m_readTimer.setInterval(30000);
    connect(&m_readTimer, &QTimer::timeout, this, &PdfWidgetImpl::startCheckingIfRead);
}

PdfWidgetImpl::~PdfWidgetImpl()
{
    // Must come before the renderer is deleted, because closeDocument() resets it.
    closeDocument();
    // The renderer works on the backend: it goes first, not with the
    // children after the members.
    delete m_renderer;
    m_renderer = nullptr;
}

// Document

void PdfWidgetImpl::setFileName(const QString &fileName)
{
    // Also clears m_fileName, so the new name can only be set afterwards.
    closeDocument();
    m_fileName = fileName;
    InputDialogPasswordProvider passwordProvider(this);
    // Failures arrive as the backend's error(), shown as a message.
    m_backend->openFile(fileName, &passwordProvider);
    // Runs after a failed open too, so page count and scroll range follow whatever the backend
    // then reports.
    documentChanged();
}

void PdfWidgetImpl::documentChanged()
{
    m_renderer->reset();
    m_textSelector.reset(m_backend->createTextSelector());
    m_pageCount = m_backend->pageCount();
    m_pageNumber = 1;
    updateScrollBarRange();
    // A fit mode fits the new pages, not those of the last document.
    updateZoom();
}

void PdfWidgetImpl::closeDocument()
{
    m_backend->close();
    m_renderer->reset();
    m_textSelector.reset(m_backend->createTextSelector());
    m_fileName.clear();
    m_linkCache.clear();
}

bool PdfWidgetImpl::isChangeEnabled() const
{
    return m_backend ? m_backend->isChangeEnabled() : true;
}

void PdfWidgetImpl::save()
{
    // Only a note still open in the editor has text to commit; with the editor hidden this does
    // nothing.
    if (m_noteEditor->isVisible())
        m_noteEditor->save();
}

void PdfWidgetImpl::setNoteCollection(const QSharedPointer<AnnotationCollection> &collection)
{
    // Disconnecting first keeps the old collection from triggering repaints and, when the same
    // collection is set again, keeps its slots from being connected twice. Null just detaches.
    if (m_noteCollection)
        m_noteCollectionSignals.disconnectAll(m_noteCollection.data(), this);
    if (collection)
        m_noteCollectionSignals.connectAll(collection.data(), this);
    m_noteCollection = collection;
    viewport()->update();
}

void PdfWidgetImpl::annotationsChanged()
{
    viewport()->update();
}

void PdfWidgetImpl::rendererUpdateReady(int page)
{
    viewport()->update(m_renderer->pageRectInViewport(page));
}

// Read status

void PdfWidgetImpl::setMarkAsReadTimeout(int ms)
{
    // On a running timer Qt starts the countdown again with the new interval.
    m_readTimer.setInterval(ms);
}

void PdfWidgetImpl::focusInEvent(QFocusEvent *event)
{
    PdfWidget::focusInEvent(event);
    if (m_readTimerPending)
        m_readTimer.start();
}

void PdfWidgetImpl::focusOutEvent(QFocusEvent *event)
{
    PdfWidget::focusOutEvent(event);
    m_noteMoveTool->focusLost();
    // Has to be read before stop(), after which isActive() is false. Once the timer has fired this
    // stores false, so later focus changes do not start it again.
    m_readTimerPending = m_readTimer.isActive();
    m_readTimer.stop();
}

void PdfWidgetImpl::startCheckingIfRead()
{
    m_readTimerPending = false;
    updateReadStatus();
}

void PdfWidgetImpl::updateReadStatus()
{
    const double previous = m_maxVerticalOffset;
    // Advances even when the setting is off, so switching it on later does not report a crossing
    // that has already happened.
    m_maxVerticalOffset = qMax(previous, m_renderer->verticalOffset());
    // With a canvas 10000 high the threshold is about 6000: moving from 5000 to 6100 emits the
    // signal, going on to 7000 does not, since the previous maximum is already beyond it. An empty
    // canvas with offset 0 never passes.
    const double threshold = m_renderer->canvasHeight() * double(0.6f);
    // Only the first time the furthest point read crosses 60 %.
    if (previous <= threshold && m_maxVerticalOffset > threshold
        && Settings::global()->value(Settings::General_AutomaticDocumentMarkAsRead).toBool())
        emit markDocumentAsRead();
}

#include "moc_PdfWidgetImpl.cpp"
