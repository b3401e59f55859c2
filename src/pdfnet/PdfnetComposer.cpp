/*
 * Builds and edits PDF documents through poppler's object model, in memory from the bytes given to
 * the bytes saved. A page of another document is brought in as a form XObject: its content is
 * joined into one stream, its resources are copied across by a copier that renumbers references,
 * and a short content stream then draws the form. New objects are registered in the target's
 * cross-reference table first, and the page or page tree that refers to them is written back
 * afterwards. Pages read from the input and pages appended later share one list of references, but
 * just the former can be measured, overlaid or imported from.
 */
#include "PdfnetComposer.h"

#include <QHash>

// Object.h first: it completes the types that Array.h and Dict.h use.
#include <poppler/Object.h>
#include <poppler/Array.h>
#include <poppler/Catalog.h>
#include <poppler/Dict.h>
#include <poppler/PDFDoc.h>
#include <poppler/Page.h>
#include <poppler/Stream.h>
#include <poppler/XRef.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>

#include "pdfnet/PdfnetException.h"
#include "pdfnet/PdfnetLibraryHold.h"
#include "pdfnet/PdfnetQtTools.h"

namespace {

// A PDF with an empty page tree: the start of a document without pages.
QByteArray composerEmptyPdf()
{
    // The catalog refers to the tree as 2 0 R, so the tree has to stay second in this list. The
    // reference also matters later: composerAppendToPageTree refuses a catalog whose Pages entry
    // is not one.
    return PdfnetQtTools::pdfFromObjects({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [] /Count 0 >>",
    });
}

// Collects what poppler writes into a byte array.
class ComposerOutStream : public OutStream
{
public:
    explicit ComposerOutStream(QByteArray *bytes)
        : m_bytes(bytes)
    { }

