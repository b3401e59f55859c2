#pragma once

#include "localData/PdfLinkTarget.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QUrl>

class GooString;
class Object;
class PDFDoc;
class PdfnetException;

// Moves values between the PDF library and Qt: text strings, dates, numbers
// of PDF arrays, the logging of the layer's failures and the resolution of
// a link's or an outline item's action into a destination.
namespace PdfnetQtTools {

// Where an action leads; rect is in PDF user space.
struct ActionTarget
{
    enum Kind {
        NoTarget = 0,
        UrlTarget = 1,
        XyzTarget = 2,
        FitPageTarget = 3,
        FitHorizontalTarget = 4,
        FitVerticalTarget = 5,
        FitRectTarget = 6
    };

    int kind = NoTarget;
    QUrl url;
    int pageNumber = -1;
    QRectF rect;
    double zoom = 0;
};

// A PDF text string: UTF-16 with a byte-order mark, else PDFDocEncoding.
QString qStringFromPdfText(const GooString *text);
// A small PDF file of the objects given (numbered from 1, the first the
// catalog), with a cross-reference table whose offsets are counted as the
// text is built, so the library reads it without a repair.
QByteArray pdfFromObjects(const QList<QByteArray> &objects);
// "D:YYYYMMDDHHmmSSZ00'00" of the time in UTC.
QString pdfDate(const QDateTime &dateTime);
// The number at the index of a PDF array; 0 for a missing or non-numeric
// element (a null in a destination).
double sdfNumber(const Object &array, unsigned index);
// Writes a failure of the PDF layer to the application log; throws nothing.
void handleException(const PdfnetException &exception, const char *context);
// The destination of an action: an action dictionary (go-to, URI), or a
// destination itself (an array, or a name looked up in the document).
ActionTarget targetForAction(const Object &action, PDFDoc *document);
// The action of an outline item or a link annotation: its /A, else its /Dest.
Object actionOfDictionary(const Object &dictionary);
// The matrix from PDF user space to the page as shown: origin at the crop
// box's lower left, y upwards, the page's own clockwise rotation applied.
QTransform pageDefaultTransform(const QRectF &cropBox, int rotation);

} // namespace PdfnetQtTools

PdfLinkTarget linkTargetFromAction(const Object &action, PDFDoc *document);
// QTransform(a, b, c, d, h, v) of a PDF matrix [a b c d h v].
QTransform convertMatrixToQtTransform(const double *matrix);
