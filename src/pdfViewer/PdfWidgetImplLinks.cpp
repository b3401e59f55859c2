// The page view's links and tool tips: finding a link under the pointer,
// following it, and naming the note or highlight under it.

#include "pdfViewer/PdfWidgetImpl.h"

#include <QHelpEvent>
#include <QMessageBox>
#include <QToolTip>
#include <QUrl>

#include "libCorvanta/StringUtils.h"
#include "localData/AnnotationCollection.h"
#include "localData/PdfLinkTarget.h"
#include "pdfViewer/PdfBackend.h"
#include "pdfViewer/PdfRenderer.h"
#include "shared/settings/Settings.h"
#include "shared/system/DesktopServices.h"
#include "shared/text/DateUtils.h"
#include "ui/links/ExternalLinkHandler.h"

// Links and tool tips

PdfLink PdfWidgetImpl::linkAt(const QPoint &point) const
{
    // The point goes from viewport to canvas to page, and page number 0 means that it lies on no
    // page.
    const PdfPoint q = m_renderer->mapCanvasToPage(m_renderer->mapViewportToCanvas(point));
    if (q.pageNumber() == 0)
        return PdfLink();
    const int page = q.pageNumber();
    // This runs on every mouse move, so a page's links are fetched once and kept until the cache
    // drops them. Each page costs 1, so the cache's limit counts pages, not links. The cache owns
    // the list.
    if (!m_linkCache.contains(page))
        m_linkCache.insert(page, new QList<PdfLink>(m_backend->linksOnPage(page)), 1);
    // QCache deletes an object at once if its cost exceeds the limit, so the lookup can give null
    // even right after the insert.
    const QList<PdfLink> *links = m_linkCache.object(page);
    if (!links)
        return PdfLink();
    // Where links overlap, the first in the list wins. The link is returned by value, so it
    // outlives its cache entry.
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
        // A link without a target ends here and leaves the view alone.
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
        // Both corners are mapped because rotation can change which one is top left on the canvas:
        // (300, 200) and (100, 500) give (100, 200).
        if (target.type() == PdfLinkTarget::Rect) {
            const QPointF d = m_renderer->mapPageToCanvas(
                    PdfPoint(quint16(target.pageNumber()), target.rect().bottomRight()));
            c = QRectF(c, d).normalized().topLeft();
            shown = PdfRect(quint16(target.pageNumber()), target.rect());
        } else {
            // A point has no area, so it gets a 5 by 5 square for the marking below.
            shown = PdfRect(quint16(target.pageNumber()), target.rect().topLeft(), QSizeF(5, 5));
        }
        const QSizeF v = m_renderer->convertViewportToCanvasUnits(m_renderer->viewSize());
        // The target is centred across and set a fifth of the way down: for (400, 1000) in a view
        // of 600 by 800 the corner is (100, 840). qMax keeps it from going negative.
        jumpTo(QPointF(qMax(0.0, c.x() - 0.5 * v.width()), qMax(0.0, c.y() - 0.2 * v.height())));
        break;
    }
    }
    // The rectangle collected above is used only for this debugging aid and does not affect the
    // jump.
    if (shown.isValid() && Settings::global()->value(Settings::Debug_ShowPdfLinkTargets).toBool())
        setSearchMatches({{shown}}, Qt::yellow, true);
}

void PdfWidgetImpl::openUrlTarget(const QUrl &url)
{
    // Addresses accepted by this check open without a question; the others go through the dialog
    // below.
    if (ExternalLinkHandler::isOpenableOutside(url)) {
        ExternalLinkHandler::openOutside(url);
        return;
    }
    // An invalid or empty address is dropped without a message.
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
    // Pressing Enter cancels, so opening takes a deliberate choice.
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
    // If there is nothing to name at the point, the tool tip event goes to the base class like the
    // rest.
    return PdfWidget::viewportEvent(event);
}

bool PdfWidgetImpl::showAnnotationToolTip(const QPoint &point)
{
    QString text;
    const Annotation::Pointer note = noteAtPoint(point);
    if (note)
        text = tr("%1's Note").arg(userPresentationName(note->author()));
    // Both values go into a single arg call, so a user name that contains %2 is not itself filled
    // in with the date.
    const Annotation::Pointer highlight = highlightAtPoint(point);
    if (highlight)
        text = tr("Highlighted by %1 (%2)")
                       .arg(userPresentationName(highlight->author()),
                            DateUtils::autoRelativeDateString(
                                    highlight->creationTime().toLocalTime()));
    // Empty means that neither a note nor a highlight lies at the point; false lets the caller
    // pass the event on.
    if (text.isEmpty())
        return false;
    // The source name is added unescaped, like the names above, because the whole text is escaped
    // once when the tip is shown. Escaping a part here would show its entities to the user.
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
