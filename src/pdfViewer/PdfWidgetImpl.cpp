#include "PdfWidgetImpl.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextOption>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "libCorvanta/StringUtils.h"
#include "libCorvanta/StyleUtils.h"
#include "localData/AnnotationCollection.h"
#include "localData/EntityAnnotation.h"
#include "localData/PdfHighlight.h"
#include "localData/PdfLinkTarget.h"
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
#include "services/profile/IProfileService.h"
#include "shared/eventloop/UpdateTimer.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/ShippedResources.h"
#include "shared/settings/Settings.h"
#include "shared/system/DesktopServices.h"
#include "shared/text/DateUtils.h"
#include "ui/AppStyle.h"
#include "ui/links/ExternalLinkHandler.h"
#include "ui/details/NoteEditor.h"
#include "ui/actions/SharedAction.h"
#include "ui/widgets/ColorMenuSelector.h"
#include "ui/widgets/SavedPainterState.h"

namespace {

const int pdfWidgetMaxZoomIndex = 7;
const double pdfWidgetMinZoom = 0.2;
const double pdfWidgetMaxZoom = 4.0;
const int pdfWidgetMessageDelay = 3000;
const int pdfWidgetMessageFadeStep = 50;

double pdfWidgetTotalArea(const QList<PdfRect> &rects)
{
    double area = 0;
    for (const PdfRect &rect : rects)
        area += rect.area();
    return area;
}

double pdfWidgetTotalArea(const QList<Annotation::Pointer> &annotations)
{
    double area = 0;
    for (const Annotation::Pointer &annotation : annotations)
        area += pdfWidgetTotalArea(annotation->region());
    return area;
}

// Filling the path paints the union once: overlapping pieces of one
// highlight must not darken each other under the multiply mode.
QPainterPath pdfWidgetUnionRectsAsPath(const QVector<QRect> &rects)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const QRect &rect : rects)
        path.addRect(QRectF(rect.left(), rect.top(), rect.right() - rect.left() + 1,
                            rect.bottom() - rect.top() + 1));
    return path;
}

QImage pdfWidgetLoadImage(ShippedResources::Resource image)
{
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
    m_textSelector.reset(m_backend->createTextSelector());
    connect(m_backend.data(), &PdfBackend::error, this, &PdfWidgetImpl::showMessage);

    setAttribute(Qt::WA_MouseTracking);
    m_messageTimer->setObjectName(QStringLiteral("messageTimer"));
    connect(m_messageTimer, &QTimer::timeout, this, &PdfWidgetImpl::dimMessage);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

    m_actionBar.reset(new ViewerSelectionActionBar(eventLog, viewport()));
    m_actionBar->setAnnotationEnabled(annotator && annotator->canAnnotateDocument());
    connect(m_actionBar.data(), &ViewerSelectionActionBar::colorChanged, this,
            &PdfWidgetImpl::colorChanged);

    m_linkCache.setMaxCost(100);
    createContextMenu();
    setColorMenuEnabled(false);

    m_noteEditor = new NoteEditor(NoteEditor::Options(), viewport());
    connect(m_noteEditor, &NoteEditor::deleteThisNote, this, &PdfWidgetImpl::removeNote,
            Qt::QueuedConnection);
    m_rectangleHighlightTool.reset(new PdfViewerTools::RectangleHighlightTool(this, annotator));
    m_noteMoveTool.reset(new PdfViewerTools::NoteMoveTool(this));
    m_noteEditTool.reset(new PdfViewerTools::NoteEditTool(this, m_noteEditor, annotator));
    connect(m_noteEditTool.data(), &PdfViewerTools::NoteEditTool::noteTextChanged, this,
            &PdfWidget::noteTextChanged);

    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);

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
    connect(annotationSelection().data(), &AnnotationSelectionModel::selectionChanged, this,
            &PdfWidgetImpl::annotationsSelected);
    connect(searchBar(), &FindPreviousNextWidget::closeClicked, annotationSelection().data(),
            &AnnotationSelectionModel::clear);
    connect(searchBar(), &FindPreviousNextWidget::matchStateChanged, this,
            &PdfWidgetImpl::updateSearchBarVisibility);

    using SignalSlot = QPair<const char *, const char *>;
    m_noteCollectionSignals
            << SignalSlot(SIGNAL(annotationAdded(Annotation::Pointer)), SLOT(annotationsChanged()))
            << SignalSlot(SIGNAL(annotationRemoved(Annotation::Pointer)),
                          SLOT(annotationsChanged()))
            << SignalSlot(SIGNAL(annotationModified(Annotation::Pointer,
                                                    Annotation::ChangeDetails)),
                          SLOT(annotationsChanged()));

    m_readTimer.setSingleShot(true);
    m_readTimer.setInterval(30000);
    connect(&m_readTimer, &QTimer::timeout, this, &PdfWidgetImpl::startCheckingIfRead);
}

PdfWidgetImpl::~PdfWidgetImpl()
{
    closeDocument();
    // The renderer works on the backend: it goes first, not with the
    // children after the members.
    delete m_renderer;
    m_renderer = nullptr;
}

int PdfWidgetImpl::zoomIndexFromLevel(double zoom)
{
    return qRound(std::log(zoom) / std::log(1.2));
}

double PdfWidgetImpl::zoomLevelFromIndex(int index)
{
    return std::pow(1.2, index);
}

// Document

void PdfWidgetImpl::setFileName(const QString &fileName)
{
    closeDocument();
    m_fileName = fileName;
    InputDialogPasswordProvider passwordProvider(this);
    // Failures arrive as the backend's error(), shown as a message.
    m_backend->openFile(fileName, &passwordProvider);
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
    if (m_noteEditor->isVisible())
        m_noteEditor->save();
}