    void close() override { }
    // The writer takes object offsets for the cross-reference table from here, so the array has to
    // be empty when writing starts: its size is then the offset in the file.
    Goffset getPos() override { return m_bytes->size(); }
    void put(char c) override { m_bytes->append(c); }
    void printf(const char *format, ...) override
    {
        va_list args;
        va_start(args, format);
        va_list copy;
        // Measuring the text uses up an argument list, so the measuring pass gets a copy and the
        // original is kept for the pass that writes.
        va_copy(copy, args);
        const int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (length > 0) {
            const int start = m_bytes->size();
            // vsnprintf also writes a terminating zero. The array is made one byte longer to take
            // it and cut back afterwards, so the zero does not end up in the PDF.
            m_bytes->resize(start + length + 1);
            std::vsnprintf(m_bytes->data() + start, size_t(length) + 1, format, args);
            m_bytes->resize(start + length);
        }
        va_end(args);
    }

private:
    QByteArray *m_bytes;
};

Object composerName(const char *name)
{
    return Object(objName, name);
}

Object composerString(const QByteArray &bytes)
{
    // The length is passed along because the bytes may contain zeros, as UTF-16 text does; a plain
    // C string would end at the first one. The Object takes ownership of the GooString.
    return Object(new GooString(bytes.constData(), bytes.size()));
}

// A PDF text string: UTF-16 with a byte-order mark.
Object composerTextString(const QString &text)
{
    // The length is given for the mark alone, and each UTF-16 unit follows high byte first: "é"
    // (U+00E9) becomes 00 E9. A character outside the basic plane is two units in a QString and so
    // becomes four bytes, a surrogate pair.
    QByteArray bytes("\xfe\xff", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
    return composerString(bytes);
}

Object composerNumberArray(XRef *xref, const QList<double> &numbers)
{
    auto *array = new Array(xref);
    for (const double number : numbers)
        array->add(Object(number));
    return Object(array);
}

Object composerRectArray(XRef *xref, const QRectF &rect)
{
    // In a normalized QRectF top() is the smaller y, which in PDF's upward axis is the lower edge.
    // The array therefore comes out in PDF's order: lower left corner, then upper right.
    const QRectF r = rect.normalized();
    return composerNumberArray(xref, {r.left(), r.top(), r.right(), r.bottom()});
}

// A new array of the old one's elements (references kept) and one more.
Object composerArrayWith(XRef *xref, const Object &old, Object &&added)
{
    auto *array = new Array(xref);
    // An old value that is no array, such as the null of a missing entry, counts as empty, so
    // callers can pass a lookup's result unchecked.
    for (int i = 0; old.isArray() && i < old.arrayGetLength(); ++i)
        array->add(old.arrayGetNF(i).copy());
    array->add(std::move(added));
    return Object(array);
}

QRectF composerRect(const PDFRectangle *box)
{
    return QRectF(QPointF(box->x1, box->y1), QPointF(box->x2, box->y2)).normalized();
}

QRectF composerRectFromArray(const Object &array)
{
    using PdfnetQtTools::sdfNumber;
    // The corners may be stored in either order; normalizing lets callers rely on widths and
    // heights that are not negative.
    return QRectF(QPointF(sdfNumber(array, 0), sdfNumber(array, 1)),
                  QPointF(sdfNumber(array, 2), sdfNumber(array, 3)))
            .normalized();
}

// Writes a number for a content stream, where exponents are not allowed: four decimals with the
// trailing zeros cut. 12.5 goes from "12.5000" to "12.5", and 100 from "100.0000" to "100", the
// loop ending once the point is gone. A tiny negative such as -0.00001 shrinks to "-0" and is
// written as "0".
QByteArray composerNumber(double value)
{
    QByteArray text = QByteArray::number(value, 'f', 4);
    while (text.contains('.') && (text.endsWith('0') || text.endsWith('.')))
        text.chop(1);
    return text == "-0" ? QByteArray("0") : text;
}

// QTransform and PDF both multiply row vectors by the matrix, so the six values go out in Qt's
// order without transposing.
QByteArray composerMatrix(const QTransform &m)
{
    return composerNumber(m.m11()) + ' ' + composerNumber(m.m12()) + ' ' + composerNumber(m.m21())
            + ' ' + composerNumber(m.m22()) + ' ' + composerNumber(m.dx()) + ' '
            + composerNumber(m.dy()) + " cm\n";
}

QByteArray composerDecodedStream(Stream *stream)
{
    if (!stream)
        return QByteArray();
    // The stream is rewound first, as it may have been read before; otherwise the copy would start
    // wherever the last reader stopped.
    stream->reset();
    const std::vector<unsigned char> bytes = stream->toUnsignedChars();
    stream->close();
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

// The decoded content of a page: its stream, or its streams joined.
QByteArray composerPageContent(const Object &contents)
{
    if (contents.isStream())
        return composerDecodedStream(contents.getStream());
    QByteArray content;
    if (contents.isArray()) {
        for (int i = 0; i < contents.arrayGetLength(); ++i) {
            const Object part = contents.arrayGet(i);
            // The newline keeps the last token of one stream apart from the first of the next: "Q"
            // followed by "q" would otherwise read as the unknown operator "Qq".
            if (part.isStream())
                content += composerDecodedStream(part.getStream()) + '\n';
        }
    }
    return content;
}

// Holds the bytes of a memory stream for as long as the stream lives.
struct ComposerStreamBytes
{
    // A base class rather than a member of ComposerMemStream: bases are built in order, so the
    // bytes exist before MemStream is given a pointer to them, and they are destroyed after it.
    explicit ComposerStreamBytes(const QByteArray &data)
        : bytes(data)
    { }
    QByteArray bytes;
};

// A stream of the document's own, its bytes decoded.
class ComposerMemStream : private ComposerStreamBytes, public MemStream
{
public:
    ComposerMemStream(const QByteArray &data, Dict *dict)
        : ComposerStreamBytes(data)
        , MemStream(bytes.constData(), 0, bytes.size(), Object(dict))
    { }
};

// Copies an object of one document into another, following references; a
// stream is copied decoded and compressed again when the target is written.
class ComposerObjectCopier
{
public:
    ComposerObjectCopier(XRef *from, XRef *to)
        : m_from(from)
        , m_to(to)
    { }

    // Returns the target's version of an object. References are looked up unresolved throughout,
    // so shared objects stay shared and loops are noticed; fetching them on the way would expand a
    // loop without end. The record of copies lasts as long as the copier, so one copier should
    // serve all objects that may share parts.
    Object copy(const Object &object)
    {
        switch (object.getType()) {
        case objRef: {
            const Ref ref = object.getRef();
            const auto known = m_copies.constFind(ref.num);
            if (known != m_copies.constEnd())
                return Object(*known);
            // Reserved first, so an object that refers back to itself ends.
            const Ref copyRef = m_to->addIndirectObject(Object(objNull));
            // Recorded before the recursion below. If A refers to B and B back to A, the second
            // meeting with A finds this entry and returns the reserved reference; the null
            // placeholder is replaced once A's copy is complete.
            m_copies.insert(ref.num, copyRef);
            Object copied = copy(m_from->fetch(ref));
            m_to->setModifiedObject(&copied, copyRef);
            return Object(copyRef);
        }
        case objDict:
            return Object(copyDict(object.getDict()));
        case objArray: {
            auto *array = new Array(m_to);
            for (int i = 0; i < object.arrayGetLength(); ++i)
                array->add(copy(object.arrayGetNF(i)));
            return Object(array);
        }
        case objStream: {
            Stream *stream = object.getStream();
            // The dictionary is copied with its old filter entries, which composerMemStream then
            // replaces, because the data taken next is already decoded.
            Dict *dict = copyDict(stream->getDict());
            const QByteArray data = composerDecodedStream(stream);
            return Object(composerMemStream(data, dict));
        }
        default:
            return object.copy();
        }
    }

    // Makes a stream from plain, decoded bytes and takes over the dictionary. Entries that
    // describe the former encoding are removed first, since they would no longer match the data.
    // Length is the decoded size.
    static Stream *composerMemStream(const QByteArray &data, Dict *dict)
    {
        dict->remove("Filter");
        dict->remove("DecodeParms");
        dict->remove("Length");
        dict->remove("DL");
        // poppler compresses a stream of its own that names this filter.
        dict->set("Filter", composerName("FlateDecode"));
        dict->set("Length", Object(int(data.size())));
        return new ComposerMemStream(data, dict);
    }

private:
    Dict *copyDict(const Dict *source)
    {
        auto *dict = new Dict(m_to);
        for (int i = 0; i < source->getLength(); ++i)
            dict->add(source->getKey(i), copy(source->getValNF(i)));
        return dict;
    }

    XRef *m_from;
    // Owns the arrays, dictionaries and reserved objects made here, so what is copied belongs to
    // the target document.
    XRef *m_to;
    // From the object number in the source to the reference of its copy in the target.
    QHash<int, Ref> m_copies;
};

} // namespace

PdfnetComposer::PdfnetComposer(const QByteArray &pdf, const QString &password)
    : m_data(pdf.isEmpty() ? composerEmptyPdf() : pdf)
{
    PdfnetLibraryHold::ensure();
    std::optional<GooString> ownerPassword;
    std::optional<GooString> userPassword;
    if (!password.isEmpty()) {
        // As the document was unlocked: the password may be the user's or the owner's.
        const QByteArray bytes = password.toLocal8Bit();
        ownerPassword.emplace(bytes.constData(), bytes.size());
        userPassword.emplace(bytes.constData(), bytes.size());
    }
    // The stream reads m_data in place instead of holding its own copy. The bytes must stay
    // unchanged while the document lives, and m_data is declared before m_doc so that it is
    // destroyed after it.
    m_doc = std::make_unique<PDFDoc>(
            new MemStream(m_data.constData(), 0, m_data.size(), Object(objNull)), ownerPassword,
            userPassword);
    if (!m_doc->isOk())
        PDFNET_THROW(
                QStringLiteral("The PDF cannot be read (error %1)").arg(m_doc->getErrorCode()));
    // The empty page tree is not counted: the library reports a tree without
    // pages as an error.
    m_originalPageCount = pdf.isEmpty() ? 0 : m_doc->getNumPages();
    // The references are collected up front, so page n is always entry n - 1 and appended pages
    // simply continue the list.
    for (int page = 1; page <= m_originalPageCount; ++page) {
        const Ref *ref = m_doc->getCatalog()->getPageRef(page);
        if (!ref)
            PDFNET_THROW(QStringLiteral("No page %1").arg(page));
        m_pageRefs.append({ref->num, ref->gen});
    }
}

// Defined here because the header just declares PDFDoc, and destroying the unique_ptr needs the
// complete type.
PdfnetComposer::~PdfnetComposer() = default;

// Accepts appended pages as well as the original ones, which is why annotations can be added to
// either.
Ref PdfnetComposer::pageRef(int page) const
{
    if (page < 1 || page > m_pageRefs.size())
        PDFNET_THROW(QStringLiteral("No page %1").arg(page));
    const PageRef &ref = m_pageRefs.at(page - 1);
    return Ref {ref.num, ref.gen};
}

// Gives the parsed page behind a number, for the pages that were in the input. Appended pages have
// an entry in m_pageRefs but are refused here, so asking for their boxes or rotation throws.
static Page *composerOriginalPage(PDFDoc *doc, int originalCount, int page)
{
    Page *result = page >= 1 && page <= originalCount ? doc->getPage(page) : nullptr;
    if (!result)
        PDFNET_THROW(QStringLiteral("No page %1 to read").arg(page));
    return result;
}

QRectF PdfnetComposer::mediaBox(int page) const
{
    return composerRect(
            composerOriginalPage(m_doc.get(), m_originalPageCount, page)->getMediaBox());
}

QRectF PdfnetComposer::cropBox(int page) const
{
    return composerRect(composerOriginalPage(m_doc.get(), m_originalPageCount, page)->getCropBox());
}

int PdfnetComposer::rotation(int page) const
{
    const int rotate = composerOriginalPage(m_doc.get(), m_originalPageCount, page)->getRotate();
    // The remainder keeps the sign in C++, so a turn is added before the second one: -90 gives
    // 270, and 450 gives 90.
    return ((rotate % 360) + 360) % 360;
}

// Takes ownership of the dictionary and returns the new object's reference, for use where PDF
// requires streams to be indirect.
Ref PdfnetComposer::addStream(const QByteArray &data, Dict *dict)
{
    Object stream(ComposerObjectCopier::composerMemStream(data, dict));
    return m_doc->getXRef()->addIndirectObject(stream);
}

// Registers a page of another document as a form here and returns its reference. The form has no
// Matrix and the page's rotation is not applied, so its coordinates are the source page's user
// space; whatever lies outside bbox is clipped. Each call uses a copier of its own.
Ref PdfnetComposer::importPageAsForm(PdfnetComposer &from, int page, const QRectF &bbox)
{
    Page *source = composerOriginalPage(from.m_doc.get(), from.m_originalPageCount, page);
    XRef *xref = m_doc->getXRef();
    ComposerObjectCopier copier(from.m_doc->getXRef(), xref);
    auto *form = new Dict(xref);
    form->add("Type", composerName("XObject"));
    form->add("Subtype", composerName("Form"));
    form->add("BBox", composerRectArray(xref, bbox));
    // The page's effective resources, which may be inherited from the page tree. The form has no
    // parent to inherit from, so they have to be written into it.
    const Object *resources = source->getResourceDictObject();
    if (resources && resources->isDict())
        form->add("Resources", copier.copy(*resources));
    return addStream(composerPageContent(source->getContents()), form);
}

void PdfnetComposer::overlayPage(int page, PdfnetComposer &overlay, int overlayPage,
                                 const QPointF &origin)
{
    const Ref ref = pageRef(page);
    // pageRef lets appended pages through, but the boxes and resources needed below come from the
    // parsed page. The test stands before the import, so a refused call adds no objects.
    if (page > m_originalPageCount)
        PDFNET_THROW(QStringLiteral("Page %1 is not one of the document's own").arg(page));
    XRef *xref = m_doc->getXRef();
    const QRectF media = mediaBox(page);
    // Wide enough for whatever was drawn over the page.
    const QRectF bbox
            = media.translated(-origin)
                      .united(QRectF(QPointF(0, 0), media.size()))
                      .adjusted(-media.width(), -media.height(), media.width(), media.height());
    const Ref form = importPageAsForm(overlay, overlayPage, bbox);

    Object pageObject = xref->fetch(ref);
    if (!pageObject.isDict())
        PDFNET_THROW(QStringLiteral("Page %1 has no dictionary").arg(page));
    Dict *pageDict = pageObject.getDict();

    // The page's resources, inherited ones included, as a dictionary of its own.
    Page *original = composerOriginalPage(m_doc.get(), m_originalPageCount, page);
    // A new dictionary, because the old one may be shared with other pages, which should not gain
    // the overlay. Entries are copied unresolved, so fonts and the like stay shared; XObject alone
    // is resolved and rebuilt below, as it gets one more name.
    auto *resources = new Dict(xref);
    const Object *oldResources = original->getResourceDictObject();
    Object oldXObjects;
    if (oldResources && oldResources->isDict()) {
        const Dict *old = oldResources->getDict();
        for (int i = 0; i < old->getLength(); ++i) {
            if (std::strcmp(old->getKey(i), "XObject") == 0)
                oldXObjects = old->getVal(i);
            else
                resources->add(old->getKey(i), old->getValNF(i).copy());
        }
    }
    auto *xobjects = new Dict(xref);
    if (oldXObjects.isDict()) {
        for (int i = 0; i < oldXObjects.dictGetLength(); ++i)
            xobjects->add(oldXObjects.dictGetKey(i), oldXObjects.dictGetValNF(i).copy());
    }
    QByteArray name;
    do {
        // The counter runs on across pages, and the loop repeats just when the page already uses
        // the name: if CvOverlay1 is taken, CvOverlay2 is tried.
        name = "CvOverlay" + QByteArray::number(++m_nameCounter);
    } while (xobjects->hasKey(name.constData()));
    xobjects->add(name.constData(), Object(form));
    resources->add("XObject", Object(xobjects));
    pageDict->set("Resources", Object(resources));

    // The page's own content runs in a saved graphics state, so whatever it
    // leaves set does not move the overlay.
    auto *contents = new Array(xref);
    contents->add(Object(addStream("q\n", new Dict(xref))));
    // Refers into the page's dictionary rather than holding a copy, so Contents must not be
    // replaced until the old value has been read.
    const Object &oldContents = pageDict->lookupNF("Contents");
    // A content array may hold streams but no nested arrays, so an array behind a reference is
    // unpacked into the new one. A reference to a single stream is added as it is, and a page
    // without Contents contributes nothing.
    if (oldContents.isRef() && xref->fetch(oldContents.getRef()).isArray()) {
        const Object array = xref->fetch(oldContents.getRef());
        for (int i = 0; i < array.arrayGetLength(); ++i)
            contents->add(array.arrayGetNF(i).copy());
    } else if (oldContents.isArray()) {
        for (int i = 0; i < oldContents.arrayGetLength(); ++i)
            contents->add(oldContents.arrayGetNF(i).copy());
    } else if (oldContents.isRef()) {
        contents->add(oldContents.copy());
    }
    // The first Q closes the "q" stream placed before the page's content, and the overlay gets a
    // q/Q pair of its own. The leading newline separates it from the page's last operator. An
    // origin of (10, 20) gives "1 0 0 1 10 20 cm".
    const QByteArray call = "\nQ\nq\n"
            + composerMatrix(QTransform::fromTranslate(origin.x(), origin.y())) + "/" + name
            + " Do\nQ\n";
    contents->add(Object(addStream(call, new Dict(xref))));
    pageDict->set("Contents", Object(contents));
    // Records the changed page in the cross-reference table, from which save() writes it; this
    // comes last, when both Resources and Contents are in place.
    xref->setModifiedObject(&pageObject, ref);
}

// Hangs the page directly under the root of the tree, after its present children, so it becomes
// the last page and no Count but the root's changes. A root with two nodes of five pages goes from
// two Kids and Count 10 to three Kids and Count 11.
static void composerAppendToPageTree(PDFDoc *doc, const Ref &page)
{
    XRef *xref = doc->getXRef();
    const Object catalog = xref->getCatalog();
    const Object &pagesRef = catalog.dictLookupNF("Pages");
    // The reference is needed to write the changed root back, and new pages name it as their
    // Parent.
    if (!pagesRef.isRef())
        PDFNET_THROW(QStringLiteral("The page tree cannot be changed"));
    Object pages = xref->fetch(pagesRef.getRef());
    if (!pages.isDict())
        PDFNET_THROW(QStringLiteral("The page tree cannot be read"));
    const Object count = pages.dictLookup("Count");
    pages.dictSet("Kids", composerArrayWith(xref, pages.dictLookup("Kids"), Object(page)));
    pages.dictSet("Count", Object(count.isInt() ? count.getInt() + 1 : 1));
    xref->setModifiedObject(&pages, pagesRef.getRef());
}

// Creates a page with the given content, puts it last in the tree and returns its reference. It
// takes over xobjects, whose names the content uses. The caller has to add the reference to
// m_pageRefs, or the page cannot be reached by number.
static Ref composerNewPage(PDFDoc *doc, const QSizeF &size, Dict *xobjects,
                           const QByteArray &content)
{
    XRef *xref = doc->getXRef();
    const Object catalog = xref->getCatalog();
    auto *page = new Dict(xref);
    page->add("Type", composerName("Page"));
    page->add("Parent", catalog.dictLookupNF("Pages").copy());
    const QRectF box(QPointF(0, 0), size);
    // Set here, so the page inherits no boxes or rotation from the tree.
    page->add("MediaBox", composerRectArray(xref, box));
    page->add("CropBox", composerRectArray(xref, box));
    page->add("Rotate", Object(0));
    auto *resources = new Dict(xref);
    resources->add("XObject", Object(xobjects));
    page->add("Resources", Object(resources));
    Object stream(ComposerObjectCopier::composerMemStream(content, new Dict(xref)));
    page->add("Contents", Object(xref->addIndirectObject(stream)));
    const Ref ref = xref->addIndirectObject(Object(page));
    composerAppendToPageTree(doc, ref);
    return ref;
}

void PdfnetComposer::appendPage(const QSizeF &size, PdfnetComposer &overlay, int overlayPage)
{
    XRef *xref = m_doc->getXRef();
    // The form is clipped to the new sheet and drawn unscaled, with the overlay's origin in the
    // sheet's lower left corner.
    const Ref form = importPageAsForm(overlay, overlayPage, QRectF(QPointF(0, 0), size));
    auto *xobjects = new Dict(xref);
    // A fixed name is enough, since each new page has a resource dictionary of its own.
    xobjects->add("CvPage", Object(form));
    const Ref ref = composerNewPage(m_doc.get(), size, xobjects, "/CvPage Do\n");
    m_pageRefs.append({ref.num, ref.gen});
}

void PdfnetComposer::appendPlacedPage(const QSizeF &size, PdfnetComposer &source, int sourcePage,
                                      const QTransform &matrix)
{
    XRef *xref = m_doc->getXRef();
    // As the form's BBox, the crop box keeps content that the source page hides from appearing on
    // the sheet.
    const QRectF crop = source.cropBox(sourcePage);
    const Ref form = importPageAsForm(source, sourcePage, crop);
    auto *xobjects = new Dict(xref);
    xobjects->add("CvPage", Object(form));
    // This q stays open until after the annotations, so their rectangles, given in the source
    // page's user space, pass through the same matrix as the page.
    QByteArray content = "q\n" + composerMatrix(matrix) + "/CvPage Do\n";

    // Annotations are not part of the page's content: the printable ones
    // are drawn from their appearances, as a printer would.
    ComposerObjectCopier copier(source.m_doc->getXRef(), xref);
    Page *page = composerOriginalPage(source.m_doc.get(), source.m_originalPageCount, sourcePage);
    const Object annots = page->getAnnotsObject();
    for (int i = 0; annots.isArray() && i < annots.arrayGetLength(); ++i) {
        const Object annot = annots.arrayGet(i);
        if (!annot.isDict())
            continue;
        const Object flags = annot.dictLookup("F");
        const int f = flags.isInt() ? flags.getInt() : 0;
        // In the annotation flags 4 is Print and 2 is Hidden: a value of 4 is drawn, 6 is not, and
        // neither is an annotation without flags.
        if (!(f & 4) || (f & 2))
            continue;
        const Object appearances = annot.dictLookup("AP");
        if (!appearances.isDict())
            continue;
        // Kept in two forms: the unresolved entry is what gets copied, so a shared appearance
        // stays one object, and the resolved one is examined here.
        Object normalRef = appearances.dictLookupNF("N").copy();
        Object normal = appearances.dictLookup("N");
        // N may hold one appearance per state, as for a check box; AS names the current one. The
        // unresolved entry is taken first, because the next line replaces the dictionary it is
        // looked up in. A state without an entry gives null and is skipped below.
        if (normal.isDict()) {
            const Object state = annot.dictLookup("AS");
            if (!state.isName())
                continue;
            normalRef = normal.dictLookupNF(state.getName()).copy();
            normal = normal.dictLookup(state.getName());
        }
        if (!normal.isStream())
            continue;
        Dict *formDict = normal.streamGetDict();
        const QRectF bbox = composerRectFromArray(formDict->lookup("BBox"));
        const Object formMatrix = formDict->lookup("Matrix");
        QTransform m;
        if (formMatrix.isArray() && formMatrix.arrayGetLength() == 6) {
            using PdfnetQtTools::sdfNumber;
            m = QTransform(sdfNumber(formMatrix, 0), sdfNumber(formMatrix, 1),
                           sdfNumber(formMatrix, 2), sdfNumber(formMatrix, 3),
                           sdfNumber(formMatrix, 4), sdfNumber(formMatrix, 5));
        }
        // The area the appearance covers once its own Matrix is applied. Do applies that Matrix
        // itself when drawing, so the content written below contains just the remaining step, from
        // this area to Rect.
        const QRectF shown = m.mapRect(bbox);
        const QRectF rect = composerRectFromArray(annot.dictLookup("Rect"));
        // Keeps the divisions below from dividing by zero and leaves out annotations without an
        // area.
        if (shown.width() <= 0 || shown.height() <= 0 || rect.isEmpty())
            continue;
        const double sx = rect.width() / shown.width();
        const double sy = rect.height() / shown.height();
        // Scales the shown area to Rect's size, then moves its corner onto Rect's. With shown x
        // from 10 to 110 and Rect x from 200 to 250, the scale is 0.5 and the shift 200 - 10 * 0.5
        // = 195, so 10 lands on 200 and 110 on 250.
        const QTransform fit(sx, 0, 0, sy, rect.left() - shown.left() * sx,
                             rect.top() - shown.top() * sy);
        // The index in Annots makes the name unique on this page; skipped annotations just leave
        // gaps in the numbers.
        const QByteArray name = "CvAnnot" + QByteArray::number(i);
        xobjects->add(name.constData(), copier.copy(normalRef));
        content += "q\n" + composerMatrix(fit) + "/" + name + " Do\nQ\n";
    }
    content += "Q\n";
    const Ref ref = composerNewPage(m_doc.get(), size, xobjects, content);
    m_pageRefs.append({ref.num, ref.gen});
}

// Takes ownership of the annotation and links both ways: P names the page, and the page's Annots
// gains the reference.
void PdfnetComposer::addAnnotation(int page, Dict *annotation)
{
    const Ref ref = pageRef(page);
    XRef *xref = m_doc->getXRef();
    annotation->set("P", Object(ref));
    const Ref annotationRef = xref->addIndirectObject(Object(annotation));
    Object pageObject = xref->fetch(ref);
    if (!pageObject.isDict())
        PDFNET_THROW(QStringLiteral("Page %1 has no dictionary").arg(page));
    // The extended list is stored directly in the page. If Annots was a reference, the array
    // behind it stays as it was and the page no longer uses it.
    pageObject.dictSet(
            "Annots",
            composerArrayWith(xref, pageObject.dictLookup("Annots"), Object(annotationRef)));
    xref->setModifiedObject(&pageObject, ref);
}

void PdfnetComposer::addTextAnnotation(int page, const QPointF &point, const QString &text,
                                       const QDateTime &created, const QDateTime &modified)
{
    XRef *xref = m_doc->getXRef();
    auto *annotation = new Dict(xref);
    annotation->add("Type", composerName("Annot"));
    annotation->add("Subtype", composerName("Text"));
    // A rectangle without size marks just the point; the viewer draws the note's icon there. With
    // neither flags nor an appearance, such a note is passed over by appendPlacedPage.
    annotation->add("Rect",
                    composerNumberArray(xref, {point.x(), point.y(), point.x(), point.y()}));
    annotation->add("Contents", composerTextString(text));
    annotation->add("Subj", composerString("Note"));
    annotation->add("Name", composerName("Note"));
    annotation->add("CreationDate", composerString(PdfnetQtTools::pdfDate(created).toLatin1()));
    annotation->add("M", composerString(PdfnetQtTools::pdfDate(modified).toLatin1()));
    annotation->add("C", composerNumberArray(xref, {1, 1, 0}));
    addAnnotation(page, annotation);
}

void PdfnetComposer::addHighlightAnnotation(int page, const QList<QRectF> &rects,
                                            const QColor &color, const QString &text,
                                            const QDateTime &created, const QDateTime &modified)
{
    // Without rectangles there are no bounds to give the annotation, so none is added.
    if (rects.isEmpty())
        return;
    XRef *xref = m_doc->getXRef();
    QRectF bounds;
    QList<double> quads;
    QByteArray appearance = "/CvAlpha gs\n" + composerNumber(color.redF()) + ' '
            + composerNumber(color.greenF()) + ' ' + composerNumber(color.blueF()) + " rg\n";
    // Builds the quads and the appearance together. A rectangle with x from 10 to 60 and y from
    // 100 to 112 gives the quad 10 112 60 112 10 100 60 100, bottom() being the upper edge here,
    // and the path "10 100 50 12 re".
    for (const QRectF &rect : rects) {
        const QRectF r = rect.normalized();
        bounds = bounds.isNull() ? r : bounds.united(r);
        // Upper left, upper right, lower left, lower right, as readers expect.
        quads << r.left() << r.bottom() << r.right() << r.bottom() << r.left() << r.top()
              << r.right() << r.top();
        appearance += composerNumber(r.left()) + ' ' + composerNumber(r.top()) + ' '
                + composerNumber(r.width()) + ' ' + composerNumber(r.height()) + " re\n";
    }
    // One fill for the whole path: where rectangles overlap, the transparent colour is laid down
    // once instead of growing darker.
    appearance += "f\n";

    auto *alpha = new Dict(xref);
    alpha->add("Type", composerName("ExtGState"));
    alpha->add("ca", Object(color.alphaF()));
    alpha->add("CA", Object(color.alphaF()));
    auto *states = new Dict(xref);
    states->add("CvAlpha", Object(alpha));
    auto *resources = new Dict(xref);
    resources->add("ExtGState", Object(states));
    auto *form = new Dict(xref);
    form->add("Type", composerName("XObject"));
    form->add("Subtype", composerName("Form"));
    // The same bounds serve as BBox and as Rect, so the appearance maps onto the page one to one
    // and can be drawn in page coordinates.
    form->add("BBox", composerRectArray(xref, bounds));
    form->add("Resources", Object(resources));
    const Ref formRef = addStream(appearance, form);
    auto *appearances = new Dict(xref);
    appearances->add("N", Object(formRef));

    auto *annotation = new Dict(xref);
    annotation->add("Type", composerName("Annot"));
    annotation->add("Subtype", composerName("Highlight"));
    annotation->add("Rect", composerRectArray(xref, bounds));
    annotation->add("QuadPoints", composerNumberArray(xref, quads));
    annotation->add("C", composerNumberArray(xref, {color.redF(), color.greenF(), color.blueF()}));
    annotation->add("CA", Object(color.alphaF()));
    // The Print flag, which also lets appendPlacedPage draw the highlight when the page is placed
    // on another sheet.
    annotation->add("F", Object(4));
    if (!text.isEmpty())
        annotation->add("Contents", composerTextString(text));
    annotation->add("CreationDate", composerString(PdfnetQtTools::pdfDate(created).toLatin1()));
    annotation->add("M", composerString(PdfnetQtTools::pdfDate(modified).toLatin1()));
    annotation->add("AP", Object(appearances));
    addAnnotation(page, annotation);
}

QByteArray PdfnetComposer::save()
{
    QByteArray bytes;
    ComposerOutStream out(&bytes);
    // A forced rewrite produces the whole file anew instead of appending the changes to the
    // original bytes, so the result stands on its own.
    const int result = m_doc->saveAs(&out, writeForceRewrite);
    if (result != errNone)
        PDFNET_THROW(QStringLiteral("The PDF cannot be written (error %1)").arg(result));
    return bytes;
}
