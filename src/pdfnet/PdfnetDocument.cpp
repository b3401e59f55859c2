#include "PdfnetDocument.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

#include <poppler/PDFDoc.h>
#include <poppler/Page.h>
#include <poppler/qt5/poppler-qt5.h>

#include "libCorvanta/RegularFile.h"
#include "pdfnet/PdfnetBoundedReads.h"
#include "pdfViewer/PdfPasswordProvider.h"
#include "pdfnet/PdfnetException.h"
#include "pdfnet/PdfnetLibraryHold.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/log/ApplicationLog.h"

#ifdef CORVANTA_HAND_OVER_ORDER
#include <sanitizer/tsan_interface.h>
#endif

PdfnetDocument::Locker::Locker(const PdfnetDocument *document)
    : m_document(document)
{
    if (m_document)
        m_document->lock();
}

PdfnetDocument::Locker::~Locker()
{
    if (m_document)
        m_document->unlock();
}

// Marked for the thread sanitizer as LockOrder's lockers mark theirs, so it
// sees what the lock orders even when Qt hands it on inside its library.
void PdfnetDocument::lock() const
{
#ifdef CORVANTA_HAND_OVER_ORDER
    __tsan_mutex_pre_lock(&m_mutex, 0);
#endif
    m_mutex.lock();
#ifdef CORVANTA_HAND_OVER_ORDER
    __tsan_mutex_post_lock(&m_mutex, 0, 0);
#endif
}

void PdfnetDocument::unlock() const
{
#ifdef CORVANTA_HAND_OVER_ORDER
    __tsan_mutex_pre_unlock(&m_mutex, 0);
#endif
    m_mutex.unlock();
#ifdef CORVANTA_HAND_OVER_ORDER
    __tsan_mutex_post_unlock(&m_mutex, 0);
#endif
}

PdfnetDocument::PdfnetDocument() = default;

PdfnetDocument::PdfnetDocument(const QString &path)
    : PdfnetDocument(std::make_unique<RegularFile>(path))
{ }

PdfnetDocument::PdfnetDocument(std::unique_ptr<RegularFile> file)
    : m_path(file->fileName())
    , m_file(std::move(file))
{
    PdfnetLibraryHold::ensure();
    // Checked on the descriptor and read through it: a FIFO (or any other
    // file) put under the name after the check is never opened.
    if (!m_file->isOpen() && !m_file->open(QIODevice::ReadOnly))
        PDFNET_THROW(QStringLiteral("The file cannot be read as PDF"));
    m_popplerDocument.reset(Poppler::Document::load(RegularFile::openedPath(*m_file)));
    if (!m_popplerDocument)
        PDFNET_THROW(QStringLiteral("The file cannot be read as PDF"));
    if (!m_popplerDocument->isLocked())
        openParsedFile(QByteArray());
}

PdfnetDocument::~PdfnetDocument()
{
    m_pdfDoc.reset();
    m_popplerDocument.reset();
}

PdfnetDocument *PdfnetDocument::openFile(const QString &path, PdfPasswordProvider *provider,
                                         OpenError *error)
{
    if (error)
        *error = OpenFailedError;

    // Checked on a descriptor: a FIFO in the file's place would hang the
    // reader waiting for a writer.
    auto file = std::make_unique<RegularFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        // A regular file that is there but may not be read is not missing.
        if (file->wasDenied()) {
            LOG << QStringLiteral("Cannot read file: %1 (%2)").arg(path, file->errorString());
            return new PdfnetDocument;
        }
        LOG << QStringLiteral("Cannot open file: ") + path;
        if (error)
            *error = FileNotFoundError;
        return new PdfnetDocument;
    }

    std::unique_ptr<PdfnetDocument> document(new PdfnetDocument(std::move(file)));
    OpenError result = document->isLocked() ? PasswordError : NoError;
    while (result == PasswordError && provider) {
        bool ok = false;
        const QString password = provider->requestPassword(path, &ok);
        if (!ok)
            break;
        if (document->unlockWithPassword(password))
            result = NoError;
    }
    if (document->m_oversizedFontFile)
        result = OversizedFontFileError;
    if (error)
        *error = result;
    return document.release();
}

bool PdfnetDocument::isLocked() const
{
    return m_popplerDocument && m_popplerDocument->isLocked();
}

bool PdfnetDocument::unlockWithPassword(const QString &password)
{
    if (!m_popplerDocument)
        return false;
    const QByteArray bytes = password.toLocal8Bit();
    // The binding answers whether the document is still locked. The password
    // may be the user's or the owner's.
    if (m_popplerDocument->unlock(bytes, bytes))
        return false;
    openParsedFile(bytes);
    m_password = password;
    return true;
}

