/*
 * Holds both kinds of link target in one value, with a type that tells which fields have a
 * meaning; the getters return their field without looking at the type.
 */
#pragma once

#include <QMetaType>
#include <QRectF>
#include <QUrl>

class QDebug;

// Where a link inside a PDF leads: a URL, or a page with an area on it.
class PdfLinkTarget
{
    Q_GADGET

public:
    enum TargetType { None = 0, Url = 1, Page = 2, Point = 3, Rect = 4 };
    // Makes the names available to the debug operator.
    Q_ENUM(TargetType)

    PdfLinkTarget() = default;
    explicit PdfLinkTarget(const QUrl &url);
    // Takes the type as given, so the caller has to pass one that fits a page.
    PdfLinkTarget(TargetType type, int pageNumber, const QRectF &rect);

    TargetType type() const { return m_type; }
    QUrl url() const { return m_url; }
    int pageNumber() const { return m_pageNumber; }
    QRectF rect() const { return m_rect; }

    bool isValid() const;
    bool operator==(const PdfLinkTarget &other) const;
    bool operator!=(const PdfLinkTarget &other) const { return !(*this == other); }

private:
    TargetType m_type = None;
    QUrl m_url;
    int m_pageNumber = 0;
    QRectF m_rect;
};

QDebug operator<<(QDebug debug, const PdfLinkTarget &target);

Q_DECLARE_METATYPE(PdfLinkTarget)