void PdfWidgetImpl::setNoteCollection(const QSharedPointer<AnnotationCollection> &collection)
{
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

// Scrolling

void PdfWidgetImpl::updateScrollBarRange()
{
    const QSize canvas = m_renderer->convertCanvasToViewportUnits(
            QSizeF(m_renderer->canvasWidth(), m_renderer->canvasHeight()));
    verticalScrollBar()->setRange(0, qMax(0, canvas.height() - viewport()->height()));
    horizontalScrollBar()->setRange(0, qMax(0, canvas.width() - viewport()->width()));
}

void PdfWidgetImpl::resizeEvent(QResizeEvent *event)
{
    PdfWidget::resizeEvent(event);
    updateScrollBarRange();
    verticalScrollBar()->setPageStep(height());
    horizontalScrollBar()->setPageStep(width());
    m_renderer->setViewSize(viewport()->size());
    const bool widthChanged = event->oldSize().width() != event->size().width();
    const bool heightChanged = event->oldSize().height() != event->size().height();
    if ((m_zoomMode == PdfViewState::FitWidth && widthChanged)
        || (m_zoomMode == PdfViewState::FitPage && heightChanged))
        updateZoom();
}

void PdfWidgetImpl::scrollContentsBy(int dx, int dy)
{
    if (m_adjustingScrollBars)
        return;
    const bool messageShown = !m_message.isEmpty() && m_messageOpacity > 0;
    m_message.clear();
    m_renderer->setVerticalOffset(m_renderer->verticalOffset()
                                  - m_renderer->convertViewportToCanvasUnits(dy));
    m_renderer->setHorizontalOffset(m_renderer->horizontalOffset()
                                    - m_renderer->convertViewportToCanvasUnits(dx));
    if (!m_readTimerPending && !m_readTimer.isActive())
        updateReadStatus();
    updateCurrentPageNumber(-1);
    viewport()->scroll(dx, dy);
    // Scrolling moves the message's pixels along: repaint to drop them.
    if (messageShown)
        viewport()->update();
}

void PdfWidgetImpl::jumpTo(const QPointF &canvasPoint)
{
    const int x = m_renderer->convertCanvasToViewportUnits(canvasPoint.x());
    const int y = m_renderer->convertCanvasToViewportUnits(canvasPoint.y());
    horizontalScrollBar()->setValue(qMin(x, horizontalScrollBar()->maximum()));
    QScrollBar *vertical = verticalScrollBar();
    const int target = qMin(y, vertical->maximum());
    if (scrollMode() == InstantScroll) {
        vertical->setValue(target);
        return;
    }
    auto *animation = new QPropertyAnimation(vertical, "value", this);
    animation->setDuration(200);
    animation->setStartValue(vertical->value());
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PdfWidgetImpl::jumpToPoint(const PdfPoint &point, double fraction)
{
    if (!point.isValid())
        return;
    const QPointF c = m_renderer->mapPageToCanvas(point);
    const QSizeF v = m_renderer->convertViewportToCanvasUnits(m_renderer->viewSize());
    jumpTo(QPointF(qMax(0.0, c.x() - 0.5 * v.width()), qMax(0.0, c.y() - fraction * v.height())));
}

void PdfWidgetImpl::jumpToRectIfNotInViewport(const PdfRect &rect)
{
    if (!rect.isValid())
        return;
    const QRectF shown = PdfRect::pdfNormalized(rect.rect());
    const PdfPoint topLeft(rect.pageNumber(), shown.topLeft());
    const PdfPoint bottomRight(rect.pageNumber(), shown.bottomRight());
    QRect comfortable = viewport()->rect().adjusted(10, searchBar()->height() + 10, -10, -10);
    if (comfortable.contains(m_renderer->mapPageToViewport(topLeft))
        && comfortable.contains(m_renderer->mapPageToViewport(bottomRight)))
        return;
    const QPointF c = m_renderer->mapPageToCanvas(topLeft);
    const QSizeF v = m_renderer->convertViewportToCanvasUnits(m_renderer->viewSize());
    jumpTo(QPointF(qMax(0.0, c.x() - 0.5 * v.width()), qMax(0.0, c.y() - 0.5 * v.height())));
}

// Pages

QPoint PdfWidgetImpl::viewportCentre() const
{
    const QRect r = viewport()->rect();
    return QPoint((r.right() - r.left()) / 2, (r.bottom() - r.top()) / 2);
}

void PdfWidgetImpl::setPageNumber(int page)
{
    m_jumpingToPage = true;
    jumpTo(m_renderer->pageRectInCanvas(page).topLeft());
    m_jumpingToPage = false;
    updateCurrentPageNumber(page);
}

void PdfWidgetImpl::updateCurrentPageNumber(int page)
{
    if (m_jumpingToPage)
        return;
    if (page < 0)
        page = m_renderer->pageNearestCanvasPoint(m_renderer->mapViewportToCanvas(viewportCentre()))
                       .pageNumber();
    const int previous = m_pageNumber;
    m_pageNumber = page;
    if (page != previous)
        emit currentPageChanged(page);
}

void PdfWidgetImpl::goToPage(int page)
{
    if (page >= 1 && page <= pageCount())
        setPageNumber(page);
}

void PdfWidgetImpl::goToPage(NavigationAction action)
{
    // The true middle: with the rounded-down centre of an even height a
    // step down of one pixel would not move at all.
    const QPoint c(viewport()->width() / 2, viewport()->height() / 2);
    const int step = qMax(1, viewport()->height() - 50);
    switch (action) {
    case Up:
        jumpToPoint(m_renderer->mapViewportToPage(QPoint(c.x(), c.y() - step)), 0.5);
        break;
    case Down:
        jumpToPoint(m_renderer->mapViewportToPage(QPoint(c.x(), c.y() + step)), 0.5);
        break;
    case PreviousPage:
        setPageNumber(pageNumber() < 2 ? 1 : pageNumber() - 1);
        break;
    case NextPage:
        setPageNumber(qMin(pageNumber() + 1, pageCount()));
        break;
    case FirstPage:
        setPageNumber(1);
        break;
    case LastPage:
        setPageNumber(pageCount());
        break;
    }
}

void PdfWidgetImpl::showGoToPageDialog()
{
    bool ok = false;
    const int page = QInputDialog::getInt(
            this, tr("Go To Page"),
            tr("Enter the page number (between %1 and %2):").arg(1).arg(pageCount()),
            pageNumber(), 1, pageCount(), 1, &ok);
    if (ok)
        setPageNumber(page);
}

void PdfWidgetImpl::goToStart()
{
    verticalScrollBar()->setValue(0);
}

void PdfWidgetImpl::goToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QSizeF PdfWidgetImpl::pageSize(int page) const
{
    return m_renderer->pageRectInCanvas(page).size();
}

// Zoom and rotation

double PdfWidgetImpl::zoom() const
{
    return m_renderer->zoomLevel();
}

void PdfWidgetImpl::setZoom(double zoom)
{
    m_renderer->setZoomLevel(qBound(pdfWidgetMinZoom, zoom, pdfWidgetMaxZoom));
    updateScrollBarRange();
    // The renderer keeps its place on the canvas; the scroll bars follow it.
    m_adjustingScrollBars = true;
    verticalScrollBar()->setValue(m_renderer->convertCanvasToViewportUnits(m_renderer->verticalOffset()));
    horizontalScrollBar()->setValue(
            m_renderer->convertCanvasToViewportUnits(m_renderer->horizontalOffset()));
    m_adjustingScrollBars = false;
    viewport()->update();
}

void PdfWidgetImpl::updateZoom()
{
    switch (m_zoomMode) {
    case PdfViewState::FitWidth:
        if (m_renderer->canvasWidth() > 0)
            setZoom(viewport()->width() / m_renderer->canvasWidth() - 0.01);
        break;
    case PdfViewState::FitPage: {
        const double pageHeight = m_renderer->pageRectInCanvas(pageNumber()).height();
        if (pageHeight > 0)
            setZoom(viewport()->height() / pageHeight);
        break;
    }
    case PdfViewState::CustomZoom:
        break;
    }
}

void PdfWidgetImpl::setZoomMode(PdfViewState::ZoomMode mode)
{
    if (mode == m_zoomMode)
        return;
    m_zoomMode = mode;
    if (mode == PdfViewState::CustomZoom && m_customZoom > 0) {
        setZoom(m_customZoom);
        return;
    }
    m_customZoom = zoom();
    updateZoom();
}

void PdfWidgetImpl::zoomIn()
{
    const int index = zoomIndexFromLevel(zoom());
    if (index >= pdfWidgetMaxZoomIndex)
        return;
    m_zoomMode = PdfViewState::CustomZoom;
    setZoom(zoomLevelFromIndex(index + 1));
}

void PdfWidgetImpl::zoomOut()
{
    const int index = zoomIndexFromLevel(zoom());
    if (index <= -pdfWidgetMaxZoomIndex)
        return;
    m_zoomMode = PdfViewState::CustomZoom;
    setZoom(zoomLevelFromIndex(index - 1));
}

bool PdfWidgetImpl::maxZoomedIn() const
{
    return zoomIndexFromLevel(zoom()) == pdfWidgetMaxZoomIndex;
}

bool PdfWidgetImpl::maxZoomedOut() const
{
    return zoomIndexFromLevel(zoom()) == -pdfWidgetMaxZoomIndex;
}

int PdfWidgetImpl::rotation() const
{
    switch (m_renderer->rotation()) {
    case 90:
        return 1;
    case 180:
        return 2;
    case 270:
        return 3;
    default:
        return 0;
    }
}

void PdfWidgetImpl::setRotation(int degrees)
{
    m_renderer->setRotation(degrees);
    updateScrollBarRange();
    viewport()->update();
}

void PdfWidgetImpl::rotateClockwise()
{
    setRotation(m_renderer->rotation() + 90);
}

void PdfWidgetImpl::rotateAnticlockwise()
{
    setRotation(m_renderer->rotation() - 90);
}

// Read status

void PdfWidgetImpl::setMarkAsReadTimeout(int ms)
{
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
    m_maxVerticalOffset = qMax(previous, m_renderer->verticalOffset());
    const double threshold = m_renderer->canvasHeight() * double(0.6f);
    // Only the first time the furthest point read crosses 60 %.
    if (previous <= threshold && m_maxVerticalOffset > threshold
        && Settings::global()->value(Settings::General_AutomaticDocumentMarkAsRead).toBool())
        emit markDocumentAsRead();
}

// View state

void PdfWidgetImpl::recordViewState()
{
    const PdfPoint topLeft = m_renderer->pageNearestCanvasPoint(
            m_renderer->mapViewportToCanvas(QPoint(0, 0)));
    m_viewState = PdfViewState(topLeft.point(), quint16(topLeft.pageNumber()), m_zoomMode,
                               float(m_renderer->zoomLevel()), m_renderer->rotation());
}

void PdfWidgetImpl::setViewState(const PdfViewState &viewState)
{
    const ScrollMode previousMode = scrollMode();
    setScrollMode(InstantScroll);
    if (viewState.rotation().hasValue()) {
        m_renderer->setRotation(viewState.rotation().value());
        updateScrollBarRange();
        viewport()->update();
    }
    setZoomMode(viewState.zoomMode().hasValue() ? viewState.zoomMode().value() : defaultZoomMode());
    if (viewState.zoomFactor().hasValue())
        setZoom(viewState.zoomFactor().value());
    // A fit mode overrides the stored factor.
    updateZoom();
    if (viewState.position().isValid()) {
        const QPointF c = m_renderer->mapPageToCanvas(viewState.position());
        jumpTo(QPointF(qMax(0.0, c.x()), qMax(0.0, c.y())));
    }
    setScrollMode(previousMode);
}

// Tools, selection and search

bool PdfWidgetImpl::isAnnotationTool(ToolMode mode)
{
    return mode == HighlightRectangleMode || mode == HighlightTextMode || mode == StickyNoteMode;
}

void PdfWidgetImpl::setToolMode(ToolMode mode)
{
    if (isAnnotationTool(mode) && !(m_annotator && m_annotator->canAnnotateDocument()))
        return;
    if (mode != m_toolMode) {
        m_noteEditTool->aboutToChangeTool();
        m_rectangleHighlightTool->aboutToChangeTool();
        m_toolMode = mode;
        emit toolModeChanged(mode);
    }
    if (mode != RectangleSelectionMode && mode != FlowSelectionMode)
        clearSelectedText();
}

Qt::CursorShape PdfWidgetImpl::cursorForToolMode() const
{
    switch (m_toolMode) {
    case PanMode:
        return m_panAnchor.isNull() ? Qt::OpenHandCursor : Qt::ClosedHandCursor;
    case RectangleSelectionMode:
    case HighlightRectangleMode:
        return Qt::CrossCursor;
    case FlowSelectionMode:
    case HighlightTextMode:
        return Qt::IBeamCursor;
    case NoMode:
    case StickyNoteMode:
        break;
    }
    return Qt::ArrowCursor;
}

void PdfWidgetImpl::setCursor(const QCursor &cursor)
{
    viewport()->setCursor(cursor);
}

bool PdfWidgetImpl::isInSelectionMode() const
{
    if (m_toolMode == FlowSelectionMode)
        return !m_selection.selectedText().isEmpty();
    if (m_toolMode == RectangleSelectionMode)
        return !m_rubberBand.isNull();
    return false;
}

bool PdfWidgetImpl::preferAnnotation(const Annotation::Pointer &a, const Annotation::Pointer &b)
{
    if (!a)
        return false;
    if (!b)
        return true;
    return a->isReadOnly() != b->isReadOnly() && !a->isReadOnly();
}

QRect PdfWidgetImpl::paddedHitbox(const QRect &rect, int padding)
{
    return rect.adjusted(-padding, -padding, padding, padding);
}

Annotation::Pointer PdfWidgetImpl::noteAtPoint(const QPoint &point) const
{
    Annotation::Pointer result;
    if (!m_noteCollection)
        return result;
    for (const Annotation::Pointer &annotation : m_noteCollection->allAnnotations()) {
        if (noteHitBox(annotation).contains(point)
            && (!result || preferAnnotation(annotation, result)))
            result = annotation;
    }
    return result;
}

Annotation::Pointer PdfWidgetImpl::highlightAtPoint(const QPoint &point) const
{
    Annotation::Pointer result;
    if (!m_noteCollection)
        return result;
    const PdfPoint q = m_renderer->mapViewportToPage(point);
    for (const Annotation::Pointer &annotation : m_noteCollection->allAnnotations()) {
        if (annotation->type() != Annotation::HighlightType || !isAnnotationVisible(annotation))
            continue;
        const QList<PdfRect> region = annotation->region();
        const bool hit = std::any_of(region.begin(), region.end(),
                                     [&](const PdfRect &rect) { return rect.contains(q); });
        if (hit && (!result || preferAnnotation(annotation, result)))
            result = annotation;
    }
    return result;
}

Annotation::Pointer PdfWidgetImpl::annotationAtPoint(const QPoint &point) const
{
    const Annotation::Pointer note = noteAtPoint(point);
    return note ? note : highlightAtPoint(point);
}

QRect PdfWidgetImpl::viewportRect(const QList<PdfRect> &rects) const
{
    QRect result;
    const QRect view(QPoint(0, 0), QPoint(viewport()->width() - 1, viewport()->height() - 1));
    for (const PdfRect &rect : rects) {
        result |= m_renderer->mapPageToViewport(rect);
        result &= view;
    }
    return result;
}

QString PdfWidgetImpl::userPresentationName(const QString &name) const
{
    if (!name.isEmpty())
        return name;
    const IProfileService::Pointer profiles = IProfileService::instance();
    return profiles ? profiles->selfAuthorName() : QString();
}

void PdfWidgetImpl::annotationsChanged(const QRect &area)
{
    if (area.isValid())
        viewport()->update(area);
    else
        viewport()->update();
}

// Pointer and keys

void PdfWidgetImpl::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->localPos().toPoint();
    if (m_noteEditTool->mousePressEvent(event)) {
        if (m_noteEditTool->isInEditMode())
            return;
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
            clearAnnotationSelection();
        m_noteMoveTool->mousePressEvent(event);
        return;
    }
    if (m_toolMode == HighlightRectangleMode)
        m_rectangleHighlightTool->mousePressEvent(event);
    if (event->button() == Qt::RightButton) {
        showContextMenu(p);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (!annotationSelection()->selection().isEmpty())
        clearAnnotationSelection();
    if (handleLinkPress(p))
        return;
    if (m_toolMode == PanMode) {
        m_panAnchor = p;
        m_panStartHorizontal = horizontalScrollBar()->value();
        m_panStartVertical = verticalScrollBar()->value();
        setCursor(Qt::ClosedHandCursor);
    } else if (m_toolMode != NoMode) {
        if (m_toolMode == FlowSelectionMode)
            clearSelectedText();
        m_selectionAnchor = p;
    }
}

bool PdfWidgetImpl::handleLinkPress(const QPoint &point)
{
    const PdfLink link = linkAt(point);
    if (link.isValid()) {
        m_pressedLink = link;
        m_linkPressPosition = point;
    }
    return m_pressedLink.isValid();
}

void PdfWidgetImpl::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->pos();
    if (m_noteMoveTool->mouseMoveEvent(event))
        return;
    if (m_toolMode == HighlightRectangleMode)
        m_rectangleHighlightTool->mouseMoveEvent(event);

    Qt::CursorShape cursor = cursorForToolMode();
    if (linkAt(p).isValid())
        cursor = Qt::PointingHandCursor;
    else if (annotationAtPoint(p))
        cursor = Qt::ArrowCursor;

    if (m_pressedLink.isValid() && m_toolMode != NoMode && m_toolMode != PanMode
        && m_toolMode != StickyNoteMode
        && (p - m_linkPressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        m_selectionAnchor = m_linkPressPosition;
        m_pressedLink = PdfLink();
        cursor = cursorForToolMode();
    }

    if (!m_panAnchor.isNull()) {
        QScrollBar *vertical = verticalScrollBar();
        QScrollBar *horizontal = horizontalScrollBar();
        vertical->setValue(m_panStartVertical + m_panAnchor.y() - p.y());
        horizontal->setValue(m_panStartHorizontal + m_panAnchor.x() - p.x());
        // At an edge the anchor follows, so reversing scrolls at once.
        const int dx = p.x() - m_panAnchor.x();
        if ((dx >= 1 && horizontal->value() == 0)
            || (dx < 0 && horizontal->value() == horizontal->maximum())) {
            m_panAnchor.setX(p.x());
            m_panStartHorizontal = horizontal->value();
        }
        const int dy = p.y() - m_panAnchor.y();
        if ((dy >= 1 && vertical->value() == 0)
            || (dy < 0 && vertical->value() == vertical->maximum())) {
            m_panAnchor.setY(p.y());
            m_panStartVertical = vertical->value();
        }
    }

    if (!m_selectionAnchor.isNull()) {
        m_rubberBand = QRect(m_selectionAnchor, p).normalized();
        if (m_toolMode == FlowSelectionMode || m_toolMode == HighlightTextMode) {
            m_textSelector->start(m_renderer->mapViewportToPage(m_selectionAnchor),
                                  PdfTextSelector::FlowSelection);
            m_textSelector->extendTo(m_renderer->mapViewportToPage(p));
            const PdfTextSelector::Selection s = m_textSelector->selection();
            m_selection.regions = s.regions;
            m_selection.text = s.text;
            m_selection.selectionStart = s.selectionStart;
            m_selection.selectionLength = s.selectionLength;
        }
        viewport()->update();
    }
    setCursor(cursor);
}

void PdfWidgetImpl::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->pos();
    m_selectionAnchor = QPoint();
    m_panAnchor = QPoint();
    m_panStartHorizontal = 0;
    m_panStartVertical = 0;
    if (m_toolMode == HighlightRectangleMode)
        m_rectangleHighlightTool->mouseReleaseEvent(event);
    const Annotation::Pointer moved = m_noteMoveTool->mouseReleaseEvent(event);
    if (moved) {
        emit noteMoved(PdfNote::Pointer(qobject_cast<PdfNote *>(moved.data())),
                       m_noteMoveTool->getStartPosition());
        return;
    }
    m_noteEditTool->mouseReleaseEvent(event, m_toolMode, isInSelectionMode());

    if (event->button() == Qt::LeftButton) {
        const PdfLink pressed = m_pressedLink;
        m_pressedLink = PdfLink();
        m_linkPressPosition = QPoint();
        if (linkAt(p) == pressed) {
            openTarget(pressed.target());
            return;
        }
        const Annotation::Pointer clicked = annotationAtPoint(p);
        if (clicked && m_toolMode != StickyNoteMode && m_selection.selectedText().isEmpty()
            && m_rubberBand.isNull() && !isInSelectionMode()) {
            m_jumpToFirstMatch = false;
            annotationSelection()->select({clicked});
            if (qobject_cast<PdfHighlight *>(clicked.data()))
                showContextPopupMenu(p);
            return;
        }
    }

    if (m_toolMode == PanMode) {
        setCursor(Qt::OpenHandCursor);
    } else if (event->button() == Qt::LeftButton && m_toolMode != NoMode) {
        if (m_toolMode == RectangleSelectionMode) {
            m_textSelector->start(m_renderer->mapViewportToPage(m_rubberBand.topLeft()),
                                  PdfTextSelector::RectangleSelection);
            m_textSelector->extendTo(m_renderer->mapViewportToPage(m_rubberBand.bottomRight()));
        }
        const PdfTextSelector::Selection s = m_textSelector->selection();
        if (m_toolMode == HighlightTextMode && pdfWidgetTotalArea(s.regions) > 5) {
            if (m_annotator)
                m_annotator->createHighlight(s.regions);
            clearSelectedText();
        } else {
            updateSelection();
            m_textSelector->clear();
            m_rubberBand = QRect();
            viewport()->update();
        }
    }
}

void PdfWidgetImpl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_noteEditTool->mouseReleaseEvent(event, m_toolMode, false);
    if (m_toolMode == FlowSelectionMode) {
        m_textSelector->start(m_renderer->mapViewportToPage(event->pos()),
                              PdfTextSelector::WordSelection);
        updateSelection();
    }
}

