/*
 * Converts between the PDF library's objects and Qt types, and works out where links lead.
 * linkTargetFromAction asks targetForAction, which resolves a named destination to its array,
 * finds the page and then reads the view from the array; an action of an unsupported type ends as
 * an empty target. The other helpers convert strings, dates, numbers and matrices or assemble a
 * small PDF, and none of them keeps state between calls.
 */
#include "PdfnetQtTools.h"

#include <QSet>
#include <QTimeZone>

#include <poppler/Catalog.h>
#include <poppler/Object.h>
#include <poppler/PDFDoc.h>
#include <poppler/PDFDocEncoding.h>

#include "pdfnet/PdfnetException.h"
#include "shared/log/ApplicationLog.h"

namespace {

// Deep enough for any real name tree, shallow enough to stop a looping one.
const int kMaxNameTreeDepth = 64;

// Object number in the upper half, generation in the lower: 5 0 gives 5 * 2^32 = 21474836480 and 5
// 1 one more. The casts to quint32 keep a negative generation from spilling into the upper half.
quint64 pdfnetRefKey(const Ref &ref)
{
    return quint64(quint32(ref.num)) << 32 | quint32(ref.gen);
}

// Searches depth first and returns the value stored for the name, or null. The visited set is
// shared by the whole walk, so a node referenced twice is searched once; kids written inline have
// no reference to record and are bounded by depth alone.
Object pdfnetLookupNameTree(const Object &node, const QByteArray &name, int depth,
                            QSet<quint64> *visited)
{
    if (!node.isDict() || depth > kMaxNameTreeDepth)
        return Object(objNull);
    const Object names = node.dictLookup("Names");
    if (names.isArray()) {
        // Keys and values alternate, and i + 1 in the condition leaves out a last key without a
        // value.
        for (int i = 0; i + 1 < names.arrayGetLength(); i += 2) {
            const Object key = names.arrayGet(i);
            if (key.isString() && key.getString()->toStr().size() == size_t(name.size())
                && key.getString()->toStr() == name.toStdString()) {
                return names.arrayGet(i + 1);
            }
        }
    }
    const Object kids = node.dictLookup("Kids");
    if (kids.isArray()) {
        for (int i = 0; i < kids.arrayGetLength(); ++i) {
            // arrayGetNF leaves the reference unresolved, which is what visited needs; arrayGet
            // below then follows it to the node.
            const Object &kidRef = kids.arrayGetNF(i);
            if (kidRef.isRef()) {
                if (visited->contains(pdfnetRefKey(kidRef.getRef())))
                    continue;
                visited->insert(pdfnetRefKey(kidRef.getRef()));
            }
            Object found = pdfnetLookupNameTree(kids.arrayGet(i), name, depth + 1, visited);
            if (!found.isNull())
                return found;
        }
    }
    return Object(objNull);
}

// The explicit destination array a name stands for: a string is looked up
// in the "Dests" name tree, a name in the catalog's /Dests dictionary.
Object pdfnetNamedDestination(const Object &name, PDFDoc *document)
{
    const Object catalog = document->getXRef()->getCatalog();
    // Nothing here catches this, so it passes through targetForAction and linkTargetFromAction to
    // their caller.
    if (!catalog.isDict())
        PDFNET_THROW(QStringLiteral("The document has no catalog"));
    Object value;
    if (name.isString()) {
        const Object namesDict = catalog.dictLookup("Names");
        if (namesDict.isDict()) {
            const QByteArray key = QByteArray::fromStdString(name.getString()->toStr());
            QSet<quint64> visited;
            value = pdfnetLookupNameTree(namesDict.dictLookup("Dests"), key, 0, &visited);
        }
    } else if (name.isName()) {
        const Object dests = catalog.dictLookup("Dests");
        if (dests.isDict())
            value = dests.dictLookup(name.getName());
    }
    // A name may stand for a dictionary that holds the array under D. Whatever is not an array by
    // then becomes null, so a name leading to another name is not followed.
    if (value.isDict())
        value = value.dictLookup("D");
    return value.isArray() ? std::move(value) : Object(objNull);
}

// Gives a page number counted from 1. An integer entry counts from 0, so 0 becomes 1; a result
// below 1 means no page, which targetForAction checks.
int pdfnetDestinationPage(const Object &destination, PDFDoc *document)
{
    if (!destination.isArray() || destination.arrayGetLength() < 1)
        return -1;
    const Object &page = destination.arrayGetNF(0);
    if (page.isRef())
        return document->getCatalog()->findPage(page.getRef());
    if (page.isInt())
        return page.getInt() + 1;
    return -1;
}

// Expects an array whose page is already resolved. A fit type not listed here leaves the target's
// kind as it was.
void pdfnetFillFromDestination(PdfnetQtTools::ActionTarget *target, const Object &destination)
{
    using PdfnetQtTools::ActionTarget;
    using PdfnetQtTools::sdfNumber;
    const Object fit = destination.arrayGet(1);
    const QByteArray fitType = fit.isName() ? QByteArray(fit.getName()) : QByteArray();
    QRectF &rect = target->rect;
    if (fitType == "XYZ") {
        target->kind = ActionTarget::XyzTarget;
        rect.setLeft(sdfNumber(destination, 2));
        rect.setTop(sdfNumber(destination, 3));
        target->zoom = sdfNumber(destination, 4);
    } else if (fitType == "Fit" || fitType == "FitB") {
        target->kind = ActionTarget::FitPageTarget;
    } else if (fitType == "FitH" || fitType == "FitBH") {
        target->kind = ActionTarget::FitHorizontalTarget;
        rect.setTop(sdfNumber(destination, 2));
    } else if (fitType == "FitV" || fitType == "FitBV") {
        target->kind = ActionTarget::FitVerticalTarget;
        rect.setLeft(sdfNumber(destination, 2));
    } else if (fitType == "FitR") {
        target->kind = ActionTarget::FitRectTarget;
        // For 100 200 300 500 the left edge is 100, the bottom edge 200 and the width 300 - 100 =
        // 200. setTop(500) moves only the top edge, so the height ends as 200 - 500 = -300: top()
        // and bottom() are the PDF's own top and bottom. The width must come after setLeft, which
        // would change it.
        rect.setLeft(sdfNumber(destination, 2));
        rect.setHeight(sdfNumber(destination, 3) - rect.top());
        rect.setWidth(sdfNumber(destination, 4) - rect.left());
        rect.setTop(sdfNumber(destination, 5));
    }
}

} // namespace

