#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QRecursiveMutex>
#include <QString>

#include <memory>

class PdfPasswordProvider;
class PDFDoc;
class RegularFile;
namespace Poppler {
class Document;
}

// One PDF file as the PDF layer holds it, or an empty document without
// pages. Outline, link, text and render work on it holds its lock, which the
// holding thread may take again.
class PdfnetDocument
{
public:
    enum OpenError {
        NoError = 0,
        OpenFailedError = 1,
        PasswordError = 2,
        FileNotFoundError = 3,
        // A font file decodes past PdfnetBoundedReads::fontFileCap: the
        // document is opened empty, without pages.
        OversizedFontFileError = 4
    };

    // The most pixels one render may have (128 MiB of 32-bit pixels): a larger
    // request is rendered at the resolution that fits, so an odd page size
    // cannot take the machine's memory.
    static constexpr qint64 MaxRenderPixels = 32 * 1024 * 1024;
    // The factor (at most 1) that brings an image of width x height pixels,
    // its sides rounded up, down to MaxRenderPixels.
    static double renderScaleWithinCap(double width, double height);

    // Holds the document's lock for its scope.
    class Locker
    {
    public:
        explicit Locker(const PdfnetDocument *document);
        ~Locker();
        Locker(const Locker &) = delete;
        Locker &operator=(const Locker &) = delete;

    private:
        const PdfnetDocument *m_document;
    };

    // An empty document without pages.
    PdfnetDocument();
    // Loads the file; throws PdfnetException when it cannot be read as PDF.
    // An encrypted file stays locked until unlockWithPassword() accepts a password.
    explicit PdfnetDocument(const QString &path);
    // The same for a file opened for reading, which it keeps: the PDF is read
    // through its descriptor, never through its name again.
    explicit PdfnetDocument(std::unique_ptr<RegularFile> file);
    ~PdfnetDocument();
    PdfnetDocument(const PdfnetDocument &) = delete;
    PdfnetDocument &operator=(const PdfnetDocument &) = delete;

    // Opens the file and asks the provider for a password for as long as the
    // user gives wrong ones. Never null; the caller owns the result. Lets a
    // PdfnetException of a damaged file pass.
    static PdfnetDocument *openFile(const QString &path, PdfPasswordProvider *provider,
                                    OpenError *error);

    QString filePath() const { return m_path; }
    // The file is encrypted and no password has been accepted yet.
    bool isLocked() const;
    // Tries a password; true when it opens the document.
    bool unlockWithPassword(const QString &password);
    // The password that unlocked the document; empty when none was needed.
    QString password() const { return m_password; }
    bool isChangeEnabled() const;
    // The pages that can be reached in the page tree: a broken or looping
    // tree counts up to its first page that cannot be had.
    int pageCount() const;
    // The catalog's XMP packet with its filters undone; empty when the
    // document has none, is empty or is still locked.
    QByteArray catalogMetadata() const;

    // Page geometry in PDF user space, pages counted from 1; throws
    // PdfnetException for a page that does not exist.
    QRectF cropBox(int pageNumber) const;
    QRectF mediaBox(int pageNumber) const;
    bool hasOwnCropBox(int pageNumber) const;
    // The page's own /Rotate, one of 0, 90, 180, 270.
    int pageRotation(int pageNumber) const;
    // Replaces a page's media box for this session only (the file is not
    // written); a page without its own crop box is cropped to it.
    void setMediaBox(int pageNumber, const QRectF &box);

    // The page as shown (crop box, own rotation) at the resolution, with its
    // annotations, scaled down to MaxRenderPixels; a null image for a page
    // that does not exist, has no area, or while the document is locked.
    // Holds the lock.
    QImage renderPage(int pageNumber, double dpi) const;

    void lock() const;
    void unlock() const;

    // The parsed file for navigation and text; null while empty or locked.
    PDFDoc *pdfDoc() const { return m_pdfDoc.get(); }
    // The file for rendering; null while empty.
    Poppler::Document *popplerDocument() const { return m_popplerDocument.get(); }

private:
    void openParsedFile(const QByteArray &password);

    QString m_path;
    QString m_password;
    mutable QRecursiveMutex m_mutex;
    // Open for the document's life: the PDF library reads it through its
    // descriptor.
    std::unique_ptr<RegularFile> m_file;
    // Declared first so it is destroyed last: the Qt binding owns the PDF
    // library's global state, which the parsed file uses.
    std::unique_ptr<Poppler::Document> m_popplerDocument;
    std::unique_ptr<PDFDoc> m_pdfDoc;
    QHash<int, QRectF> m_mediaBoxes;
    int m_pageCount = 0;
    bool m_oversizedFontFile = false;
};
