/*
 * Walks the PDF's object tree and turns outline items into bookmark nodes and link annotations
 * into PdfLink values. For the outline, outlineNode() builds one node and outlineChain() its
 * children; they call each other down the tree and share one OutlineWalk, which stops loops and
 * too deep nesting. Damage is thrown as PdfnetException and caught in the function that builds the
 * list or node, so what was read before it is kept. The parsed file is read under the document's
 * lock.
 */
#include "PdfnetPdfDocumentInfo.h"

#include <QSet>

#include <poppler/Object.h>
#include <poppler/PDFDoc.h>
#include <poppler/Page.h>

#include "pdfnet/PdfnetDocument.h"
#include "pdfnet/PdfnetException.h"
#include "pdfnet/PdfnetQtTools.h"
#include "shared/diagnostics/Profiler.h"

namespace {

// Outline items are chained by references; a chain that comes back to an
// item it passed, or runs deeper than this, is broken.
const int kMaxOutlineDepth = 100;

// State of one walk over the whole outline. The visited references are shared by all branches, so
// an item reached a second time is refused even from another parent; depth counts the items open
// above the current chain.
struct OutlineWalk
{
    QSet<quint64> visited;
    int depth = 0;
};

quint64 outlineRefKey(const Ref &ref)
{
    // The object number fills the upper 32 bits and the generation the lower: 5 0 and 5 1 give
    // different keys, as do 5 0 and 0 5. The cast to quint32 keeps a negative generation from
    // spreading its sign over the number.
    return quint64(quint32(ref.num)) << 32 | quint32(ref.gen);
}

const char kOutlineContext[] = "DocumentBookmarkNode::Pointer "
                               "bookmarkNodeFromPdfBookmark(PdfnetDocument *, const Object &)";

DocumentBookmarkNode::Pointer outlineNode(PdfnetDocument *document, const Object &item,
                                          OutlineWalk *walk);

// Builds the nodes of a chain of outline items: the first one and its /Next
// siblings. A broken chain ends where it breaks; the nodes built before stay.
QList<DocumentBookmarkNode::Pointer> outlineChain(PdfnetDocument *document, const Object &parent,
                                                  OutlineWalk *walk)
{
    QList<DocumentBookmarkNode::Pointer> nodes;
    try {
        // The first level is built at depth 0, so items at level 100 still get nodes but their own
        // chains stop here. The throw is caught below and yields an empty list.
        if (walk->depth >= kMaxOutlineDepth)
            PDFNET_THROW(QStringLiteral("The outline is nested too deeply"));
        const Object *linkHolder = &parent;
        const char *key = "First";
        Object current;
        for (;;) {
            // Looked up without resolving it, because the reference itself is needed as the key
            // for the loop check. A missing entry is the normal end of the chain.
            const Object &reference = linkHolder->dictLookupNF(key);
            if (reference.isNull() || reference.isNone())
                break;
            if (reference.isRef()) {
                const quint64 refKey = outlineRefKey(reference.getRef());
                if (walk->visited.contains(refKey))
                    PDFNET_THROW(QStringLiteral("The outline loops back to an item it passed"));
                // Marked before the item's subtree is built, so a child that points back to its
                // ancestor is caught too. An item stored directly in its parent has no reference
                // and is not recorded.
                walk->visited.insert(refKey);
            }
            Object next = linkHolder->dictLookup(key);
            if (!next.isDict())
                PDFNET_THROW(QStringLiteral("An outline item is not a dictionary"));
            // From the second round on linkHolder points to current, so the next item must be
            // fetched completely before it replaces the one it was found in.
            current = std::move(next);
            ++walk->depth;
            nodes.append(outlineNode(document, current, walk));
            --walk->depth;
            linkHolder = &current;
            key = "Next";
        }
    } catch (const PdfnetException &exception) {
        PdfnetQtTools::handleException(exception, kOutlineContext);
    }
    return nodes;
}

DocumentBookmarkNode::Pointer outlineNode(PdfnetDocument *document, const Object &item,
                                          OutlineWalk *walk)
{
    DocumentBookmarkNode::Pointer node(new DocumentBookmarkNode);
    // Taken again at each level of the recursion, which works because the document's mutex is
    // recursive.
    PdfnetDocument::Locker locker(document);
    try {
        // outlineChain() passes on dictionaries alone, so the other branch is reached just for the
        // root, where the caller hands in a null object.
        if (item.isDict()) {
            node->setTarget(linkTargetFromAction(PdfnetQtTools::actionOfDictionary(item),
                                                 document->pdfDoc()));
            const Object title = item.dictLookup("Title");
            if (title.isString())
                node->setTitle(PdfnetQtTools::qStringFromPdfText(title.getString()));
            node->setChildren(outlineChain(document, item, walk));
        } else {
            Profiler::ScopedSample sample(Profiler::global(),
                                          QStringLiteral("extract-embedded-pdf-toc"));
            PDFDoc *pdfDoc = document->pdfDoc();
            if (!pdfDoc)
                PDFNET_THROW(QStringLiteral("The document is not open"));
            const Object catalog = pdfDoc->getXRef()->getCatalog();
            if (!catalog.isDict())
                PDFNET_THROW(QStringLiteral("The document has no catalog"));
            const Object outlines = catalog.dictLookup("Outlines");
            if (outlines.isDict())
                node->setChildren(outlineChain(document, outlines, walk));
        }
    } catch (const PdfnetException &exception) {
        // The node exists before anything can fail, so a failure gives a node with what was set so
        // far, not a null pointer.
        PdfnetQtTools::handleException(exception, kOutlineContext);
    }
    return node;
}

} // namespace