void PdfWidgetImpl::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() != Qt::ControlModifier) {
        PdfWidget::wheelEvent(event);
        return;
    }
    const int notches = event->angleDelta().y() / 120;
    m_zoomMode = PdfViewState::CustomZoom;
    setZoom(zoomLevelFromIndex(zoomIndexFromLevel(zoom()) + notches));
    event->accept();
}

void PdfWidgetImpl::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const int key = event->key();
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    bool handled = true;
    if (event->matches(QKeySequence::Delete) || key == Qt::Key_Backspace) {
        handled = m_selectedAnnotation && !m_selectedAnnotation->isReadOnly() && m_annotator
                && m_annotator->canAnnotateDocument();
        if (handled) {
            m_actionBar->dismissPopoverWidget();
            m_annotator->removeAnnotation(m_selectedAnnotation);
            clearAnnotationSelection();
        }
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if ((key == Qt::Key_Equal && control)
               || (key == Qt::Key_Plus && control && modifiers.testFlag(Qt::KeypadModifier))
               || (key == Qt::Key_ZoomIn && !control)) {
        zoomIn();
    } else if ((key == Qt::Key_Minus && control) || (key == Qt::Key_ZoomOut && !control)) {
        zoomOut();
    } else {
        handled = false;
    }
    // The scroll area scrolls for its keys and ignores the rest; a key
    // handled here must not reach the parents as well.
    PdfWidget::keyPressEvent(event);
    if (handled)
        event->accept();
}

