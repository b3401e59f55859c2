// The page view's painting: the pages, then selections, highlights, notes,
// search matches and the fading message above them.

#include "pdfViewer/PdfWidgetImpl.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QStyle>
#include <QTextOption>

#include <cmath>

#include "libCorvanta/StyleUtils.h"
#include "localData/AnnotationCollection.h"
#include "localData/EntityAnnotation.h"
#include "pdfViewer/AnnotationSelectionModel.h"
#include "pdfViewer/NoteEditTool.h"
#include "pdfViewer/PdfRenderer.h"
#include "pdfViewer/PdfWidgetImplInternal.h"
#include "pdfViewer/RectangleHighlightTool.h"
#include "shared/settings/Settings.h"
#include "ui/AppStyle.h"
#include "ui/widgets/SavedPainterState.h"

namespace {

// Paints the viewport from back to front in paintEvent: the renderer's canvas, then the layers of
// drawAnnotations, then the message and the dimming around selected annotations. Regions are kept
// in page coordinates and mapped through m_renderer during each paint, so they follow scrolling
// and zooming. Selections, highlights and search marks use the multiply mode, so a paint engine
// without blend modes gets these layers through an image instead. showMessage and dimMessage only
// change the message's state and timer and ask for a repaint, and drawMessage turns that state
// into pixels.
const int pdfWidgetMessageDelay = 3000;
// Milliseconds between fade steps. dimMessage takes off 5 of 100 each time, so 20 steps hide the
// message: the first after the 3000 ms wait, the last 19 * 50 = 950 ms later.
const int pdfWidgetMessageFadeStep = 50;

// Filling the path paints the union once: overlapping pieces of one
// highlight must not darken each other under the multiply mode.
QPainterPath pdfWidgetUnionRectsAsPath(const QVector<QRect> &rects)
{
    // The default odd-even rule would leave a hole where two rectangles overlap; the winding rule
    // fills it.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // QRect::right() and bottom() name the last pixel inside, hence the + 1: left 10 and right 19
    // give a width of 10.
    for (const QRect &rect : rects)
        path.addRect(QRectF(rect.left(), rect.top(), rect.right() - rect.left() + 1,
                            rect.bottom() - rect.top() + 1));
    return path;
}

} // namespace

using PdfWidgetImplInternal::pdfWidgetTotalArea;

// Painting

void PdfWidgetImpl::paintEvent(QPaintEvent *event)
{
    if (m_fileName.isEmpty())
        return;
    const QRect r = event->rect();
    QPainter viewportPainter(viewport());
    QImage offscreen;
    // Declared after the image so that it is destroyed before it; a QPainter must not outlive the
    // image it paints on.
    QScopedPointer<QPainter> offscreenPainter;
    QPainter *painter = &viewportPainter;
    // drawTextHighlight and drawSearchHighlights need CompositionMode_Multiply. Where the engine
    // lacks it, the raster engine of a QImage does the blending and the result is copied over.
    if (!viewportPainter.paintEngine()->hasFeature(QPaintEngine::BlendModes)) {
        offscreen = QImage(r.size(), QImage::Format_ARGB32);
        offscreenPainter.reset(new QPainter(&offscreen));
        // Lets the layers go on using viewport coordinates although the image covers just the
        // exposed rectangle: with r at (100, 50), the point (110, 60) lands on image pixel (10,
        // 10).
        offscreenPainter->translate(-r.topLeft());
        painter = offscreenPainter.data();
    }
    // Set again at each paint, so a window moved to a screen with another ratio is drawn with the
    // new one.
    m_renderer->setDevicePixelRatio(window()->devicePixelRatio());
    m_renderer->drawCanvas(painter, r);
    drawAnnotations(painter);
    if (offscreenPainter) {
        // The painter has to end before its image is read by drawImage.
        offscreenPainter.reset();
        viewportPainter.drawImage(QRect(r.topLeft(), r.size()), offscreen);
    }
    // The message and the dimming blend normally, so they can go straight to the viewport, above
    // the copied image.
    drawMessage(&viewportPainter);
    // Tests the area and not the list, so selected annotations that cover nothing do not dim the
    // whole view.
    if (pdfWidgetTotalArea(annotationSelection()->selection()) > 0)
        dimViewOutsideSelection(&viewportPainter);
    // A scale factor other than 1.0 holds for one paint; it is put back once the frame is drawn.
    if (!qFuzzyCompare(m_renderer->renderingScaleFactor(), 1.0))
        m_renderer->setRenderingScaleFactor(1.0);
    recordViewState();
}

