#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QVector>

#include <memory>

class Dict;
class PDFDoc;
struct Ref;

// Rewrites a PDF at the level of its objects: lays the page of another PDF
// as a form over a page, appends pages, adds text and highlight annotations,
// and places pages of another PDF on new sheets. The pages' own content is
// copied as it stands, never redrawn. Failures throw PdfnetException.
class PdfnetComposer
{
public:
    // Over a copy of the PDF's bytes; an empty array gives a document
    // without pages. An encrypted file needs its password unless its user
    // password is empty.
    explicit PdfnetComposer(const QByteArray &pdf = QByteArray(),
                            const QString &password = QString());
    ~PdfnetComposer();
    PdfnetComposer(const PdfnetComposer &) = delete;
    PdfnetComposer &operator=(const PdfnetComposer &) = delete;

    int pageCount() const { return m_pageRefs.size(); }
    // Of pages that were in the PDF given; pages count from 1.
    QRectF mediaBox(int page) const;
    QRectF cropBox(int page) const;
    int rotation(int page) const;

    // Draws page overlayPage of overlay over the content of page, the
    // overlay's origin placed at origin (in the page's user space).
    void overlayPage(int page, PdfnetComposer &overlay, int overlayPage, const QPointF &origin);
    // Appends a page of the size whose content is page overlayPage of overlay.
    void appendPage(const QSizeF &size, PdfnetComposer &overlay, int overlayPage);
    // Appends a page of the size on which page sourcePage of source is drawn
    // through the matrix (from the source page's user space), together with
    // the printable annotations' appearances.
    void appendPlacedPage(const QSizeF &size, PdfnetComposer &source, int sourcePage,
                          const QTransform &matrix);

    void addTextAnnotation(int page, const QPointF &point, const QString &text,
                           const QDateTime &created, const QDateTime &modified);
    void addHighlightAnnotation(int page, const QList<QRectF> &rects, const QColor &color,
                                const QString &text, const QDateTime &created,
                                const QDateTime &modified);

    // The document as a complete PDF file.
    QByteArray save();

private:
    Ref importPageAsForm(PdfnetComposer &from, int page, const QRectF &bbox);
    Ref addStream(const QByteArray &data, Dict *dict);
    void addAnnotation(int page, Dict *annotation);
    Ref pageRef(int page) const;

    struct PageRef
    {
        int num;
        int gen;
    };

    QByteArray m_data;
    std::unique_ptr<PDFDoc> m_doc;
    QVector<PageRef> m_pageRefs;
    int m_originalPageCount = 0;
    int m_nameCounter = 0;
};
