/*
 * Builds, checks, compares and prints link targets; the type decides which fields count for
 * validity and printing, while comparison looks at all of them.
 */
#include "PdfLinkTarget.h"

#include <QDebug>
#include <QMetaEnum>

PdfLinkTarget::PdfLinkTarget(const QUrl &url)
    : m_type(Url)
    , m_url(url)
{ }

PdfLinkTarget::PdfLinkTarget(TargetType type, int pageNumber, const QRectF &rect)
    : m_type(type)
    , m_pageNumber(pageNumber)
    , m_rect(rect)
{ }

bool PdfLinkTarget::isValid() const
{
    switch (m_type) {
    case None:
        return false;
    case Url:
        return m_url.isValid();
    // Page, Point and Rect need a page from 1 up; the rectangle is not checked.
    default:
        return m_pageNumber > 0;
    }
}

bool PdfLinkTarget::operator==(const PdfLinkTarget &other) const
{
    // Two Page targets on page 3 with different rectangles are unequal, although the type names
    // only a page.
    return m_type == other.m_type && m_url == other.m_url && m_pageNumber == other.m_pageNumber
            && m_rect == other.m_rect;
}

QDebug operator<<(QDebug debug, const PdfLinkTarget &target)
{
    // Gives the caller's stream its own spacing and quoting back on return.
    QDebugStateSaver saver(debug);
    debug.nospace() << "PdfLinkTarget("
                    << QMetaEnum::fromType<PdfLinkTarget::TargetType>().valueToKey(target.type());
    if (target.type() == PdfLinkTarget::Url)
        debug.noquote() << " url:" << target.url().toString();
    else if (target.type() != PdfLinkTarget::None)
        debug << " page:" << target.pageNumber() << ", rect:" << target.rect();
    debug << ")";
    return debug;
}

#include "moc_PdfLinkTarget.cpp"