void PdfnetDocument::openParsedFile(const QByteArray &password)
{
    std::optional<GooString> ownerPassword;
    std::optional<GooString> userPassword;
    if (!password.isEmpty()) {
        ownerPassword.emplace(password.constData(), password.size());
        userPassword.emplace(password.constData(), password.size());
    }
    auto document = std::make_unique<PDFDoc>(
            std::make_unique<GooString>(
                    QFile::encodeName(RegularFile::openedPath(*m_file)).constData()),
            ownerPassword, userPassword);
    if (!document->isOk())
        PDFNET_THROW(QStringLiteral("The file cannot be parsed (error %1)")
                             .arg(document->getErrorCode()));
    // The tree's own count may name pages that a loop or a broken link keeps
    // out of reach; sizes, renders and text would then disagree on the pages.
    const int announced = document->getNumPages();
    int reachable = 0;
    while (reachable < announced && document->getPage(reachable + 1))
        ++reachable;
    if (reachable < announced)
        LOG << "The page tree names" << announced << "pages, of which" << reachable
            << "can be reached";
    // The renderer and the text layout read a font file whole, however far
    // it inflates: a file holding one past the bound is not shown at all.
    const int oversized = PdfnetBoundedReads::oversizedFontFile(document.get());
    if (oversized >= 0) {
        LOG << "PDF font file" << oversized << "decodes to more than"
            << PdfnetBoundedReads::fontFileCap << "bytes: the document is not shown";
        m_oversizedFontFile = true;
        m_popplerDocument.reset();
        return;
    }
    m_pageCount = reachable;
    m_pdfDoc = std::move(document);
}

bool PdfnetDocument::isChangeEnabled() const
{
    if (!m_popplerDocument)
        return true;
    if (m_pdfDoc && !m_pdfDoc->isEncrypted())
        return true;
    return m_popplerDocument->okToChange();
}

int PdfnetDocument::pageCount() const
{
    return m_pdfDoc ? m_pageCount : 0;
}

double PdfnetDocument::renderScaleWithinCap(double width, double height)
{
    const double cap = double(MaxRenderPixels);
    if (width * height <= cap)
        return 1.0;
    double factor = std::sqrt(cap / (width * height));
    // Renderers round the sides up.
    while (std::ceil(width * factor) * std::ceil(height * factor) > cap)
        factor *= 0.9999;
    return factor;
}

QByteArray PdfnetDocument::catalogMetadata() const
{
    const Locker locker(this);
    if (!m_pdfDoc)
        return QByteArray();
    bool overLimit = false;
    const QByteArray packet = PdfnetBoundedReads::catalogMetadata(m_pdfDoc.get(), &overLimit);
    if (overLimit)
        LOG << "PDF metadata decodes to more than" << PdfnetBoundedReads::metadataCap
            << "bytes: not read";
    return packet;
}

static Page *pdfnetPage(PDFDoc *document, int pageNumber)
{
    Page *page = document && pageNumber >= 1 && pageNumber <= document->getNumPages()
            ? document->getPage(pageNumber)
            : nullptr;
    if (!page)
        PDFNET_THROW(QStringLiteral("No page %1").arg(pageNumber));
    return page;
}

static QRectF pdfnetRect(const PDFRectangle *box)
{
    return QRectF(QPointF(box->x1, box->y1), QPointF(box->x2, box->y2)).normalized();
}

QRectF PdfnetDocument::mediaBox(int pageNumber) const
{
    const Page *page = pdfnetPage(m_pdfDoc.get(), pageNumber);
    return m_mediaBoxes.value(pageNumber, pdfnetRect(page->getMediaBox()));
}

bool PdfnetDocument::hasOwnCropBox(int pageNumber) const
{
    return pdfnetPage(m_pdfDoc.get(), pageNumber)->isCropped();
}

QRectF PdfnetDocument::cropBox(int pageNumber) const
{
    const Page *page = pdfnetPage(m_pdfDoc.get(), pageNumber);
    const QRectF cropBox = pdfnetRect(page->getCropBox());
    const auto replaced = m_mediaBoxes.constFind(pageNumber);
    if (replaced == m_mediaBoxes.constEnd())
        return cropBox;
    return page->isCropped() ? cropBox.intersected(*replaced) : *replaced;
}

int PdfnetDocument::pageRotation(int pageNumber) const
{
    const int rotation = pdfnetPage(m_pdfDoc.get(), pageNumber)->getRotate() % 360;
    return rotation < 0 ? rotation + 360 : rotation;
}

void PdfnetDocument::setMediaBox(int pageNumber, const QRectF &box)
{
    pdfnetPage(m_pdfDoc.get(), pageNumber);
    m_mediaBoxes.insert(pageNumber, box.normalized());
}

QImage PdfnetDocument::renderPage(int pageNumber, double dpi) const
{
    Locker locker(this);
    // A locked document has no parsed file, so no pages: the renderer would
    // read the encrypted pages without their key.
    if (!m_popplerDocument || isLocked() || pageNumber < 1 || pageNumber > pageCount())
        return QImage();
    const QRectF box = cropBox(pageNumber);
    const double width = box.width() * dpi / 72.0;
    const double height = box.height() * dpi / 72.0;
    if (!(width >= 1 && height >= 1) || !std::isfinite(width * height)) {
        LOG << "Page" << pageNumber << "of" << box.width() << "x" << box.height()
            << "points cannot be rendered at" << dpi << "dpi";
        return QImage();
    }
    const double factor = renderScaleWithinCap(width, height);
    if (width * factor < 1 || height * factor < 1) {
        LOG << "Page" << pageNumber << "is too narrow to be rendered within the pixel cap";
        return QImage();
    }
    const double fitted = dpi * factor;
    const std::unique_ptr<Poppler::Page> page(m_popplerDocument->page(pageNumber - 1));
    return page ? page->renderToImage(fitted, fitted) : QImage();
}