// Selection

void PdfWidgetImpl::updateSelection()
{
    const PdfTextSelector::Selection s = m_textSelector->selection();
    m_selection.regions = s.regions;
    m_selection.text = s.text;
    m_selection.selectionStart = s.selectionStart;
    m_selection.selectionLength = s.selectionLength;
    emit textSelected(m_selection.selectedText());
    emit selectionChanged(m_selection);
    if (!m_selection.regions.isEmpty())
        m_actionBar->setSelection(viewportRect(m_selection.regions), m_selection);
}

QString PdfWidgetImpl::selectText(const QRect &rect, PdfTextSelector::SelectionMode)
{
    m_rubberBand = rect;
    m_textSelector->start(m_renderer->mapViewportToPage(rect.topLeft()),
                          PdfTextSelector::RectangleSelection);
    m_textSelector->extendTo(m_renderer->mapViewportToPage(rect.bottomRight()));
    updateSelection();
    return m_selection.selectedText();
}

void PdfWidgetImpl::clearSelectedText()
{
    m_actionBar->dismissPopoverWidget();
    m_textSelector->clear();
    m_selection = Selection();
    m_rubberBand = QRect();
    viewport()->update();
}

void PdfWidgetImpl::select(const QList<Annotation::Pointer> &annotations)
{
    annotationSelection()->select(annotations);
    viewport()->update();
}

