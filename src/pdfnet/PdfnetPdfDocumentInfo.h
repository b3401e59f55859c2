#pragma once

#include "data/DocumentBookmarkNode.h"
#include "localData/PdfLink.h"

#include <QList>

class Object;
class PdfnetDocument;

// Reads the navigation data of a PDF: its outline as a bookmark tree and
// the link annotations of a page. Made for one call; the document is not
// owned.
class PdfnetPdfDocumentInfo
{
public:
    explicit PdfnetPdfDocumentInfo(PdfnetDocument *document);

    // The root of the outline; a root without children when the document
    // has none, null after a failure.
    DocumentBookmarkNode::Pointer tableOfContents() const;
    // The valid links of a page (counted from 1), in annotation order.
    QList<PdfLink> links(int pageNumber) const;
    // One link annotation's rectangle (not normalised) and target.
    PdfLink loadLink(const Object &annotation, int pageNumber) const;

    // The node of an outline item with its subtree; for a null item, the
    // root with the outline's first-level items.
    static DocumentBookmarkNode::Pointer bookmarkNodeFromPdfBookmark(PdfnetDocument *document,
                                                                     const Object &item);

private:
    PdfnetDocument *m_document;
};
