/*
 * Opens one PDF at a time and answers the viewer's questions about it, from page sizes to outline
 * and links. openFile() closes the old document, loads the new one and hands it to the image
 * generator, which keeps a plain pointer to it. That pointer must be cleared before the document
 * is freed, and close() keeps this order. Outline, link and page size work holds the document's
 * lock while it reads.
 */
#include "PdfnetPdfBackend.h"

#include "pdfnet/PdfnetDocument.h"
#include "pdfnet/PdfnetException.h"
#include "pdfnet/PdfnetPdfDocumentInfo.h"
#include "pdfnet/PdfnetPdfImageGenerator.h"
#include "pdfnet/PdfnetPdfTextSelector.h"
#include "pdfnet/PdfnetQtTools.h"
#include "shared/log/ApplicationLog.h"

namespace {

// Pages smaller than this both ways have no usable media box.
const double kMinimumPageExtent = 20;
const QRectF kDefaultMediaBox(0, 0, 612, 792);

// Gives "file:line (signature)", such as "a.cpp:12 (f())". The outer arg() fills both places in
// one pass, so a percent sign in the file name is not taken for a placeholder there.
QByteArray backendContext(const char *file, int line, const char *signature)
{
    return QStringLiteral("%1 (%2)")
            .arg(QStringLiteral("%1:%2").arg(QString::fromUtf8(file)).arg(line),
                 QString::fromUtf8(signature))
            .toUtf8();
}

} // namespace

PdfnetPdfBackend::PdfnetPdfBackend(QObject *parent)
    : PdfBackend(parent)
    , m_imageGenerator(new PdfnetPdfImageGenerator(this))
{ }

PdfnetPdfBackend::~PdfnetPdfBackend()
{
    // The generator is a child object and is deleted after the members, m_document among them;
    // without this call it would still point to a freed document.
    close();
}

bool PdfnetPdfBackend::openFile(const QString &path, PdfPasswordProvider *provider)
{
    // Starts as a failure, so a throw that leaves it unwritten makes the result false.
    PdfnetDocument::OpenError openError = PdfnetDocument::OpenFailedError;
    close();
    try {
        m_document.reset(PdfnetDocument::openFile(path, provider, &openError));
        m_imageGenerator->setPdfDocument(m_document.get());
        if (openError == PdfnetDocument::FileNotFoundError)
            emit error(PdfBackend::tr("Unable to display PDF - Cannot find the file."));
        else if (openError == PdfnetDocument::PasswordError)
            emit error(
                    PdfBackend::tr("Unable to display PDF - It may be protected with a password"));
        else if (openError == PdfnetDocument::OversizedFontFileError)
            emit error(PdfBackend::tr(
                    "Unable to display PDF - It holds a font too large to be shown."));
        else if (openError == PdfnetDocument::OpenFailedError)
            emit error(PdfBackend::tr("Unable to display PDF - The file cannot be read."));
    } catch (const PdfnetException &exception) {
        PdfnetQtTools::handleException(
                exception,
                backendContext(__FILE__, __LINE__,
                               "virtual bool PdfnetPdfBackend::openFile(const QString &, "
                               "PdfPasswordProvider *)")
                        .constData());
        // An empty document takes the place of the damaged one, so isOpen() is true and
        // pageCount() gives 0.
        m_document.reset(new PdfnetDocument);
        m_imageGenerator->setPdfDocument(m_document.get());
        emit error(PdfBackend::tr("Unable to open PDF - It may be damaged"));
    } catch (...) {
        m_document.reset(new PdfnetDocument);
        m_imageGenerator->setPdfDocument(m_document.get());
    }
    return openError == PdfnetDocument::NoError;
}

void PdfnetPdfBackend::close()
{
    // The generator lets go first, so no render starts on a freed document.
    m_imageGenerator->setPdfDocument(nullptr);
    // By now a running render has ended: renderImage() holds the generator's mutex for its whole
    // run, and setPdfDocument() had to wait for it.
    m_document.reset();
}

bool PdfnetPdfBackend::isOpen() const
{
    return m_document != nullptr;
}

bool PdfnetPdfBackend::isChangeEnabled() const
{
    return !m_document || m_document->isChangeEnabled();
}

int PdfnetPdfBackend::pageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

PdfImageGenerator *PdfnetPdfBackend::imageGenerator()
{
    // The same generator serves for the backend's whole life; openFile() and close() just change
    // the document in it.
    return m_imageGenerator;
}

DocumentBookmarkNode::Pointer PdfnetPdfBackend::extractTableOfContents() const
{
    if (!m_document)
        return DocumentBookmarkNode::Pointer();
    PdfnetDocument::Locker locker(m_document.get());
    return PdfnetPdfDocumentInfo(m_document.get()).tableOfContents();
}

QList<PdfLink> PdfnetPdfBackend::linksOnPage(int pageNumber) const
{
    if (!m_document)
        return QList<PdfLink>();
    PdfnetDocument::Locker locker(m_document.get());
    return PdfnetPdfDocumentInfo(m_document.get()).links(pageNumber);
}

QVector<PdfBackend::PageInfo> PdfnetPdfBackend::calculatePageSizes() const
{
    QVector<PageInfo> pages;
    if (!isOpen())
        return pages;
    // The page boxes of the parsed file are also read by text and outline
    // work on other threads.
    PdfnetDocument::Locker locker(m_document.get());
    try {
        const int count = m_document->pageCount();
        pages.reserve(count);
        // Entry 0 is page 1. A PdfnetException ends the loop, so the result then holds just the
        // pages before the failing one.
        for (int pageNumber = 1; pageNumber <= count; ++pageNumber) {
            QRectF cropBox = m_document->cropBox(pageNumber);
            // Both sides must be too small: a 10 x 10 page gets the default size, a 10 x 500 strip
            // keeps its own.
            if (cropBox.width() < kMinimumPageExtent && cropBox.height() < kMinimumPageExtent) {
                LOG << "PDF page does not have a valid MediaBox - using default size";
                m_document->setMediaBox(pageNumber, kDefaultMediaBox);
                // Read again because the new media box changes the crop box of a page without its
                // own.
                cropBox = m_document->cropBox(pageNumber);
            }
            const int rotation = m_document->pageRotation(pageNumber);
            PageInfo page;
            // A quarter turn swaps the sides: 612 x 792 at 90 or 270 is shown as 792 x 612.
            page.size = rotation % 180 ? cropBox.size().transposed() : cropBox.size();
            page.transform = PdfnetQtTools::pageDefaultTransform(cropBox, rotation);
            pages.append(page);
        }
    } catch (const PdfnetException &exception) {
        PdfnetQtTools::handleException(exception,
                                       "virtual QVector<PdfBackend::PageInfo> "
                                       "PdfnetPdfBackend::calculatePageSizes() const");
    }
    return pages;
}

PdfTextSelector *PdfnetPdfBackend::createTextSelector()
{
    return new PdfnetPdfTextSelector(m_document.get());
}

#include "moc_PdfnetPdfBackend.cpp"
