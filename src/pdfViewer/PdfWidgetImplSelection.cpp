// The page view's tools and hit tests, its text and annotation selection,
// and copying what is selected.

#include "pdfViewer/PdfWidgetImpl.h"

#include <QApplication>
#include <QClipboard>

#include <algorithm>

#include "localData/AnnotationCollection.h"
#include "pdfViewer/AnnotationSelectionModel.h"
#include "pdfViewer/Annotator.h"
#include "pdfViewer/NoteEditTool.h"
#include "pdfViewer/PdfRenderer.h"
#include "pdfViewer/RectangleHighlightTool.h"
#include "pdfViewer/ViewerSelectionActionBar.h"
#include "services/profile/IProfileService.h"

// Tools and hit tests

bool PdfWidgetImpl::isAnnotationTool(ToolMode mode)
{
    // The modes that add annotations. setToolMode refuses them unless an annotator is present and
    // allows annotating the document.
    return mode == HighlightRectangleMode || mode == HighlightTextMode || mode == StickyNoteMode;
}

void PdfWidgetImpl::setToolMode(ToolMode mode)
{
    // A refused tool changes nothing: the old mode and the selection stay, and no signal is sent.
    if (isAnnotationTool(mode) && !(m_annotator && m_annotator->canAnnotateDocument()))
        return;
    if (mode != m_toolMode) {
        // The tools are told before m_toolMode changes, so they finish their work while the old
        // mode still applies.
        m_noteEditTool->aboutToChangeTool();
        m_rectangleHighlightTool->aboutToChangeTool();
        m_toolMode = mode;
        emit toolModeChanged(mode);
    }
    // Outside the mode check on purpose of effect: choosing the current tool again still clears
    // the text selection, unless it is one of the two selection tools.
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
    // The two modes differ: a flow selection counts once it holds text, a rectangle as soon as the
    // rubber band exists, even with no text in it.
    if (m_toolMode == FlowSelectionMode)
        return !m_selection.selectedText().isEmpty();
    if (m_toolMode == RectangleSelectionMode)
        return !m_rubberBand.isNull();
    return false;
}

// True only if a should replace b. Any annotation beats null, and an editable one beats a
// read-only one. Equals give false, so the hit tests keep the first one found.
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
    // Tests the same boxes that drawNotes paints, in viewport coordinates.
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
    // The point is mapped to the page once, which saves mapping every region to the viewport.
    const PdfPoint q = m_renderer->mapViewportToPage(point);
    for (const Annotation::Pointer &annotation : m_noteCollection->allAnnotations()) {
        if (annotation->type() != Annotation::HighlightType || !isAnnotationVisible(annotation))
            continue;
        // Held in a local so that begin() and end() belong to the same list.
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
    // Note icons are painted above the highlights, so they also take the click first.
    const Annotation::Pointer note = noteAtPoint(point);
    return note ? note : highlightAtPoint(point);
}

// Bounding box of the mapped rectangles, clipped to the viewport after each step. It is null for
// an empty list or when everything lies out of view.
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

// A given name wins; otherwise the user's own author name is used, or an empty string when there
// is no profile service.
QString PdfWidgetImpl::userPresentationName(const QString &name) const
{
    if (!name.isEmpty())
        return name;
    const IProfileService::Pointer profiles = IProfileService::instance();
    return profiles ? profiles->selfAuthorName() : QString();
}

void PdfWidgetImpl::annotationsChanged(const QRect &area)
{
    // An invalid rectangle, such as a default QRect, means that the changed area is unknown, so
    // everything is repainted.
    if (area.isValid())
        viewport()->update(area);
    else
        viewport()->update();
}

// Selection

void PdfWidgetImpl::updateSelection()
{
    const PdfTextSelector::Selection s = m_textSelector->selection();
    // m_selection is filled completely before the signals go out, so that slots reading it see the
    // new state.
    m_selection.regions = s.regions;
    m_selection.text = s.text;
    m_selection.selectionStart = s.selectionStart;
    m_selection.selectionLength = s.selectionLength;
    emit textSelected(m_selection.selectedText());
    emit selectionChanged(m_selection);
    // An empty selection does not touch the action bar here; clearSelectedText is what dismisses
    // it.
    if (!m_selection.regions.isEmpty())
        m_actionBar->setSelection(viewportRect(m_selection.regions), m_selection);
}

QString PdfWidgetImpl::selectText(const QRect &rect, PdfTextSelector::SelectionMode)
{
    // The rectangle is in viewport coordinates and becomes the rubber band, so drawSelectionRect
    // shows it. Its corners are mapped to the page for the selector.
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
    // The selector is cleared along with the copy in m_selection; otherwise the next
    // updateSelection would bring the old text back. No selection signal is emitted here.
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
    // The regions are in page coordinates, so their place in the viewport has to be worked out
    // anew whenever the view moves.
    m_actionBar->setSelectionRect(viewportRect(m_selection.regions));
}

void PdfWidgetImpl::annotationsSelected(const QList<Annotation::Pointer> &annotations)
{
    // Each selected annotation becomes one match, so findMatch can step through them just as
    // through search results.
    QList<QList<PdfRect>> regions;
    for (const Annotation::Pointer &annotation : annotations)
        regions.append(annotation->region());
    if (regions.isEmpty() && !m_searchString.isEmpty()) {
        // Nothing selected any more: the search's matches come back where
        // they are, without moving the view.
        m_jumpToFirstMatch = false;
        setSearchMatches(m_searchMatches, Qt::yellow, true);
        // setSearchMatches left the bar alone because the jump was off, so the restored position
        // and count are passed on here.
        if (!m_searchMatches.isEmpty())
            searchBar()->setMatchState(m_currentMatch, m_searchMatches.size(), m_searchString);
    } else {
        // Also reached with nothing selected and no search text; the empty list then clears the
        // matches.
        setSearchMatches(regions, Qt::white, false);
    }
    // The editor opens only for a single note, and not while the user is selecting text.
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
    // Concerns the highlight in m_contextHighlight, not the selection as a whole: it must be set
    // and still be selected.
    return m_contextHighlight && annotationSelection()->isSelected(m_contextHighlight);
}

bool PdfWidgetImpl::hasTextSelection()
{
    return !m_selection.selectedText().isEmpty();
}

// Copying

void PdfWidgetImpl::copy()
{
    const QString text = m_selection.selectedText();
    // Selected text comes before a selected highlight. With neither, the clipboard keeps its
    // content.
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
    // Sorts by falling y, since PDF page space counts upwards: a line at y 700 comes before one at
    // 650.
    return a.rect().y() > b.rect().y();
}

void PdfWidgetImpl::copyHighlight()
{
    if (!m_contextHighlight)
        return;
    QList<PdfRect> rects = m_contextHighlight->region();
    if (rects.isEmpty())
        return;
    // The stable sort keeps rectangles with the same y in the region's own order.
    std::stable_sort(rects.begin(), rects.end(), rectTopMoreThan);
    QString text;
    // Each rectangle is extracted by itself, so text lying between the pieces stays out. "one" and
    // "two" end up on two lines, while "inter-" and "national" become "inter-national".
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
