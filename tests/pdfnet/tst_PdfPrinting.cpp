/*
 * Checks page selection, PDF printing and the scaling of pages onto A4 sheets. Source files are
 * generated with a bar on each page, and the output is read back through Poppler, so the tests
 * judge rendered pixels and words rather than the printer's own report. The option tests work on
 * PrintOptions alone; the print test runs a whole job on a worker thread; the scaling tests call
 * scaleDocument directly. Files go to one shared temporary directory, and the printing tests also
 * look for files left in the system's temporary directory.
 */
#include "common/TestRegistry.h"
#include "pdfViewer/LinuxPdfPrinter.h"
#include "pdfViewer/PdfNetAugmenter.h"
#include "pdfViewer/PdfPrinter.h"
#include "pdfnet/DarkPixels.h"
#include "pdfnet/PdfnetComposer.h"
#include "pdfnet/PopplerReadBack.h"
#include "pdfnet/TestPdfWriter.h"
#include "shared/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace PdfAugmenter;
namespace Read = PopplerReadBack;

namespace {

// Pages of the size given, each with a black bar whose height tells the
// page: page n fills from y = 0 up to n × 10 % of the page's height.
QString printingSourcePdf(const QString &path, int pages, const QSizeF &size = QSizeF(612, 792),
                          bool withText = false)
{
    // On Letter, page 3 gets a bar 612 / 4 = 153 points wide and 792 × 3 / 10 = 237.6 points high.
    // Page 10 fills the full height, so ten is the highest page number a bar can tell.
    TestPdfWriter writer;
    const int font = writer.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int page = 1; page <= pages; ++page) {
        const double height = size.height() * page / 10.0;
        QByteArray content = "0 g 0 0 " + QByteArray::number(size.width() / 4) + " "
                + QByteArray::number(height) + " re f";
        if (withText)
            content += " BT /F1 12 Tf 300 700 Td (Scaled) Tj ET";
        writer.addPage("/MediaBox [0 0 " + QByteArray::number(size.width()) + " "
                               + QByteArray::number(size.height()) + "] /Resources << /Font << /F1 "
                               + TestPdfWriter::ref(font) + " >> >>",
                       content);
    }
    writer.save(path);
    return path;
}

// Yields an empty array when the file cannot be opened, so a missing source shows up in whatever
// reads the bytes next.
QByteArray printingRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Which Letter page a printed page shows: the height of its bar in tenths
// of the page's height, measured against the bar's width (a quarter of the
// page's), whatever paper the page was fitted to.
int printedPageNumber(Poppler::Page *page)
{
    // Width and height shrink by the same factor when a page is fitted to other paper, so their
    // ratio still names the page. Page 3 of a Letter file at 36 dpi has a bar of about 76.5 ×
    // 118.8 pixels: 4 × 76.5 × 792 / 612 = 396 and 10 × 118.8 / 396 = 3. This holds for Letter
    // sources without text, since text would widen the dark area.
    const QImage image = page->renderToImage(36, 36);
    const QRect dark = darkPixelBounds(image);
    const double pageHeight = 4.0 * dark.width() * 792 / 612;
    return qRound(10.0 * dark.height() / pageHeight);
}

QStringList corvantaTemporaryFiles()
{
    // Searches the system's temporary directory, not m_dir: a print job that leaves its working
    // file behind makes the list non-empty.
    return QDir(QDir::tempPath()).entryList({QStringLiteral("corvanta-doc*")}, QDir::Files);
}

} // namespace

class PdfPrintingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A font path kept in the settings from elsewhere must not influence the PDFs made here.
        Settings::global()->remove(Settings::PDFExport_UnicodeFontPath);
        QVERIFY(m_dir.isValid());
    }

    void pageRange_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // The document has 10 pages. A negative or too large start becomes 1 and such an end
        // becomes 10; after that a reversed pair is swapped. So 12 to 4 gives 1 to 4, not 4 to 10.
        // Zero stands for an empty field and is kept, which is why 3 to 0 comes out as 0 to 3.
        QTest::newRow("beyond the end") << 3 << 20 << 3 << 10;
        QTest::newRow("reversed") << 8 << 2 << 2 << 8;
        QTest::newRow("negative start") << -1 << 5 << 1 << 5;
        QTest::newRow("start beyond the end") << 12 << 4 << 1 << 4;
        QTest::newRow("fields left empty") << 0 << 0 << 0 << 0;
        QTest::newRow("end left empty") << 3 << 0 << 0 << 3;
        QTest::newRow("negative end") << 4 << -2 << 4 << 10;
    }

    void pageRange()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, first);
        QFETCH(int, last);
        auto writer = PdfWriterFacade::getWithNewFile();
        for (int i = 0; i < 10; ++i)
            writer->addPageToEnd(100, 100);
        PdfPrinter::PrintOptions options(QStringLiteral("printer"), writer);
        QCOMPARE(options.numberPages(), 10);
        QVERIFY(options.isPrintAllPagesEnabled());
        options.setPageRange(from, to);
        QCOMPARE(options.pageFrom(), first);
        QCOMPARE(options.pageTo(), last);
        // No row ends up as 1 to 10, so each expects the flag to have dropped from the true
        // checked before setPageRange.
        QCOMPARE(options.isPrintAllPagesEnabled(), first == 1 && last == 10);
    }

    void optionsKeepTheirInvariant()
    {
        // Without a writer there are no pages to count, and the page number is set by hand further
        // down.
        PdfPrinter::PrintOptions options(QStringLiteral("printer"), {});
        QCOMPARE(options.numberPages(), 0);
        options.setNumCopies(0);
        QCOMPARE(options.numCopies(), 1);
        options.setNumCopies(-3);
        QCOMPARE(options.numCopies(), 1);
        options.setNumCopies(4);
        QCOMPARE(options.numCopies(), 4);
        options.setNumberPages(8);
        QCOMPARE(options.pageFrom(), 1);
        QCOMPARE(options.pageTo(), 8);
        // The range 6 to 8 does not fit a document of five pages; the new page count replaces it
        // with 1 to 5.
        options.setPageRange(6, 8);
        options.setNumberPages(5);
        QCOMPARE(options.pageFrom(), 1);
        QCOMPARE(options.pageTo(), 5);
        options.setEnabledPrintAllPages();
        QVERIFY(options.isPrintAllPagesEnabled());
    }

    void printsRangeAndCopies_data()
    {
        QTest::addColumn<bool>("collated");
        QTest::addColumn<QList<int>>("printed");
        QTest::newRow("collated") << true << QList<int> {3, 4, 5, 3, 4, 5};
        QTest::newRow("not collated") << false << QList<int> {3, 3, 4, 4, 5, 5};
    }

    void printsRangeAndCopies()
    {
        QFETCH(bool, collated);
        QFETCH(QList<int>, printed);
        const QString source = printingSourcePdf(m_dir.filePath(QStringLiteral("ten.pdf")), 10);
        auto writer = PdfWriterFacade::getFilledWith(QFileInfo(source));
        PdfPrinter::PrintOptions options(QStringLiteral("ignored"), writer);
        options.setPageRange(3, 5);
        options.setNumCopies(2);
        options.setCollationEnabled(collated);
        const QString output = m_dir.filePath(QStringLiteral("printed.pdf"));
        // The output path given to the constructor decides where the pages go, so the printer name
        // in the options plays no part.
        LinuxPdfPrinter printer(output);
        QString error;
        bool done = false;
        // On a worker thread, as the print dialog runs the job.
        std::unique_ptr<QThread> job(
                QThread::create([&] { done = printer.print(options, &error); }));
        job->start();
        // The lambda writes done and error on the worker thread through references. Both may be
        // read here once the wait has seen the thread finish.
        QVERIFY(job->wait(60000));
        QVERIFY2(done, qPrintable(error));
        auto document = Read::open(output);
        QVERIFY(document);
        QList<int> pages;
        for (int i = 1; i <= document->numPages(); ++i)
            pages << printedPageNumber(Read::page(document.get(), i).get());
        QCOMPARE(pages, printed);
        QVERIFY(corvantaTemporaryFiles().isEmpty());
    }

    void unknownPrinterIsAnError()
    {
        const QString source = printingSourcePdf(m_dir.filePath(QStringLiteral("two.pdf")), 2);
        auto writer = PdfWriterFacade::getFilledWith(QFileInfo(source));
        // A name that matches no printer and a null name must fail with the same message.
        for (const QString &name : {QStringLiteral("No Such Printer 7"), QString()}) {
            PdfPrinter::PrintOptions options(name, writer);
            QString error;
            QVERIFY(!PdfPrinter::create()->print(options, &error));
            QVERIFY2(error.contains(QLatin1String("no printer")), qPrintable(error));
        }
        QVERIFY(corvantaTemporaryFiles().isEmpty());
    }

    void scalingToA4_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("scale");
        // The drawing area is 541 × 788, A4 less 54 points each way, and the smaller ratio wins.
        // Letter: 541 / 612 = 0.884 against 788 / 792 = 0.995, so the width decides. For 400 ×
        // 1000 it is 788 / 1000 against 541 / 400, so the height decides.
        QTest::newRow("Letter") << QSizeF(612, 792) << 541.0 / 612;
        QTest::newRow("tall page") << QSizeF(400, 1000) << 788.0 / 1000;
        QTest::newRow("landscape") << QSizeF(842, 595) << 541.0 / 842;
    }

    // Every page lands on an A4 sheet at (36, 36), scaled to fit, and stays
    // on the sheet; the text is still text.
    void scalingToA4()
    {
        QFETCH(QSizeF, size);
        QFETCH(double, scale);
        const QString source = printingSourcePdf(m_dir.filePath(QStringLiteral("scale-source.pdf")),
                                                 10, size, true);
        PdfnetComposer composer(printingRead(source));
        const QString target = m_dir.filePath(QStringLiteral("scaled.pdf"));
        scaleDocument(composer, target);
        auto document = Read::open(target);
        QVERIFY(document);
        QCOMPARE(document->numPages(), 10);
        auto page = Read::page(document.get(), 10);
        QCOMPARE(page->pageSizeF(), QSizeF(595, 842));
        // Page 10's bar covers the whole page: it shows where the page went.
        const QImage image = page->renderToImage(72, 72);
        const QRect dark = darkPixelBounds(image);
        QVERIFY(nearlyEqual(dark.left(), 36));
        // At 72 dpi a pixel is a point. Image rows count downwards and bottom() is the last dark
        // row itself, hence the extra 1 in the distance from the sheet's lower edge.
        QVERIFY(nearlyEqual(842 - dark.bottom() - 1, 36));
        QVERIFY(nearlyEqual(dark.height(), size.height() * scale));
        QVERIFY(dark.top() >= 0 && dark.bottom() < 842 - 17);
        const auto words = Read::wordsNamed(page.get(), QStringLiteral("Scaled"));
        QCOMPARE(words.size(), 1);
        QVERIFY(nearlyEqual(words.first().box.left(), 36 + 300 * scale));
    }

    // Annotations are no part of a page's content: the printable ones (the
    // highlights) come onto the sheet from their appearances.
    void scalingKeepsHighlights()
    {
        const QString source = printingSourcePdf(m_dir.filePath(QStringLiteral("marked.pdf")), 1);
        auto writer = PdfWriterFacade::getFilledWith(QFileInfo(source));
        PdfWriterFacade::Highlight highlight;
        highlight.pageNumber = 1;
        highlight.rects = {QRectF(300, 400, 200, 100)};
        highlight.color = QColor(255, 0, 0, 100);
        writer->addHighlightAnnotation(highlight);
        PdfWriterFacade::Note note;
        note.pageNumber = 1;
        note.x = 300;
        note.y = 600;
        writer->addNoteAnnotation(note);
        const QString target = m_dir.filePath(QStringLiteral("marked-scaled.pdf"));
        scaleDocument(writer, target);

        auto document = Read::open(target);
        auto page = Read::page(document.get(), 1);
        // The highlight has become part of the page's drawing, so no annotation object may be left
        // on the sheet.
        QVERIFY(page->annotations().isEmpty());
        const double scale = 541.0 / 612;
        const QImage image = page->renderToImage(72, 72);
        // The centre of the highlight, (400, 450) on the source page, lands at about (389.6,
        // 433.8) on the sheet. Red with alpha 100 over white leaves green near 255 × (1 - 100 /
        // 255) = 155, inside the accepted 100 to 200.
        const QPointF inside(36 + 400 * scale, 36 + 450 * scale);
        const QColor tinted = image.pixelColor(int(inside.x()), int(842 - inside.y()));
        QVERIFY2(tinted.red() > 240 && tinted.green() < 200 && tinted.green() > 100,
                 qPrintable(tinted.name()));
        // The highlight ends at y = 500, so 520 lies just above it and must still be white.
        const QPointF outside(36 + 400 * scale, 36 + 520 * scale);
        QCOMPARE(image.pixelColor(int(outside.x()), int(842 - outside.y())), QColor(Qt::white));
    }

private:
    // One and a half pixels of slack absorb rounding and smoothed edges in the rendering.
    static bool nearlyEqual(double a, double b) { return qAbs(a - b) <= 1.5; }

    // Shared by the tests and by their data rows, which write the same file names again.
    QTemporaryDir m_dir;
};

// The moc include after this line is needed because the Q_OBJECT class is declared in a .cpp file.
CORVANTA_TEST_CLASS(PdfPrintingTest)
#include "tst_PdfPrinting.moc"