PdfnetPdfDocumentInfo::PdfnetPdfDocumentInfo(PdfnetDocument *document)
    : m_document(document)
{ }

DocumentBookmarkNode::Pointer
PdfnetPdfDocumentInfo::bookmarkNodeFromPdfBookmark(PdfnetDocument *document, const Object &item)
{
    OutlineWalk walk;
    return outlineNode(document, item, &walk);
}

DocumentBookmarkNode::Pointer PdfnetPdfDocumentInfo::tableOfContents() const
{
    // The one case that gives null: no document, or one that is empty or still locked. A missing
    // catalog is logged and gives a root without children.
    if (!m_document || !m_document->pdfDoc())
        return DocumentBookmarkNode::Pointer();
    return bookmarkNodeFromPdfBookmark(m_document, Object(objNull));
}

QList<PdfLink> PdfnetPdfDocumentInfo::links(int pageNumber) const
{
    QList<PdfLink> result;
    PdfnetDocument::Locker locker(m_document);
    try {
        PDFDoc *pdfDoc = m_document ? m_document->pdfDoc() : nullptr;
        if (!pdfDoc || pageNumber < 1 || pageNumber > pdfDoc->getNumPages())
            PDFNET_THROW(QStringLiteral("No page %1").arg(pageNumber));
        Page *page = pdfDoc->getPage(pageNumber);
        if (!page)
            PDFNET_THROW(QStringLiteral("No page %1").arg(pageNumber));
        const Object annotations = page->getAnnotsObject(pdfDoc->getXRef());
        // A page without annotations is normal: an empty list, nothing logged.
        if (!annotations.isArray())
            return result;
        for (int i = 0; i < annotations.arrayGetLength(); ++i) {
            const Object annotation = annotations.arrayGet(i);
            if (!annotation.isDict() || !annotation.dictLookup("Subtype").isName("Link"))
                continue;
            // A throw from loadLink() ends the loop; the links found before it are still returned.
            const PdfLink link = loadLink(annotation, pageNumber);
            if (link.isValid())
                result.append(link);
        }
    } catch (const PdfnetException &exception) {
        PdfnetQtTools::handleException(exception,
                                       "QList<PdfLink> PdfnetPdfDocumentInfo::links(int) const");
    }
    return result;
}

PdfLink PdfnetPdfDocumentInfo::loadLink(const Object &annotation, int pageNumber) const
{
    const Object rect = annotation.dictLookup("Rect");
    // Checked first because four entries are read below; entries after the fourth are ignored.
    if (!rect.isArray() || rect.arrayGetLength() < 4)
        PDFNET_THROW(QStringLiteral("A link annotation has no rectangle"));
    using PdfnetQtTools::sdfNumber;
    const PdfRect source(quint16(pageNumber), QPointF(sdfNumber(rect, 0), sdfNumber(rect, 1)),
                         QPointF(sdfNumber(rect, 2), sdfNumber(rect, 3)));
    return PdfLink(source,
                   linkTargetFromAction(PdfnetQtTools::actionOfDictionary(annotation),
                                        m_document->pdfDoc()));
}