void PdfWidgetImpl::closeNoteEditor()
{
    m_noteEditTool->closeAnnotation();
}

void PdfWidgetImpl::updateActionBarSelectionRect()
{
    m_actionBar->setSelectionRect(viewportRect(m_selection.regions));
}

void PdfWidgetImpl::annotationsSelected(const QList<Annotation::Pointer> &annotations)
{
    QList<QList<PdfRect>> regions;
    for (const Annotation::Pointer &annotation : annotations)
        regions.append(annotation->region());
    setSearchMatches(regions, Qt::white, false);
    if (annotations.size() == 1 && qobject_cast<PdfNote *>(annotations.first().data())
        && !isInSelectionMode())
        m_noteEditTool->editNote(annotations.first());
}

bool PdfWidgetImpl::hasSelection()
{
    return hasTextSelection() || isHighlightSelected();
}

bool PdfWidgetImpl::isHighlightSelected()
{
    return m_contextHighlight && annotationSelection()->isSelected(m_contextHighlight);
}

bool PdfWidgetImpl::hasTextSelection()
{
    return !m_selection.selectedText().isEmpty();
}

// Links and tool tips

PdfLink PdfWidgetImpl::linkAt(const QPoint &point) const
{
    const PdfPoint q = m_renderer->mapCanvasToPage(m_renderer->mapViewportToCanvas(point));
    if (q.pageNumber() == 0)
        return PdfLink();
    const int page = q.pageNumber();
    if (!m_linkCache.contains(page))
        m_linkCache.insert(page, new QList<PdfLink>(m_backend->linksOnPage(page)), 1);
    const QList<PdfLink> *links = m_linkCache.object(page);
    if (!links)
        return PdfLink();
    for (const PdfLink &link : *links) {
        if (m_renderer->mapPageToViewport(link.source()).contains(point))
            return link;
    }
    return PdfLink();
}

void PdfWidgetImpl::openTarget(const PdfLinkTarget &target)
{
    PdfRect shown;
    switch (target.type()) {
    case PdfLinkTarget::None:
        return;
    case PdfLinkTarget::Url:
        openUrlTarget(target.url());
        return;
    case PdfLinkTarget::Page:
        setPageNumber(target.pageNumber());
        shown = PdfRect(quint16(target.pageNumber()), m_renderer->pageRect(target.pageNumber()));
        break;
    case PdfLinkTarget::Point:
    case PdfLinkTarget::Rect: {
        QPointF c = m_renderer->mapPageToCanvas(
                PdfPoint(quint16(target.pageNumber()), target.rect().topLeft()));
        if (target.type() == PdfLinkTarget::Rect) {
            const QPointF d = m_renderer->mapPageToCanvas(
                    PdfPoint(quint16(target.pageNumber()), target.rect().bottomRight()));
            c = QRectF(c, d).normalized().topLeft();
            shown = PdfRect(quint16(target.pageNumber()), target.rect());
        } else {
            shown = PdfRect(quint16(target.pageNumber()), target.rect().topLeft(), QSizeF(5, 5));
        }
        const QSizeF v = m_renderer->convertViewportToCanvasUnits(m_renderer->viewSize());
        jumpTo(QPointF(qMax(0.0, c.x() - 0.5 * v.width()), qMax(0.0, c.y() - 0.2 * v.height())));
        break;
    }
    }
    if (shown.isValid() && Settings::global()->value(Settings::Debug_ShowPdfLinkTargets).toBool())
        setSearchMatches({{shown}}, Qt::yellow, true);
}

void PdfWidgetImpl::openUrlTarget(const QUrl &url)
{
    if (ExternalLinkHandler::isOpenableOutside(url)) {
        ExternalLinkHandler::openOutside(url);
        return;
    }
    if (!url.isValid() || url.isEmpty())
        return;
    // A document may link to files or programs of this computer: the user
    // sees where the link leads and decides.
    QMessageBox box(QMessageBox::Warning, tr("Open Link"),
                    tr("This document links to an address that may open a file or start a "
                       "program on this computer:\n\n%1")
                            .arg(url.toDisplayString()),
                    QMessageBox::Open | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("pdfWidget.openLinkQuestion"));
    // The address is the document's: shown as it is, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() == QMessageBox::Open)
        DesktopServices::openUrl(url);
}

bool PdfWidgetImpl::viewportEvent(QEvent *event)
{
    // Tool tips reach the viewport, not the scroll area.
    if (event->type() == QEvent::ToolTip
        && showAnnotationToolTip(static_cast<QHelpEvent *>(event)->pos()))
        return true;
    return PdfWidget::viewportEvent(event);
}

bool PdfWidgetImpl::showAnnotationToolTip(const QPoint &point)
{
    QString text;
    const Annotation::Pointer note = noteAtPoint(point);
    if (note)
        text = tr("%1's Note").arg(userPresentationName(note->author()));
    const Annotation::Pointer highlight = highlightAtPoint(point);
    if (highlight)
        text = tr("Highlighted by %1 (%2)")
                       .arg(userPresentationName(highlight->author()),
                            DateUtils::autoRelativeDateString(
                                    highlight->creationTime().toLocalTime()));
    if (text.isEmpty())
        return false;
    if (m_noteCollection)
        text += tr(" in '%1'")
                        .arg(StringUtils::elideText(
                                m_noteCollection->sourceName(note ? note : highlight), 20));
    // Names come from other users through the server: shown as they are,
    // never read as markup.
    QToolTip::showText(
            viewport()->mapToGlobal(point),
            QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped()),
            viewport());
    return true;
}

// Context menu and annotation edits

void PdfWidgetImpl::createContextMenu()
{
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("pdfWidget.contextMenu"));
    m_contextMenu->setProperty("hasColorActions", true);
    auto shared = [this](const QString &text, const char *name) {
        return m_actionBar->createSharedAction(text, QString::fromLatin1(name), this);
    };
    m_addHighlightAction = shared(tr("Highlight"), "addHighlightAction");
    m_addNoteAction = shared(tr("Add note..."), "addNoteAction");
    m_editNoteAction = shared(tr("Edit note"), "editNoteAction");
    m_separator1 = new QAction(this);
    m_separator1->setSeparator(true);
    m_removeNoteAction = shared(tr("Delete note"), "removeNoteAction");
    m_removeHighlightAction = shared(tr("Delete highlight"), "removeHighlightAction");
    m_copyHighlightAction = shared(tr("Copy text"), "copyHighlightAction");
    m_separator2 = new QAction(this);
    m_separator2->setSeparator(true);
    m_copyTextAction = shared(tr("Copy"), "copyTextAction");
    m_copyTextAction->setShortcut(QKeySequence::Copy);

    m_colorAction = new SharedAction(
            ColorMenuSelector::colorCircleIcon(Annotation::defaultColor(), 64, 64, 28.0, 4),
            tr("Color"), this);
    m_colorAction->setProperty("colorAction", true);
    m_colorAction->setProperty("color", Annotation::defaultColor());
    m_colorSelector = new ColorMenuSelector(this);
    m_colorAction->setMenu(m_colorSelector);
    m_colorAction->setIconVisibleInMenu(true);
    connect(m_colorSelector, &ColorMenuSelector::colorChanged, this, &PdfWidgetImpl::colorChanged);

    connect(m_addNoteAction, &QAction::triggered, this, &PdfWidgetImpl::addNoteContextSlot);
    connect(m_editNoteAction, &QAction::triggered, this, &PdfWidgetImpl::editNoteContextSlot);
    connect(m_addHighlightAction, &QAction::triggered, this,
            &PdfWidgetImpl::addHighlightFromSelection);
    connect(m_copyHighlightAction, &QAction::triggered, this, &PdfWidgetImpl::copyHighlight);
    connect(m_copyTextAction, &QAction::triggered, this, &PdfWidgetImpl::copy);
    connect(m_removeHighlightAction, &QAction::triggered, this, &PdfWidgetImpl::removeHighlight);
    connect(m_removeNoteAction, &QAction::triggered, this, &PdfWidgetImpl::removeNote);

    m_contextMenu->addAction(m_addNoteAction->actionForWidget(m_contextMenu));
    m_contextMenu->addAction(m_editNoteAction->actionForWidget(m_contextMenu));
    m_contextMenu->addAction(m_addHighlightAction->actionForWidget(m_contextMenu));
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(m_colorAction->actionForWidget(m_contextMenu));
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(m_copyHighlightAction->actionForWidget(m_contextMenu));
    m_contextMenu->addAction(m_separator2);
    m_contextMenu->addAction(m_copyTextAction->actionForWidget(m_contextMenu));
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(m_separator1);
    m_contextMenu->addAction(m_removeHighlightAction->actionForWidget(m_contextMenu));
    m_contextMenu->addAction(m_removeNoteAction->actionForWidget(m_contextMenu));
}

