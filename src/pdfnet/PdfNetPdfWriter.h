#pragma once

#include "pdfViewer/PdfWriterFacade.h"

#include <QByteArray>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QVector>

#include <functional>
#include <memory>

class QPainter;

namespace PdfAugmenter {

// The writer over the PDF layer. Drawing is recorded per page and becomes
// real PDF content when the document is taken (documentData, saveAs): the
// drawings of each page go through QPdfWriter into a form that is laid over
// the page's own content, which is copied untouched; annotations are added
// as PDF annotations. Source pages are never rasterised.
class PdfNetPdfWriter : public PdfWriterFacade
{
public:
    // The logo, its height in points given, its width following the image's
    // aspect ratio.
    class SizedImage
    {
    public:
        SizedImage(const QString &path, double height);
        double aspectRatio() const;
        double getPtWidth() const { return m_height * aspectRatio(); }
        double getPtHeight() const { return m_height; }
        QImage getImage() const { return m_image; }

    private:
        QImage m_image;
        double m_height;
    };

    // Over a new document without pages.
    explicit PdfNetPdfWriter(const QDir &resources);
    // Over a copy of the file's pages; throws PdfnetException when the file
    // cannot be read as PDF. An encrypted file needs its password (the
    // user's or the owner's) unless its user password is empty; the copy
    // keeps the file's encryption.
    PdfNetPdfWriter(const QDir &resources, const QFileInfo &file,
                    const QString &password = QString());
    ~PdfNetPdfWriter() override;

    void selectPage(int page) override;
    int getPageCount() const override;
    int addPageToEnd(double width, double height) override;
    int addSameSizePageToEnd(double width, double height) override;
    double getPageWidth(int page) override;
    double getPageHeight(int page) override;
    void selectFont(StandardFont font, double size, double grey) override;
    double getFontSize() override { return m_fontSize; }
    double getTextWidth(const QString &text) override;
    void writeText(double x, double y, const QString &text) override;
    void writeTextToRight(double x, double y, const QString &text) override;
    void writeTextToCenter(double x, double y, double width, const QString &text) override;
    void drawNoteNumberWithBackground(double x, double y, const QString &text,
                                      const QColor &color) override;
    void drawRectangle(const QColor &color, const QRectF &rect) override;
    void drawHorizontalLine(const QColor &color, double x1, double y, double x2) override;
    void drawGhostNote(double x, double y, const QColor &color) override;
    void drawImage(StandardImage image, double x, double y, double scale) override;
    void drawImageToRight(StandardImage image, double x, double y, double scale) override;
    void addNoteAnnotation(const Note &note) override;
    void addHighlightAnnotation(const Highlight &highlight) override;
    void saveAs(const QFileInfo &file) override;
    QPointF mapUserSpaceToCropBox(const QPointF &point) override;

    void writeTextWithVectorBackground(double x, double y, const QString &text,
                                       const QColor &color);
    void drawRoundedRect(double x, double y, double width, double height, double radius,
                         double shadowOffset, const QColor &color);
    void drawVectorNote(double x, double y, double size, const QColor &color);
    void drawImage(const SizedImage *image, double x, double y, double scale);
    // Ends page writing; true when a page was open.
    bool closeWriterIfNecessary();
    // The whole document as a PDF file's bytes (ends page writing first).
    QByteArray getDoc();
    // What opens the document getDoc() gives: the source's password.
    QString password() const { return m_password; }

    // The file of the Unicode font in use; empty when text falls back to Helvetica.
    QString unicodeFontPath() const { return m_unicodeFontPath; }
    StandardFont currentFont() const { return m_currentFont; }

private:
    using DrawOperation = std::function<void(QPainter *)>;

    struct Page
    {
        int sourcePage = 0; // 0: a page of our own
        QRectF mediaBox;
        QRectF cropBox;
        QList<DrawOperation> operations;
        QList<Note> notes;
        QList<Highlight> highlights;
    };

    void initFonts();
    void createUnicodeFont(QString &path);
    void loadImages(const QDir &resources);
    void setupWriterForCurrentPage();
    Page &pageAt(int page);
    QByteArray composeDocument() const;
    QByteArray renderOverlays(const QList<int> &pages) const;

    QByteArray m_source;
    QString m_password;
    QVector<Page> m_pages;
    StandardFont m_currentFont = TimesRoman;
    QFont m_font;
    QFont m_unicodeFont;
    QString m_unicodeFontPath;
    double m_fontSize = 10;
    double m_grey = 0;
    int m_selectedPage = -1;
    int m_openPage = -1;
    std::unique_ptr<SizedImage> m_logo;
    QByteArray m_composed;
};

} // namespace PdfAugmenter
