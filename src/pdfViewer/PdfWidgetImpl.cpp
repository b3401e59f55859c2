#include "PdfWidgetImpl.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputDialog>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextOption>

#include <cmath>

#include "libCorvanta/StyleUtils.h"
#include "localData/AnnotationCollection.h"
#include "localData/EntityAnnotation.h"
#include "pdfViewer/AnnotationSelectionModel.h"
#include "pdfViewer/Annotator.h"
#include "pdfViewer/FindPreviousNextWidget.h"
#include "pdfViewer/InputDialogPasswordProvider.h"
#include "pdfViewer/NoteEditTool.h"
#include "pdfViewer/PdfBackend.h"
#include "pdfViewer/PdfRenderer.h"
#include "pdfViewer/ViewerSelectionActionBar.h"
#include "shared/eventloop/UpdateTimer.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "ui/AppStyle.h"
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

QImage pdfWidgetLoadImage(const QString &name)
{
    const QString path = Locations::findResource(name);
    return path.isEmpty() ? QImage() : QImage(path, "PNG");
}

} // namespace

PdfWidgetImpl::PdfWidgetImpl(Annotator *annotator, EventLog *eventLog, QWidget *parent)
    : PdfWidget(parent)
    , m_annotator(annotator)
    , m_messageTimer(new QTimer(this))
    , m_noteDetailImage(pdfWidgetLoadImage(QStringLiteral("sticky-note-detail.png")))
    , m_noteColorImage(pdfWidgetLoadImage(QStringLiteral("sticky-note-color.png")))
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
    connect(m_actionBar.data(), &ViewerSelectionActionBar::copyRequested, this,
            &PdfWidgetImpl::copy);
    connect(searchBar(), &FindPreviousNextWidget::closeClicked, annotationSelection().data(),
            &AnnotationSelectionModel::clear);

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
}

bool PdfWidgetImpl::isChangeEnabled() const
{
    return m_backend ? m_backend->isChangeEnabled() : true;
}

void PdfWidgetImpl::save()
{
    // The note editor arrives with the note tools; nothing is being edited
    // before that.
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

void PdfWidgetImpl::setToolMode(ToolMode mode)
{
    if (mode == m_toolMode)
        return;
    m_toolMode = mode;
    emit toolModeChanged(mode);
}

QString PdfWidgetImpl::selectText(const QRect &, PdfTextSelector::SelectionMode)
{
    return QString();
}

void PdfWidgetImpl::clearSelectedText()
{
    m_selection = Selection();
    viewport()->update();
}

void PdfWidgetImpl::select(const QList<Annotation::Pointer> &annotations)
{
    annotationSelection()->select(annotations);
    viewport()->update();
}

void PdfWidgetImpl::closeNoteEditor() {}

void PdfWidgetImpl::openTarget(const PdfLinkTarget &) {}

void PdfWidgetImpl::copy() {}

bool PdfWidgetImpl::hasSelection()
{
    return hasTextSelection();
}

bool PdfWidgetImpl::isHighlightSelected()
{
    return false;
}

bool PdfWidgetImpl::hasTextSelection()
{
    return !m_selection.selectedText().isEmpty();
}

void PdfWidgetImpl::colorChanged(const QColor &) {}

void PdfWidgetImpl::colorChangedFromToolBar(const QColor &) {}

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