void PdfWidgetImpl::setColorMenuEnabled(bool enabled)
{
    enabled = enabled && Settings::global()->value(Settings::Feature_ColoredAnnotations).toBool();
    m_colorAction->setVisible(enabled);
}

void PdfWidgetImpl::showSelectedAnnotationColor()
{
    if (!m_selectedAnnotation)
        return;
    const QColor color = m_selectedAnnotation->color(true);
    m_colorAction->setIcon(ColorMenuSelector::colorCircleIcon(color, 64, 64, 28.0, 4));
    m_colorAction->setProperty("color", color);
    m_colorSelector->setColor(color);
}

void PdfWidgetImpl::showContextMenu(const QPoint &point)
{
    m_contextPosition = point;
    m_selectedAnnotation = annotationAtPoint(point);
    if (m_noteEditTool->isInEditMode())
        m_noteEditTool->closeAnnotation();
    const bool isNote
            = m_selectedAnnotation && m_selectedAnnotation->type() == Annotation::NoteType;
    m_contextHighlight = highlightAtPoint(point);
    const bool hasHighlight = m_contextHighlight && m_contextHighlight->isValid();
    bool onSelection = false;
    for (const PdfRect &rect : qAsConst(m_selection.regions))
        onSelection = onSelection
                || paddedHitbox(m_renderer->mapPageToViewport(rect), 3).contains(point);
    const bool onPage = m_renderer->mapViewportToPage(point).isValid();
    const bool canAnnotate = m_annotator && m_annotator->canAnnotateDocument();
    const bool readOnly = !m_selectedAnnotation || m_selectedAnnotation->isReadOnly();

    m_addNoteAction->setVisible(!isNote);
    m_addNoteAction->setEnabled(onPage && canAnnotate);
    m_editNoteAction->setVisible(isNote);
    m_editNoteAction->setText(isNote && readOnly ? tr("View note") : tr("Edit note"));
    setColorMenuEnabled(!readOnly && (isNote || hasHighlight) && canAnnotate);
    m_separator1->setVisible(isNote || hasHighlight);
    m_removeNoteAction->setVisible(isNote);
    m_removeNoteAction->setEnabled(!readOnly);
    m_addHighlightAction->setVisible(onSelection && !isNote && !hasHighlight);
    m_removeHighlightAction->setVisible(hasHighlight);
    m_removeHighlightAction->setEnabled(hasHighlight && !m_contextHighlight->isReadOnly()
                                        && canAnnotate);
    m_copyHighlightAction->setVisible(hasHighlight);
    m_separator2->setVisible(onSelection);
    m_copyTextAction->setVisible(onSelection);
    showSelectedAnnotationColor();
    m_contextMenu->popup(viewport()->mapToGlobal(point));
}

void PdfWidgetImpl::showContextPopupMenu(const QPoint &point)
{
    m_contextPosition = point;
    m_selectedAnnotation = annotationAtPoint(point);
    if (m_noteEditTool->isInEditMode())
        m_noteEditTool->closeAnnotation();
    m_contextHighlight = highlightAtPoint(point);
    if (m_contextHighlight && m_contextHighlight->isValid() && m_selectedAnnotation
        && m_selectedAnnotation->type() == Annotation::HighlightType) {
        const bool readOnly = m_contextHighlight->isReadOnly()
                || !(m_annotator && m_annotator->canAnnotateDocument());
        m_actionBar->setSelectedAnnotation(QRect(point - QPoint(1, 1), point + QPoint(1, 1)),
                                           m_selection, readOnly, m_contextHighlight->color(true));
    }
}

void PdfWidgetImpl::createHighlightFrom(const QList<PdfRect> &rects)
{
    if (!m_annotator || !m_annotator->canAnnotateDocument())
        return;
    // The rectangles may be the selection's own, which clearing empties.
    const QList<PdfRect> region = rects;
    clearSelectedText();
    m_annotator->createHighlight(region);
}

void PdfWidgetImpl::addNoteContextSlot()
{
    if (!m_annotator || !m_annotator->canAnnotateDocument())
        return;
    if (m_selection.regions.isEmpty())
        m_noteEditTool->addNote(m_contextPosition);
    else
        addNoteFromSelection();
}

void PdfWidgetImpl::addNoteFromSelection()
{
    if (!m_annotator || !m_annotator->canAnnotateDocument())
        return;
    if (m_selection.regions.isEmpty()) {
        m_noteEditTool->addNote(m_contextPosition);
        return;
    }
    const QList<PdfRect> rects = m_selection.regions;
    const QRect shown = viewportRect(rects);
    createHighlightFrom(rects);
    m_noteEditTool->addNote(shown.topRight());
}

void PdfWidgetImpl::addHighlightFromSelection()
{
    createHighlightFrom(m_selection.regions);
}

void PdfWidgetImpl::addRectHighlightFromSelection()
{
    createHighlightFrom(PdfRect::boundingRectPerPage(m_selection.regions));
}

void PdfWidgetImpl::editNoteContextSlot()
{
    m_noteEditTool->editNote(m_selectedAnnotation);
}

void PdfWidgetImpl::removeHighlight()
{
    if (m_annotator && m_contextHighlight)
        m_annotator->removeAnnotation(m_contextHighlight);
    clearAnnotationSelection();
}

void PdfWidgetImpl::removeNote()
{
    Annotation::Pointer target;
    if (m_noteEditTool->isInEditMode() && m_noteEditTool->currentNote()) {
        target = m_noteEditTool->currentNote();
    } else {
        target = m_selectedAnnotation;
        m_selectedAnnotation.reset();
    }
    // A new note was never stored: removing it would leave an undo step
    // that brings back a note nobody wrote.
    const bool unsaved = m_noteEditTool->isNewNote() && target == m_noteEditTool->currentNote();
    if (target && !unsaved) {
        target->save(Annotation::AllChanged);
        if (m_annotator)
            m_annotator->removeAnnotation(target);
    }
    if (m_noteEditTool->isNewNote())
        m_noteEditTool->cancelAnnotation();
}

void PdfWidgetImpl::colorChanged(const QColor &color)
{
    if (m_selectedAnnotation && !m_selectedAnnotation->isReadOnly() && m_annotator
        && m_annotator->canAnnotateDocument())
        m_selectedAnnotation->setColor(color);
    m_contextMenu->close();
    m_selectedAnnotation.reset();
    clearAnnotationSelection();
    m_actionBar->dismissPopoverWidget();
}

void PdfWidgetImpl::colorChangedFromToolBar(const QColor &color)
{
    if (isHighlightSelected() && m_selectedAnnotation)
        colorChanged(color);
}

// Copying

