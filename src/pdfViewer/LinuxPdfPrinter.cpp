/*
 * Prints by way of a temporary PDF: print() writes it and removes it, and printFile() opens it,
 * picks the output device, works out the order of pages and copies, and paints each page as an
 * image. Failures end in printerFail, which logs the message and passes it to the caller, and
 * print() then returns false.
 */
#include "LinuxPdfPrinter.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

#include "libCorvanta/FileSystemUtils.h"
#include "pdfViewer/PdfNetAugmenter.h"
#include "pdfnet/PdfnetDocument.h"
#include "pdfnet/PdfnetException.h"
#include "shared/log/ApplicationLog.h"

namespace {

// The caller may pass no errorMessage; the text then goes to the log alone.
void printerFail(QString *errorMessage, const QString &message)
{
    LOG << "Printing failed:" << message;
    if (errorMessage)
        *errorMessage = message;
}

// The page image fitted into the paper, turned when its orientation is the other.
void printerDrawPage(QPainter *painter, const QImage &image, const QRectF &paper)
{
    // A landscape image on portrait paper is turned, and the reverse. The last test is for square
    // images, which would otherwise count as portrait and be turned on landscape paper.
    const bool turn = (image.width() > image.height()) != (paper.width() > paper.height())
            && image.width() != image.height();
    const QSizeF imageSize = turn ? QSizeF(image.height(), image.width()) : QSizeF(image.size());
    const QSizeF fitted = imageSize.scaled(paper.size(), Qt::KeepAspectRatio);
    const QRectF target(paper.left() + (paper.width() - fitted.width()) / 2,
                        paper.top() + (paper.height() - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    painter->save();
    // Rotation is about the origin, so the origin moves to the middle of the target and the image
    // is drawn around it. An 800 x 600 image on 600 x 800 paper is fitted as 600 x 800, then drawn
    // as 800 x 600, which the turn makes fill the sheet.
    painter->translate(target.center());
    if (turn)
        painter->rotate(90);
    const QSizeF drawn = turn ? fitted.transposed() : fitted;
    painter->drawImage(QRectF(QPointF(-drawn.width() / 2, -drawn.height() / 2), drawn), image);
    painter->restore();
}

} // namespace

LinuxPdfPrinter::LinuxPdfPrinter(const QString &outputFile)
    : m_outputFile(outputFile)
{ }

QStringList LinuxPdfPrinter::printerNames() const
{
    QStringList names;
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    for (const QPrinterInfo &printer : printers)
        names.append(printer.printerName());
    return names;
}

bool LinuxPdfPrinter::print(const PrintOptions &options, QString *errorMessage)
{
    if (!options.pdfWriter()) {
        printerFail(errorMessage, QObject::tr("There is nothing to print."));
        return false;
    }
    const QString path = FileSystemUtils::createTemporaryFileName(QStringLiteral("corvanta-doc"),
                                                                  QStringLiteral("pdf"));
    bool printed = false;
    // A PdfnetException thrown in here, by printFile too, becomes an error message, so the removal
    // below still runs.
    try {
        if (options.isScaleToFit())
            PdfAugmenter::scaleDocument(options.pdfWriter(), path);
        else
            options.pdfWriter()->saveAs(QFileInfo(path));
        printed = printFile(path, options, errorMessage);
    } catch (const PdfnetException &exception) {
        printerFail(errorMessage,
                    QObject::tr("The document could not be prepared for printing: %1")
                            .arg(exception.message()));
    }
    // The copy holds the user's notes: it does not stay in the temporary folder.
    QFile::remove(path);
    return printed;
}

bool LinuxPdfPrinter::printFile(const QString &path, const PrintOptions &options,
                                QString *errorMessage)
{
    std::unique_ptr<QPrinter> printer;
    // An output file takes precedence: the printer name is then not looked at.
    if (!m_outputFile.isEmpty()) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_outputFile);
    } else {
        const QPrinterInfo info = QPrinterInfo::printerInfo(options.printerName());
        // An empty or unknown name is an error; there is no fallback to the default printer.
        if (options.printerName().isEmpty() || info.isNull()) {
            printerFail(
                    errorMessage,
                    QObject::tr("There is no printer named \"%1\".").arg(options.printerName()));
            return false;
        }
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    // Puts the painter's origin at the corner of the paper rather than of the printable area, to
    // match the paperRect used below.
    printer->setFullPage(true);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    printer->setCopyCount(options.numCopies());
    printer->setCollateCopies(options.isCollatedEnabled());
    if (!options.isPrintAllPagesEnabled()) {
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(options.pageFrom(), options.pageTo());
    }

    PdfnetDocument document(path);
    // The range is cut to the document: 3 to 99 in a file of 10 pages prints 3 to 10.
    const int first = qMax(1, options.pageFrom());
    const int last = qMin(options.pageTo(), document.pageCount());
    QList<int> pages;
    for (int page = first; page <= last; ++page)
        pages.append(page);
    // A printer that cannot make copies itself gets each page as often as asked.
    const int copies = printer->supportsMultipleCopies() ? 1 : options.numCopies();
    QList<int> sequence;
    // Pages 1 and 2 in two copies run 1, 2, 1, 2 when collated and 1, 1, 2, 2 when not.
    if (options.isCollatedEnabled()) {
        for (int copy = 0; copy < copies; ++copy)
            sequence += pages;
    } else {
        for (const int page : qAsConst(pages)) {
            for (int copy = 0; copy < copies; ++copy)
                sequence.append(page);
        }
    }
    // Checked before the painter begins, so a range outside the document starts no print job.
    if (sequence.isEmpty()) {
        printerFail(errorMessage, QObject::tr("The pages chosen are not in the document."));
        return false;
    }

    // Declared after the printer, so on every return it is destroyed first, while its device still
    // exists.
    QPainter painter;
    if (!painter.begin(printer.get())) {
        printerFail(errorMessage, QObject::tr("The printer could not be started."));
        return false;
    }
    // A 1200 dpi printer gets pages rendered at 300; drawing scales the image to the paper, so its
    // printed size stays the same.
    const double dpi = qMin(printer->resolution(), kMaxResolution);
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    for (int i = 0; i < sequence.size(); ++i) {
        // begin() has already opened the first page, so new ones are started only in between.
        if (i > 0)
            printer->newPage();
        const QImage image = document.renderPage(sequence.at(i), dpi);
        if (!image.isNull())
            printerDrawPage(&painter, image, paper);
    }
    if (!painter.end()) {
        printerFail(errorMessage, QObject::tr("The printer did not take the pages."));
        return false;
    }
    return true;
}