QString PdfnetQtTools::qStringFromPdfText(const GooString *text)
{
    if (!text)
        return QString();
    const std::string &bytes = text->toStr();
    const bool bigEndian = GooString::hasUnicodeMarker(bytes);
    if (bigEndian || GooString::hasUnicodeMarkerLE(bytes)) {
        QString result;
        result.reserve(int(bytes.size() / 2));
        // Starts after the two marker bytes and drops an odd last byte. FE FF 20 AC and FF FE AC
        // 20 both give U+20AC; surrogate pairs pass through as two QChars, as QString stores them.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto high = uchar(bytes[bigEndian ? i : i + 1]);
            const auto low = uchar(bytes[bigEndian ? i + 1 : i]);
            result.append(QChar(ushort(high << 8 | low)));
        }
        return result;
    }
    QString result;
    result.reserve(int(bytes.size()));
    for (const char c : bytes) {
        // The cast matters where char is signed: bytes from 0x80 up would index before the table.
        // Codes mapped to zero are left out.
        const Unicode code = pdfDocEncoding[uchar(c)];
        if (code)
            result.append(QString::fromUcs4(reinterpret_cast<const uint *>(&code), 1));
    }
    return result;
}

// Writes each body as object i + 1, so references inside the bodies must use those numbers and the
// first body must be the catalog, which the trailer names as 1 0 R.
QByteArray PdfnetQtTools::pdfFromObjects(const QList<QByteArray> &objects)
{
    QByteArray pdf = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Byte position of the object from the start of the data. The header takes 15 bytes, so
        // the first entry reads 0000000015.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const int xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, the space before the line feed included, because
    // readers find entries by multiplying.
    for (const int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
            + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Converts to UTC first, so the fixed zero offset holds: 14:07:09 on 5 March 2024 at UTC+2 becomes
// D:20240305120709Z00'00.
QString PdfnetQtTools::pdfDate(const QDateTime &dateTime)
{
    const QDateTime utc = dateTime.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    const QChar zero(QLatin1Char('0'));
    return QStringLiteral("D:%1%2%3%4%5%6Z00'00")
            .arg(date.year(), 4, 10, zero)
            .arg(date.month(), 2, 10, zero)
            .arg(date.day(), 2, 10, zero)
            .arg(time.hour(), 2, 10, zero)
            .arg(time.minute(), 2, 10, zero)
            .arg(time.second(), 2, 10, zero);
}

// A missing or non-numeric entry reads as 0, so short destination arrays need no checks by the
// caller, who cannot tell such an entry from a real 0.
double PdfnetQtTools::sdfNumber(const Object &array, unsigned index)
{
    if (!array.isArray() || index >= unsigned(array.arrayGetLength()))
        return 0;
    const Object element = array.arrayGet(int(index));
    return element.isNum() ? element.getNum() : 0;
}

// Only logs, so the caller goes on with what it has; context names the function that caught the
// exception.
void PdfnetQtTools::handleException(const PdfnetException &exception, const char *context)
{
    LOG << "PDF layer exception" << context << exception.message() << exception.fileName()
        << exception.lineNumber() << exception.function();
}

// An action dictionary under A wins over Dest. The result may thus be an action, a bare
// destination or null, and targetForAction accepts all three.
Object PdfnetQtTools::actionOfDictionary(const Object &dictionary)
{
    if (!dictionary.isDict())
        return Object(objNull);
    Object action = dictionary.dictLookup("A");
    if (action.isDict())
        return action;
    return dictionary.dictLookup("Dest");
}

PdfnetQtTools::ActionTarget PdfnetQtTools::targetForAction(const Object &action, PDFDoc *document)
{
    ActionTarget target;
    if (action.isNull() || action.isNone() || !document)
        return target;

    Object destination;
    if (action.isDict()) {
        const Object type = action.dictLookup("S");
        if (type.isName("URI")) {
            const Object uri = action.dictLookup("URI");
            target.kind = ActionTarget::UrlTarget;
            // An entry that is not a string gives an empty URL, still with the URL kind.
            target.url = QUrl(uri.isString() ? qStringFromPdfText(uri.getString()) : QString(),
                              QUrl::TolerantMode);
            return target;
        }
        if (!type.isName("GoTo"))
            return target;
        destination = action.dictLookup("D");
    } else {
        // Not a dictionary, so the object is the destination itself. Object cannot be copied by
        // assignment, hence copy().
        destination = action.copy();
    }
    if (destination.isString() || destination.isName())
        destination = pdfnetNamedDestination(destination, document);

    target.pageNumber = pdfnetDestinationPage(destination, document);
    // Returns before a kind is set, though pageNumber may already hold an unusable value, so
    // callers must go by kind.
    if (target.pageNumber < 1 || target.pageNumber > document->getNumPages())
        return target;
    pdfnetFillFromDestination(&target, destination);
    return target;
}

// Moves the crop box's corner to the origin and turns the page clockwise, with y still upwards. At
// 90 degrees a box of 0 0 612 792 takes (100, 700) to (700, 612 - 100 = 512).
QTransform PdfnetQtTools::pageDefaultTransform(const QRectF &cropBox, int rotation)
{
    const QRectF box = cropBox.normalized();
    // The remainder keeps the sign in C++, so 360 is added: -90 becomes 270, and 450 becomes 90.
    // Angles that are not quarter turns count as 0.
    switch (((rotation % 360) + 360) % 360) {
    case 90:
        return QTransform(0, -1, 1, 0, -box.top(), box.right());
    case 180:
        return QTransform(-1, 0, 0, -1, box.right(), box.bottom());
    case 270:
        return QTransform(0, 1, -1, 0, box.bottom(), -box.left());
    default:
        return QTransform(1, 0, 0, 1, -box.left(), -box.top());
    }
}

PdfLinkTarget linkTargetFromAction(const Object &action, PDFDoc *document)
{
    using PdfnetQtTools::ActionTarget;
    const ActionTarget target = PdfnetQtTools::targetForAction(action, document);
    switch (target.kind) {
    case ActionTarget::UrlTarget:
        return PdfLinkTarget(target.url);
    // These three share a point target, of which only the rectangle's left and top edges were
    // filled in.
    case ActionTarget::XyzTarget:
    case ActionTarget::FitHorizontalTarget:
    case ActionTarget::FitVerticalTarget:
        return PdfLinkTarget(PdfLinkTarget::Point, target.pageNumber, target.rect);
    case ActionTarget::FitPageTarget:
        return PdfLinkTarget(PdfLinkTarget::Page, target.pageNumber, target.rect);
    case ActionTarget::FitRectTarget:
        return PdfLinkTarget(PdfLinkTarget::Rect, target.pageNumber, target.rect);
    default:
        return PdfLinkTarget();
    }
}

QTransform convertMatrixToQtTransform(const double *matrix)
{
    return QTransform(matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]);
}