void PdfWidgetImpl::copy()
{
    const QString text = m_selection.selectedText();
    if (!text.isEmpty()) {
        QApplication::clipboard()->setText(text, QClipboard::Clipboard);
    } else if (isHighlightSelected()) {
        copyHighlight();
        clearAnnotationSelection();
        m_actionBar->dismissPopoverWidget();
    }
}

bool rectTopMoreThan(const PdfRect &a, const PdfRect &b)
{
    return a.rect().y() > b.rect().y();
}

void PdfWidgetImpl::copyHighlight()
{
    if (!m_contextHighlight)
        return;
    QList<PdfRect> rects = m_contextHighlight->region();
    if (rects.isEmpty())
        return;
    std::stable_sort(rects.begin(), rects.end(), rectTopMoreThan);
    QString text;
    for (int i = 0; i < rects.size(); ++i) {
        const PdfRect &rect = rects.at(i);
        const QString piece = m_textSelector
                                      ->extractText(rect.topLeftPoint(), rect.bottomRightPoint(),
                                                    PdfTextSelector::RectangleSelection)
                                      .selectedText();
        // A word broken at the line's end is joined again, hyphen kept.
        if (i > 0 && !text.endsWith(QLatin1Char('-')))
            text += QLatin1Char('\n');
        text += piece;
    }
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void PdfWidgetImpl::setSearchString(const QString &searchString)
{
    const QString trimmed = searchString.trimmed();
    if (trimmed == m_searchString)
        return;
    m_searchString = trimmed;
    QList<QList<PdfRect>> matches;
    if (!trimmed.isEmpty()) {
        LOG << "searching for '" << searchString << "' in file '" << m_fileName;
        matches = m_textSelector->findText(trimmed);
    }
    setSearchMatches(matches, Qt::yellow, true);
    emit searchStringChanged(m_searchString);
}

void PdfWidgetImpl::setSearchMatches(const QList<QList<PdfRect>> &matches, const QColor &color,
                                     bool shown)
{
    m_matches = matches;
    m_matchColor = color;
    m_matchHighlightsShown = shown;
    if (matches.isEmpty()) {
        m_currentMatch = -1;
        searchBar()->setMatchState(-1, 0, m_searchString);
    } else {
        const double top = m_renderer->mapViewportToCanvas(QPoint(0, 0)).y();
        m_currentMatch = 0;
        for (int i = 0; i < matches.size(); ++i) {
            const PdfRect &first = matches.at(i).first();
            const PdfPoint origin(first.pageNumber(), first.rect().topLeft());
            if (m_renderer->mapPageToCanvas(origin).y() > top) {
                m_currentMatch = i;
                break;
            }
        }
        if (m_jumpToFirstMatch) {
            searchBar()->setMatchState(m_currentMatch, matches.size(), m_searchString);
            jumpToRectIfNotInViewport(matches.at(m_currentMatch).first());
        }
        m_jumpToFirstMatch = true;
    }
    viewport()->update();
}

void PdfWidgetImpl::updateSearchBarVisibility()
{
    searchBar()->setContentsVisible(searchBar()->matchCount() > 1
                                    || !searchBar()->query().isEmpty());
}

void PdfWidgetImpl::findMatch(FindDirection direction)
{
    const int count = m_matches.size();
    if (count == 0)
        return;
    int current = m_currentMatch + (direction == NextMatch ? 1 : -1);
    if (current < 0)
        current = count - 1;
    else if (current >= count)
        current = 0;
    m_currentMatch = current;
    searchBar()->setMatchState(current, count, m_searchString);
    jumpToRectIfNotInViewport(m_matches.at(current).first());
    viewport()->update();
}

void PdfWidgetImpl::findPreviousMatch()
{
    findMatch(PreviousMatch);
}

void PdfWidgetImpl::findNextMatch()
{
    findMatch(NextMatch);
}

// Painting

void PdfWidgetImpl::paintEvent(QPaintEvent *event)
{
    if (m_fileName.isEmpty())
        return;
    const QRect r = event->rect();
    QPainter viewportPainter(viewport());
    QImage offscreen;
    QScopedPointer<QPainter> offscreenPainter;
    QPainter *painter = &viewportPainter;
    if (!viewportPainter.paintEngine()->hasFeature(QPaintEngine::BlendModes)) {
        offscreen = QImage(r.size(), QImage::Format_ARGB32);
        offscreenPainter.reset(new QPainter(&offscreen));
        offscreenPainter->translate(-r.topLeft());
        painter = offscreenPainter.data();
    }
    m_renderer->setDevicePixelRatio(window()->devicePixelRatio());
    m_renderer->drawCanvas(painter, r);
    drawAnnotations(painter);
    if (offscreenPainter) {
        offscreenPainter.reset();
        viewportPainter.drawImage(QRect(r.topLeft(), r.size()), offscreen);
    }
    drawMessage(&viewportPainter);
    if (pdfWidgetTotalArea(annotationSelection()->selection()) > 0)
        dimViewOutsideSelection(&viewportPainter);
    if (!qFuzzyCompare(m_renderer->renderingScaleFactor(), 1.0))
        m_renderer->setRenderingScaleFactor(1.0);
    recordViewState();
}

void PdfWidgetImpl::drawAnnotations(QPainter *painter)
{
    if (m_toolMode == HighlightRectangleMode) {
        SavedPainterState state(painter);
        m_rectangleHighlightTool->drawToolGui(painter);
    }
    if (Settings::global()->value(Settings::Debug_ShowPdfPageStructure).toBool())
        drawTextLineBoxes(painter);
    {
        SavedPainterState state(painter);
        drawSelectionRect(painter);
    }
    {
        SavedPainterState state(painter);
        drawExistingSelection(painter);
    }
    {
        SavedPainterState state(painter);
        drawHighlights(painter);
    }
    {
        SavedPainterState state(painter);
        drawNotes(painter);
    }
    {
        SavedPainterState state(painter);
        drawSearchHighlights(painter);
    }
}

void PdfWidgetImpl::drawTextHighlight(QPainter *painter, const QVector<QRect> &rects,
                                      const QColor &color)
{
    painter->setBrush(QBrush(color));
    painter->setCompositionMode(QPainter::CompositionMode_Multiply);
    painter->setPen(Qt::NoPen);
    painter->drawPath(pdfWidgetUnionRectsAsPath(rects));
}

void PdfWidgetImpl::drawTextSelection(QPainter *painter, const QVector<QRect> &rects)
{
    const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    const QColor color = Corvanta::StyleUtils::colorWithBrightness(
            palette().brush(group, QPalette::Highlight).color(), 0.8);
    drawTextHighlight(painter, rects, color);
}

void PdfWidgetImpl::drawSelectionRect(QPainter *painter)
{
    if (m_rubberBand.isNull())
        return;
    if (m_toolMode == RectangleSelectionMode) {
        painter->setRenderHint(QPainter::Antialiasing);
        QColor pen = palette().color(QPalette::Highlight);
        QColor brush = pen;
        pen.setAlphaF(double(0.4f));
        brush.setAlphaF(double(0.3f));
        painter->setPen(QPen(pen, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(brush);
        painter->drawRoundedRect(QRectF(m_rubberBand.left() + 0.5, m_rubberBand.top() + 0.5,
                                        m_rubberBand.right() - m_rubberBand.left() + 1,
                                        m_rubberBand.bottom() - m_rubberBand.top() + 1),
                                 3, 3);
    } else if (m_toolMode == HighlightTextMode) {
        QVector<QRect> rects;
        for (const PdfRect &rect : m_textSelector->selection().regions)
            rects.append(m_renderer->mapPageToViewport(rect));
        drawTextHighlight(painter, rects, PdfViewerTools::NoteEditTool::colorForNewAnnotations());
    }
}

void PdfWidgetImpl::getExistingSelectionViewportRects(QVector<QRect> *rects, QRect *united) const
{
    for (const PdfRect &rect : m_selection.regions) {
        const QRect mapped = m_renderer->mapPageToViewport(rect);
        if (rects)
            rects->append(mapped);
        if (united)
            *united |= mapped;
    }
}

void PdfWidgetImpl::drawExistingSelection(QPainter *painter)
{
    if (m_toolMode == HighlightTextMode)
        return;
    QVector<QRect> rects;
    getExistingSelectionViewportRects(&rects, nullptr);
    drawTextSelection(painter, rects);
}

bool PdfWidgetImpl::isAnnotationVisible(const Annotation::Pointer &annotation) const
{
    return !dynamic_cast<const EntityAnnotation *>(annotation.data()) && !annotation->isUnlinked();
}

void PdfWidgetImpl::drawHighlights(QPainter *painter)
{
    if (!m_noteCollection)
        return;
    for (const Annotation::Pointer &annotation : m_noteCollection->allAnnotations()) {
        if (!isAnnotationVisible(annotation))
            continue;
        QVector<QRect> rects;
        for (const PdfRect &rect : annotation->region())
            rects.append(m_renderer->mapPageToViewport(rect));
        drawTextHighlight(painter, rects, annotation->color(true));
    }
}

QRect PdfWidgetImpl::noteHitBox(const Annotation::Pointer &annotation) const
{
    if (!isAnnotationVisible(annotation)
        || (annotation->type() != Annotation::NoteType && annotation->note().isEmpty())
        || annotation->region().isEmpty())
        return QRect();
    const QPoint p = m_renderer->mapPageToViewport(annotation->region().first()).topLeft();
    const QSize size = m_noteDetailImage.size();
    return QRect(p.x(), p.y() - size.height() + 1, size.width(), size.height());
}

void PdfWidgetImpl::drawNotes(QPainter *painter)
{
    if (!m_noteCollection)
        return;
    painter->setOpacity(1.0);
    for (const Annotation::Pointer &annotation : m_noteCollection->allAnnotations()) {
        const QRect box = noteHitBox(annotation);
        if (!box.isValid())
            continue;
        QImage silhouette = m_noteColorImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            QPainter tint(&silhouette);
            AppStyle::enableHighQualityRenderingForPainter(tint);
            // The silhouette takes the colour and keeps its transparency.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.setPen(Qt::NoPen);
            tint.setBrush(annotation->color(true));
            tint.drawRect(silhouette.rect());
        }
        QImage icon(m_noteDetailImage.size(), QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        {
            QPainter compose(&icon);
            AppStyle::enableHighQualityRenderingForPainter(compose);
            compose.drawImage(0, 0, silhouette);
            compose.drawImage(0, 0, m_noteDetailImage);
        }
        painter->drawImage(box, icon);
    }
}

void PdfWidgetImpl::drawSearchHighlights(QPainter *painter)
{
    if (m_matches.isEmpty())
        return;
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_matchColor);
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect view(0, 0, viewport()->width(), viewport()->height());
    QVector<QRect> all;
    QVector<QRect> current;
    for (int i = 0; i < m_matches.size(); ++i) {
        for (const PdfRect &rect : m_matches.at(i)) {
            const QRect q = m_renderer->mapPageToViewport(rect);
            // Slivers and rectangles out of view are not worth a mark.
            if (!q.intersects(view) || std::abs(q.width() * q.height()) <= 4)
                continue;
            const QRect padded(QPoint(q.left() - 2, q.top() - 1), QPoint(q.right() + 1, q.bottom()));
            all.append(padded);
            if (i == m_currentMatch)
                current.append(padded);
        }
    }
    QColor strong = m_matchColor;
    strong.setAlphaF(0.4);
    QColor weak = m_matchColor;
    weak.setAlphaF(0.2);
    for (const QRect &rect : qAsConst(all)) {
        SavedPainterState state(painter);
        painter->setCompositionMode(QPainter::CompositionMode_Multiply);
        if (current.contains(rect)) {
            QColor border = strong.darker(130);
            border.setAlphaF(0.9);
            painter->setPen(QPen(border, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter->setBrush(strong);
        } else {
            painter->setBrush(weak);
            painter->setPen(Qt::NoPen);
        }
        if (m_matchHighlightsShown)
            painter->drawRoundedRect(QRectF(rect.left(), rect.top(), rect.width(), rect.height()),
                                     3, 3);
    }
}

void PdfWidgetImpl::drawTextLineBoxes(QPainter *painter)
{
    const QPen framePen(QColor(200, 255, 200, 255), 1.0, Qt::SolidLine, Qt::SquareCap,
                        Qt::BevelJoin);
    const QBrush fill(QColor(220, 255, 220, 200));
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::NoWrap);
    for (const auto &region : m_renderer->visibleRegions()) {
        const int page = region.first;
        if (!m_lineBoxCache.contains(page))
            m_lineBoxCache.insert(page, m_textSelector->extractLineBoxes(page));
        for (const PdfTextSelector::LineBox &box : m_lineBoxCache.value(page)) {
            const QRect r = m_renderer->mapPageToViewport(box.rect);
            painter->setPen(framePen);
            painter->setBrush(fill);
            painter->drawRect(r);
            painter->setPen(Qt::black);
            painter->setBrush(Qt::NoBrush);
            painter->drawText(r, QStringLiteral("L:%1, P:%2").arg(box.lineIndex).arg(box.paragraphId),
                              option);
        }
    }
}

void PdfWidgetImpl::drawMessage(QPainter *painter)
{
    if (m_messageOpacity == 0 || m_message.isEmpty())
        return;
    const QFont font = this->font();
    const QFontMetrics metrics(font);
    const double x = metrics.xHeight();
    const double m = metrics.horizontalAdvance(QLatin1Char('m'));
    const double w = metrics.horizontalAdvance(m_message);
    const double t = metrics.boundingRect(m_message).height();
    const double left = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    const double top = style()->pixelMetric(QStyle::PM_LayoutTopMargin);
    SavedPainterState state(painter);
    painter->setOpacity(m_messageOpacity / 100.0);
    painter->setFont(font);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().brush(QPalette::ToolTipBase));
    painter->drawRoundedRect(QRectF(left + 0.5, top + 0.5, w + 2 * m, 2 * x + t), x, x);
    const QColor textColor = palette().color(QPalette::ToolTipText);
    painter->setBrush(textColor);
    painter->setPen(QPen(textColor, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawText(QRectF(left + 0.5 + m, top + 0.5 + x, w, t), Qt::AlignHCenter, m_message);
}

void PdfWidgetImpl::showMessage(const QString &message)
{
    m_message = message;
    m_messageOpacity = 100;
    m_messageTimer->start(pdfWidgetMessageDelay);
    viewport()->update();
}

void PdfWidgetImpl::dimMessage()
{
    m_messageOpacity = qMax(0, m_messageOpacity - 5);
    viewport()->update();
    if (m_messageOpacity > 0)
        m_messageTimer->start(pdfWidgetMessageFadeStep);
    else
        m_messageTimer->stop();
}

void PdfWidgetImpl::dimViewOutsideSelection(QPainter *painter)
{
    const QRect whole(0, 0, width(), height());
    QRegion region(whole);
    for (const PdfRect &rect : m_selection.regions)
        region -= m_renderer->mapPageToViewport(rect);
    for (const Annotation::Pointer &annotation : annotationSelection()->selection()) {
        for (const PdfRect &rect : annotation->region())
            region -= m_renderer->mapPageToViewport(rect);
    }
    SavedPainterState state(painter);
    painter->setClipRegion(region);
    painter->fillRect(whole, QColor::fromRgbF(1, 1, 1, 0.8));
}

#include "moc_PdfWidgetImpl.cpp"