void PdfWidgetImpl::drawAnnotations(QPainter *painter)
{
    // This call order is the stacking order: what is called later lies above, so note icons cover
    // highlights and search marks tint both.
    if (m_toolMode == HighlightRectangleMode) {
        SavedPainterState state(painter);
        m_rectangleHighlightTool->drawToolGui(painter);
    }
    if (Settings::global()->value(Settings::Debug_ShowPdfPageStructure).toBool())
        drawTextLineBoxes(painter);
    {
        // Each layer gets a scope of its own, so that its pen, brush and multiply mode do not
        // reach the next one. drawNotes, for example, relies on normal blending for its icons.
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
    // Multiply tints the page without hiding the text: a colour channel of 200 gives 200 on white
    // (255) and stays 0 on black.
    painter->setCompositionMode(QPainter::CompositionMode_Multiply);
    painter->setPen(Qt::NoPen);
    painter->drawPath(pdfWidgetUnionRectsAsPath(rects));
}

void PdfWidgetImpl::drawTextSelection(QPainter *painter, const QVector<QRect> &rects)
{
    // The selection changes colour with window activation, following the palette's active and
    // inactive groups.
    const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    const QColor color = Corvanta::StyleUtils::colorWithBrightness(
            palette().brush(group, QPalette::Highlight).color(), 0.8);
    drawTextHighlight(painter, rects, color);
}

void PdfWidgetImpl::drawSelectionRect(QPainter *painter)
{
    // clearSelectedText resets the rubber band to a null rectangle, which ends the drawing in both
    // modes below.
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
        // The half pixel puts the one pixel wide pen on pixel centres, which keeps the straight
        // edges sharp under antialiasing.
        painter->drawRoundedRect(QRectF(m_rubberBand.left() + 0.5, m_rubberBand.top() + 0.5,
                                        m_rubberBand.right() - m_rubberBand.left() + 1,
                                        m_rubberBand.bottom() - m_rubberBand.top() + 1),
                                 3, 3);
    } else if (m_toolMode == HighlightTextMode) {
        // Reads the selector directly and not m_selection, so the preview shows the selector's
        // current regions even before updateSelection has copied them.
        QVector<QRect> rects;
        for (const PdfRect &rect : m_textSelector->selection().regions)
            rects.append(m_renderer->mapPageToViewport(rect));
        drawTextHighlight(painter, rects, PdfViewerTools::NoteEditTool::colorForNewAnnotations());
    }
}

// Either output may be null and is then skipped. Results are added to what the caller passes in,
// so it should start with an empty list and a null rectangle.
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
    // In this mode drawSelectionRect already paints the selector's regions; painting them here too
    // would multiply the colour twice.
    if (m_toolMode == HighlightTextMode)
        return;
    QVector<QRect> rects;
    getExistingSelectionViewportRects(&rects, nullptr);
    drawTextSelection(painter, rects);
}

// The annotation must not be null. The hit tests share this check with the painting, so an
// annotation hidden by it cannot be clicked either.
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
        // One list, and so one path, per annotation: its own pieces never darken each other, while
        // two overlapping annotations still do.
        QVector<QRect> rects;
        for (const PdfRect &rect : annotation->region())
            rects.append(m_renderer->mapPageToViewport(rect));
        drawTextHighlight(painter, rects, annotation->color(true));
    }
}

// Gives the icon's place in viewport coordinates, or a null rectangle for an annotation without an
// icon. Highlights get an icon too once they carry note text. drawNotes and noteAtPoint both use
// it, so the clickable area is the painted one.
QRect PdfWidgetImpl::noteHitBox(const Annotation::Pointer &annotation) const
{
    if (!isAnnotationVisible(annotation)
        || (annotation->type() != Annotation::NoteType && annotation->note().isEmpty())
        || annotation->region().isEmpty())
        return QRect();
    const QPoint p = m_renderer->mapPageToViewport(annotation->region().first()).topLeft();
    const QSize size = m_noteDetailImage.size();
    // The icon stands on the top row of the region's first rectangle: with that row at 100 and an
    // icon 20 high, it covers rows 81 to 100.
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
        // The tint is painted into a converted image of its own, so m_noteColorImage stays
        // unchanged for the next annotation.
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
        // A new QImage has undefined pixels, so it must be cleared before anything is blended onto
        // it.
        icon.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the finished icon is drawn.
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
    // Matches are mapped one by one, and those outside this rectangle are dropped before any
    // drawing is set up for them.
    const QRect view(0, 0, viewport()->width(), viewport()->height());
    QVector<QRect> all;
    QVector<QRect> current;
    for (int i = 0; i < m_matches.size(); ++i) {
        for (const PdfRect &rect : m_matches.at(i)) {
            const QRect q = m_renderer->mapPageToViewport(rect);
            // Slivers and rectangles out of view are not worth a mark.
            if (!q.intersects(view) || std::abs(q.width() * q.height()) <= 4)
                continue;
            // Grows the mark by two pixels on the left and one at the top and right: columns 10 to
            // 19 become 8 to 20.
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
        // Compared by geometry, not by match index: a rectangle equal to one of the current match
        // gets the strong style as well.
        if (current.contains(rect)) {
            QColor border = strong.darker(130);
            border.setAlphaF(0.9);
            painter->setPen(QPen(border, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter->setBrush(strong);
        } else {
            painter->setBrush(weak);
            painter->setPen(Qt::NoPen);
        }
        // False while the matches stand for selected annotations, see annotationsSelected: they
        // can be stepped through but get no marks.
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
        // Line boxes are extracted once per page and kept in page coordinates, so later paints
        // only have to map them.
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
    // A faded message keeps its text; the opacity of 0 is what hides it.
    if (m_messageOpacity == 0 || m_message.isEmpty())
        return;
    const QFont font = this->font();
    const QFontMetrics metrics(font);
    // The padding comes from the font: one x-height above and below, one "m" on either side. Text
    // of 200 by 14 with an x-height of 7 and an "m" of 11 gets a box of 222 by 28 with a corner
    // radius of 7.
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
    // Starting a running timer restarts it, so a message shown during a fade is opaque again and
    // gets the full delay.
    m_messageTimer->start(pdfWidgetMessageDelay);
    viewport()->update();
}

void PdfWidgetImpl::dimMessage()
{
    // qMax keeps the opacity within 0 to 100, the percentage that drawMessage divides by 100.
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
    // Starts with everything and cuts out the text selection and the selected annotations; the
    // white veil then fills only what remains.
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
