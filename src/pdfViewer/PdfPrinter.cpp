/*
 * Keeps the print options consistent as the page count and range change, and hands out the printer
 * to use. A writer sets the page count, which in turn confines the range. The substitute printer
 * lives in one function-local static that create() reads and setOverwritten() replaces.
 */
#include "PdfPrinter.h"

#include "pdfViewer/LinuxPdfPrinter.h"

namespace {

QSharedPointer<PdfPrinter> &overwrittenPdfPrinter()
{
    static QSharedPointer<PdfPrinter> printer;
    return printer;
}

} // namespace

PdfPrinter::PrintOptions::PrintOptions(
        const QString &printerName,
        const QExplicitlySharedDataPointer<PdfAugmenter::PdfWriterFacade> &writer)
    : m_printerName(printerName)
{
    setPdfWriter(writer);
    setEnabledPrintAllPages();
}

void PdfPrinter::PrintOptions::setPdfWriter(
        const QExplicitlySharedDataPointer<PdfAugmenter::PdfWriterFacade> &writer)
{
    m_writer = writer;
    if (m_writer)
        setNumberPages(m_writer->getPageCount());
}

void PdfPrinter::PrintOptions::setNumberPages(int pages)
{
    const int previous = m_numberPages;
    m_numberPages = qMax(1, pages);
    // The first count selects all pages; a later one only narrows the range: with 5 pages left, 4
    // to 8 becomes 4 to 5, and 7 to 9 becomes 1 to 5.
    if (previous == 0) {
        m_firstPage = 1;
        m_lastPage = m_numberPages;
        return;
    }
    if (m_firstPage > m_numberPages)
        m_firstPage = 1;
    m_lastPage = qMin(m_lastPage, m_numberPages);
    if (m_lastPage < m_firstPage)
        std::swap(m_firstPage, m_lastPage);
}

void PdfPrinter::PrintOptions::setPageRange(int from, int to)
{
    // With 10 pages, -1 and -1 give 1 to 10, 8 and 3 give 3 to 8, and 12 and 5 give 1 to 5.
    m_firstPage = from < 0 || from > m_numberPages ? 1 : from;
    m_lastPage = to < 0 ? m_numberPages : qMin(to, m_numberPages);
    if (m_lastPage < m_firstPage)
        std::swap(m_firstPage, m_lastPage);
}

void PdfPrinter::PrintOptions::setEnabledPrintAllPages()
{
    if (m_numberPages > 0) {
        m_firstPage = 1;
        m_lastPage = m_numberPages;
    } else {
        // Without pages the range is 0 to 1, which isPrintAllPagesEnabled() reports as false.
        m_firstPage = m_numberPages;
        m_lastPage = 1;
    }
}

bool PdfPrinter::PrintOptions::isPrintAllPagesEnabled() const
{
    return m_firstPage == 1 && m_lastPage == m_numberPages;
}

void PdfPrinter::PrintOptions::setNumCopies(int copies)
{
    m_copies = copies > 0 ? copies : 1;
}

PdfPrinter::~PdfPrinter() = default;

QSharedPointer<PdfPrinter> PdfPrinter::create()
{
    if (overwrittenPdfPrinter())
        return overwrittenPdfPrinter();
    return QSharedPointer<PdfPrinter>(new LinuxPdfPrinter);
}

void PdfPrinter::setOverwritten(const QSharedPointer<PdfPrinter> &substitute)
{
    overwrittenPdfPrinter() = substitute;
}
