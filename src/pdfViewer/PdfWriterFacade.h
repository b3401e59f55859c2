#pragma once

#include <QColor>
#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QFileInfo>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSharedData>
#include <QString>

namespace PdfAugmenter {

// The drawing interface through which the annotated export writes pages,
// text, shapes, images and annotations into a PDF held in memory, and
// through which the printer takes that PDF over. Coordinates are PDF points,
// y upwards, relative to the lower-left corner of the selected page's crop
// box; pages count from 1. Failures throw PdfnetException.
class PdfWriterFacade : public QSharedData
{
public:
    enum StandardFont {
        TimesRoman = 0,
        TimesBold = 1,
        Helvetica = 2,
        HelveticaBold = 3,
        HelveticaBoldOblique = 4,
        Unicode = 5,
        UnicodeFullBmp = 6
    };

    enum StandardImage { Logo = 0 };

    // One sticky-note annotation; the point is in the page's user space.
    struct Note
    {
        int pageNumber = 0;
        int x = 0;
        int y = 0;
        QString text;
        QDateTime creationTime;
        QDateTime modificationTime;
    };

    // One highlight annotation over rectangles of one page, in the page's
    // user space; the colour's alpha is its opacity.
    struct Highlight
    {
        int pageNumber = 0;
        QList<QRectF> rects;
        QColor color;
        QString text;
        QDateTime creationTime;
        QDateTime modificationTime;
    };

    virtual ~PdfWriterFacade();

    // A writer over a copy of the file's pages; the file itself is only read.
    // The password of a file locked by its user password is asked for as
    // the viewer asks, and the copy keeps the file's passwords; a file left
    // locked (cancelled, or called off the GUI thread) throws.
    static QExplicitlySharedDataPointer<PdfWriterFacade> getFilledWith(const QFileInfo &file);
    // A writer over a new document without pages.
    static QExplicitlySharedDataPointer<PdfWriterFacade> getWithNewFile();

    virtual void selectPage(int page) = 0;
    virtual int getPageCount() const = 0;
    virtual int addPageToEnd(double width, double height) = 0;
    // A page of the last page's size; without pages, of the size given
    // (595 × 842 for a size not above 0).
    virtual int addSameSizePageToEnd(double width, double height) = 0;
    // Of the media box; 0 for a page the document does not have.
    virtual double getPageWidth(int page) = 0;
    virtual double getPageHeight(int page) = 0;
    virtual void selectFont(StandardFont font, double size, double grey) = 0;
    virtual double getFontSize() = 0;
    virtual double getTextWidth(const QString &text) = 0;
    virtual void writeText(double x, double y, const QString &text) = 0;
    virtual void writeTextToRight(double x, double y, const QString &text) = 0;
    virtual void writeTextToCenter(double x, double y, double width, const QString &text) = 0;
    virtual void drawNoteNumberWithBackground(double x, double y, const QString &text,
                                              const QColor &color)
            = 0;
    virtual void drawRectangle(const QColor &color, const QRectF &rect) = 0;
    virtual void drawHorizontalLine(const QColor &color, double x1, double y, double x2) = 0;
    virtual void drawGhostNote(double x, double y, const QColor &color) = 0;
    virtual void drawImage(StandardImage image, double x, double y, double scale) = 0;
    virtual void drawImageToRight(StandardImage image, double x, double y, double scale) = 0;
    virtual void addNoteAnnotation(const Note &note) = 0;
    virtual void addHighlightAnnotation(const Highlight &highlight) = 0;
    // Writes the document to a temporary file beside the target and renames
    // it over the target; a failure leaves the target as it was and throws.
    virtual void saveAs(const QFileInfo &file) = 0;
    // From the page's user space to the writer's coordinates of the selected page.
    virtual QPointF mapUserSpaceToCropBox(const QPointF &point) = 0;
};

// The font for user-written text: UnicodeFullBmp when it needs the whole
// Basic Multilingual Plane, else Unicode.
PdfWriterFacade::StandardFont unicodeFontForString(const QString &text);

} // namespace PdfAugmenter
