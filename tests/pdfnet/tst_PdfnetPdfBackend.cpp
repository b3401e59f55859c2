/*
 * Opens small PDFs written on the spot, both straight through the document class and through the
 * backend above it, and checks what comes back: errors, page count and sizes, permissions and
 * renders. Each test makes its files in its own temporary folder, sets up the log capture or
 * signal spy where it needs one, and only then opens the file, since errors are emitted during the
 * call. A failed open is expected to leave a backend that is open with zero pages, not one that is
 * closed. Two outside programs take part: qpdf encrypts files, and poppler's pdftoppm gives the
 * reference image for the page transform.
 */
#include "common/LogCapture.h"
#include "common/TestFifo.h"
#include "common/TestPathSwitcher.h"
#include "common/TestRegistry.h"
#include "common/WithoutFileAccessOverride.h"
#include "pdfnet/DarkPixels.h"
#include "pdfnet/PdfnetDocument.h"
#include "pdfnet/PdfnetException.h"
#include "pdfnet/PdfnetPdfBackend.h"
#include "pdfnet/PdfnetPdfImageGenerator.h"
#include "pdfViewer/PdfPasswordProvider.h"
#include "pdfnet/TestPdfWriter.h"

#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Answers with the passwords given, one per request, then cancels.
class ScriptedPasswordProvider : public PdfPasswordProvider
{
public:
    explicit ScriptedPasswordProvider(const QStringList &answers)
        : m_answers(answers)
    { }

    // The path is noted on each call, a cancelled one too, so the number of paths is the number of
    // requests. ok has to be set before takeFirst(): with one answer left, the list is empty
    // afterwards, and a later check would report that good answer as a cancel.
    QString requestPassword(const QString &filePath, bool *ok) override
    {
        m_requestedPaths.append(filePath);
        *ok = !m_answers.isEmpty();
        return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
    }

    QStringList requestedPaths() const { return m_requestedPaths; }

private:
    // Answers still to be given; the front one goes out next. An empty list means cancel.
    QStringList m_answers;
    // One entry per request, in order, duplicates kept: three tries at one file leave its path
    // here three times.
    QStringList m_requestedPaths;
};

// The pages get no entries of their own, so they have the writer's default Letter size of 612 x
// 792. The path returned holds only as long as the caller's QTemporaryDir lives, as the folder
// goes with it.
QString writeBackendPdf(const QTemporaryDir &dir, const QString &name, int pages)
{
    TestPdfWriter writer;
    for (int i = 0; i < pages; ++i)
        writer.addPage();
    const QString path = dir.filePath(name);
    writer.save(path);
    return path;
}

// An encrypted copy made by qpdf: user password "secret", owner "owner",
// changes forbidden.
QString encryptedCopy(const QString &source, const QString &target)
{
    // qpdf takes the user password, the owner password and the key length in that order, and the
    // lone "--" ends the encryption options before the two file names. The passwords tests depend
    // on these exact strings.
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"),
               {QStringLiteral("--encrypt"), QStringLiteral("secret"), QStringLiteral("owner"),
                QStringLiteral("256"), QStringLiteral("--modify=none"), QStringLiteral("--"),
                source, target});
    // waitForFinished() is also false when the program could not be started, so a machine without
    // qpdf ends up here as well. The empty string returned is what callers check before they go
    // on.
    if (!qpdf.waitForFinished(30000) || qpdf.exitCode() != 0)
        return QString();
    return target;
}

} // namespace

class PdfnetPdfBackendTest : public QObject
{
    Q_OBJECT

private slots:
    // A folder exists but is no file, and both rows must end in the same error and the same
    // message.
    void missingFileIsReported_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("folder") << true;
        QTest::newRow("missing") << false;
    }

    void missingFileIsReported()
    {
        QFETCH(bool, folder);
        QTemporaryDir dir;
        const QString path = folder ? dir.path() : dir.filePath(QStringLiteral("none.pdf"));
        LogCapture log;
        PdfnetPdfBackend backend;
        // A spy records only what is emitted after it was made, so it has to exist before
        // openFile() is called.
        QSignalSpy errors(&backend, &PdfBackend::error);

        // The document's own openFile() reports failure through the out parameter, not through its
        // return value: even for a missing file it hands back an object, which the unique_ptr
        // owns.
        PdfnetDocument::OpenError openError = PdfnetDocument::NoError;
        std::unique_ptr<PdfnetDocument> document(
                PdfnetDocument::openFile(path, nullptr, &openError));
        QVERIFY(document);
        QCOMPARE(openError, PdfnetDocument::FileNotFoundError);

        QVERIFY(!backend.openFile(path, nullptr));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(0).toString(),
                 QStringLiteral("Unable to display PDF - Cannot find the file."));
        QVERIFY(log.text().contains(QStringLiteral("Cannot open file: ") + path));
        // The failed open still counts as open, only with nothing in it. Callers can ask for the
        // page count, sizes and links and get zero or empty lists; linksOnPage(1) must cope with a
        // page that does not exist.
        QVERIFY(backend.isOpen());
        QCOMPARE(backend.pageCount(), 0);
        QVERIFY(backend.calculatePageSizes().isEmpty());
        QVERIFY(backend.linksOnPage(1).isEmpty());
    }

    // A file that is there but may not be read is no missing file: the
    // user is told it cannot be read, not that it cannot be found.
    void unreadableFileIsNotCalledMissing()
    {
        QTemporaryDir dir;
        const QString path = writeBackendPdf(dir, QStringLiteral("locked.pdf"), 1);
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        // QVERIFY, QCOMPARE and QSKIP leave the function by returning, so the permissions are put
        // back by a guard and not by a last line. The guard is declared after the folder and
        // therefore runs before the folder is deleted.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        });
        WithoutFileAccessOverride asAUser;
        // Mode 000 does not stop a process with root's rights. If the probe can still open the
        // file, the condition under test cannot be produced here, and the test is skipped instead
        // of failing.
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("This process may read a file of mode 000");

        LogCapture log;
        PdfnetDocument::OpenError openError = PdfnetDocument::NoError;
        std::unique_ptr<PdfnetDocument> document(
                PdfnetDocument::openFile(path, nullptr, &openError));
        QVERIFY(document);
        // The same call gives FileNotFoundError for a missing path; the separate code is what lets
        // the backend pick the other message below.
        QCOMPARE(openError, PdfnetDocument::OpenFailedError);

        PdfnetPdfBackend backend;
        QSignalSpy errors(&backend, &PdfBackend::error);
        QVERIFY(!backend.openFile(path, nullptr));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(0).toString(),
                 QStringLiteral("Unable to display PDF - The file cannot be read."));
        QVERIFY(log.text().contains(QStringLiteral("Cannot read file: ") + path));
        QCOMPARE(backend.pageCount(), 0);
    }

    // The name is switched between a PDF and a FIFO while it is opened again
    // and again: each open reads the file it checked, the PDF whole or a
    // refusal, and never waits on the FIFO.
    void aNameSwitchedToAFifoIsNeverWaitedOn()
    {
        QTemporaryDir dir;
        const QString pdf = writeBackendPdf(dir, QStringLiteral("real.pdf"), 2);
        // Checks open the FIFO without waiting for a moment; a writer that
        // came then would count as a wait. So the FIFO is let go late, long
        // after code that does not wait is done.
        TestFifo fifo(dir.filePath(QStringLiteral("pipe")), 10000);
        QVERIFY(fifo.isMade());
        const QString path = dir.filePath(QStringLiteral("switched.pdf"));
        // Held by pointer so that the switching can be ended before the results are looked at,
        // while the FIFO and the folder are still there.
        std::unique_ptr<TestPathSwitcher> switcher(new TestPathSwitcher(path, pdf, fifo.path()));
        QVERIFY(switcher->isMade());

        int opened = 0;
        int refused = 0;
        QStringList others;
        // Where a switch falls relative to one open is a matter of timing, so many tries are made
        // to let it fall between the check of the name and the read.
        for (int i = 0; i < 200; ++i) {
            PdfnetDocument::OpenError openError = PdfnetDocument::NoError;
            try {
                std::unique_ptr<PdfnetDocument> document(
                        PdfnetDocument::openFile(path, nullptr, &openError));
                // The page count shows the PDF was read whole: it was written with 2 pages, so any
                // other count goes to the list of unexpected results.
                if (openError == PdfnetDocument::NoError && document->pageCount() == 2)
                    ++opened;
                else if (openError == PdfnetDocument::FileNotFoundError)
                    ++refused;
                else
                    others.append(QString::number(openError));
            } catch (const PdfnetException &exception) {
                // An exception is no accepted outcome either, but it is collected instead of
                // ending the loop, so the final message shows all unexpected results together.
                others.append(exception.message());
            }
        }
        switcher.reset();
        QVERIFY(!fifo.wasWaitedOn());
        QVERIFY2(others.isEmpty(), qPrintable(others.join('|')));
        // Only the sum is fixed. How the 200 tries divide between opened and refused depends on
        // timing and differs from run to run.
        QCOMPARE(opened + refused, 200);
    }

    // Keeps the first 40 bytes of a good file: the beginning is still there, but the
    // cross-reference table and trailer, which stand at the end of a PDF, are gone.
    void damagedFileIsReported()
    {
        QTemporaryDir dir;
        const QString whole = writeBackendPdf(dir, QStringLiteral("whole.pdf"), 2);
        QFile source(whole);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QString path = dir.filePath(QStringLiteral("truncated.pdf"));
        QFile truncated(path);
        QVERIFY(truncated.open(QIODevice::WriteOnly));
        truncated.write(source.read(40));
        // QFile buffers its writes, so the file has to be closed before the backend reads it;
        // otherwise it might find fewer than the 40 bytes.
        truncated.close();

        LogCapture log;
        PdfnetPdfBackend backend;
        QSignalSpy errors(&backend, &PdfBackend::error);
        QVERIFY(!backend.openFile(path, nullptr));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(0).toString(),
                 QStringLiteral("Unable to open PDF - It may be damaged"));
        QVERIFY(log.text().contains(QStringLiteral("PdfnetPdfBackend::openFile")));
        // As with a missing file, the backend stays open and empty, and the table of contents is
        // null.
        QVERIFY(backend.isOpen());
        QCOMPARE(backend.pageCount(), 0);
        QVERIFY(backend.calculatePageSizes().isEmpty());
        QVERIFY(backend.extractTableOfContents().isNull());
    }

    // The requests column counts cancelled requests too. "wrong, then cancelled" has one answer
    // but two requests: the wrong password is refused, the backend asks again, and the empty list
    // then cancels.
    void passwords_data()
    {
        QTest::addColumn<bool>("withProvider");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("requests");

        QTest::newRow("no provider") << false << QStringList() << false << 0;
        QTest::newRow("cancelled") << true << QStringList() << false << 1;
        // "Secret" differs from the real password only in its capital letter, so this row also
        // shows that case matters. Two refusals and one success make three requests.
        QTest::newRow("wrong twice, then right")
                << true
                << QStringList {QStringLiteral("wrong"), QStringLiteral("Secret"),
                                QStringLiteral("secret")}
                << true << 3;
        // Either password of the file opens it; the provider is asked once and has no need to know
        // which kind it gave.
        QTest::newRow("owner password")
                << true << QStringList {QStringLiteral("owner")} << true << 1;
        QTest::newRow("wrong, then cancelled")
                << true << QStringList {QStringLiteral("wrong")} << false << 2;
    }

    void passwords()
    {
        QFETCH(bool, withProvider);
        QFETCH(QStringList, answers);
        QFETCH(bool, opens);
        QFETCH(int, requests);

        QTemporaryDir dir;
        const QString path = encryptedCopy(writeBackendPdf(dir, QStringLiteral("plain.pdf"), 3),
                                           dir.filePath(QStringLiteral("locked.pdf")));
        QVERIFY2(!path.isEmpty(), "qpdf could not encrypt the file");

        ScriptedPasswordProvider provider(answers);
        PdfnetPdfBackend backend;
        QSignalSpy errors(&backend, &PdfBackend::error);
        // Without a provider there is nobody to ask, so the open fails at once and the unused
        // provider object records zero requests.
        QCOMPARE(backend.openFile(path, withProvider ? &provider : nullptr), opens);
        QCOMPARE(provider.requestedPaths().size(), requests);
        // first() must not be called on an empty list, hence the condition.
        if (requests)
            QCOMPARE(provider.requestedPaths().first(), path);
        QVERIFY(backend.isOpen());
        if (opens) {
            // Wrong tries on the way to the right password are not reported: the error signal
            // comes once, and only when the whole open has failed.
            QCOMPARE(errors.size(), 0);
            QCOMPARE(backend.pageCount(), 3);
            QCOMPARE(backend.calculatePageSizes().size(), 3);
        } else {
            QCOMPARE(errors.size(), 1);
            QCOMPARE(errors.at(0).at(0).toString(),
                     QStringLiteral("Unable to display PDF - It may be protected with a password"));
            QCOMPARE(backend.pageCount(), 0);
        }
    }

    void changePermission()
    {
        QTemporaryDir dir;
        const QString plain = writeBackendPdf(dir, QStringLiteral("plain.pdf"), 1);
        const QString locked = encryptedCopy(plain, dir.filePath(QStringLiteral("locked.pdf")));
        QVERIFY(!locked.isEmpty());

        PdfnetPdfBackend backend;
        // With no file open, changes count as allowed. The locked file is then opened over the
        // plain one, so the answer must follow the current file and not stay at the earlier value.
        QVERIFY(backend.isChangeEnabled());
        QVERIFY(backend.openFile(plain, nullptr));
        QVERIFY(backend.isChangeEnabled());
        // This is the user password, so the --modify=none given to qpdf applies.
        ScriptedPasswordProvider provider({QStringLiteral("secret")});
        QVERIFY(backend.openFile(locked, &provider));
        QVERIFY(!backend.isChangeEnabled());
    }

    void pageSizes_data()
    {
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("warnings");

        QTest::newRow("letter") << QByteArray() << QSizeF(612, 792) << 0;
        // A box of 10 x 10 is taken as invalid: the page gets the default 612 x 792 and one
        // warning is logged. The next row keeps its 10 x 300, so one short side alone is not
        // enough to reject a box.
        QTest::newRow("10 x 10, no crop box")
                << QByteArray("/MediaBox [0 0 10 10]") << QSizeF(612, 792) << 1;
        QTest::newRow("10 x 300") << QByteArray("/MediaBox [0 0 10 300]") << QSizeF(10, 300) << 0;
        // The crop box decides the size, not the media box: 350 - 50 = 300 wide and 500 - 100 =
        // 400 high.
        QTest::newRow("cropped") << QByteArray("/MediaBox [0 0 400 600] /CropBox [50 100 350 500]")
                                 << QSizeF(300, 400) << 0;
        // A quarter turn either way swaps width and height, 400 x 600 becoming 600 x 400, and a
        // negative angle has to be understood as well. A half turn leaves the size alone.
        QTest::newRow("rotated 90")
                << QByteArray("/MediaBox [0 0 400 600] /Rotate 90") << QSizeF(600, 400) << 0;
        QTest::newRow("rotated -90")
                << QByteArray("/MediaBox [0 0 400 600] /Rotate -90") << QSizeF(600, 400) << 0;
        QTest::newRow("rotated 180")
                << QByteArray("/MediaBox [0 0 400 600] /Rotate 180") << QSizeF(400, 600) << 0;
    }

    void pageSizes()
    {
        QFETCH(QByteArray, entries);
        QFETCH(QSizeF, size);
        QFETCH(int, warnings);

        QTemporaryDir dir;
        TestPdfWriter writer;
        // The plain first page shows that the entries of the second do not spill over to it. The
        // warnings are counted over both pages, and the first must add none.
        writer.addPage();
        writer.addPage(entries);
        const QString path = dir.filePath(QStringLiteral("sizes.pdf"));
        writer.save(path);

        LogCapture log;
        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(path, nullptr));
        const QVector<PdfBackend::PageInfo> pages = backend.calculatePageSizes();
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages.at(0).size, QSizeF(612, 792));
        QCOMPARE(pages.at(1).size, size);
        QCOMPARE(log.text().count(QStringLiteral(
                         "PDF page does not have a valid MediaBox - using default size")),
                 warnings);
    }

    // A mark in user space lands where poppler renders it on the page as
    // shown: crop box cut away, the page's own rotation applied.
    void transformMatchesRendering_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::newRow("0") << 0;
        QTest::newRow("90") << 90;
        QTest::newRow("180") << 180;
        QTest::newRow("270") << 270;
    }

    void transformMatchesRendering()
    {
        QFETCH(int, rotation);
        QTemporaryDir dir;
        TestPdfWriter writer;
        // The mark covers 60..80 across and 110..130 up, so its centre is (70, 120). Measured from
        // the crop box corner (50, 100) that is (20, 20). It is off centre on purpose of telling
        // the four rotations apart: unturned it lies near the bottom left, at 90 near the top
        // left.
        writer.addPage("/MediaBox [0 0 400 600] /CropBox [50 100 350 500] /Rotate "
                               + QByteArray::number(rotation),
                       "0 0 0 rg 60 110 20 20 re f");
        const QString path = dir.filePath(QStringLiteral("mark.pdf"));
        writer.save(path);

        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(path, nullptr));
        const PdfBackend::PageInfo page = backend.calculatePageSizes().value(0);
        const QPointF shown = page.transform.map(QPointF(70, 120));

        QProcess pdftoppm;
        // At 72 dpi one pixel is one point, so image and page coordinates compare without scaling.
        // -singlefile keeps the page number out of the output name, which is why mark.png can be
        // read back below.
        pdftoppm.start(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-cropbox"), QStringLiteral("-r"), QStringLiteral("72"),
                        QStringLiteral("-png"), QStringLiteral("-singlefile"), path,
                        dir.filePath(QStringLiteral("mark"))});
        QVERIFY(pdftoppm.waitForFinished(30000));
        QCOMPARE(pdftoppm.exitCode(), 0);
        const QImage image(dir.filePath(QStringLiteral("mark.png")));
        // The sizes have to agree before positions mean anything. A missing or unreadable PNG
        // gives an image of size 0 x 0 and fails here too.
        QCOMPARE(QSizeF(image.size()), page.size);

        const QRect dark = darkPixelBounds(image);
        QVERIFY(!dark.isEmpty());
        // Rendered images run downwards; the page as shown runs upwards.
        const QPointF rendered(dark.left() + dark.width() / 2.0, dark.top() + dark.height() / 2.0);
        // Unturned, the mapped centre is (20, 20) on a page 400 high, so the image should have it
        // at y = 400 - 20 = 380. One pixel of difference is allowed for edges that do not fall on
        // whole pixels.
        QVERIFY2(qAbs(rendered.x() - shown.x()) <= 1
                         && qAbs(rendered.y() - (page.size.height() - shown.y())) <= 1,
                 qPrintable(QStringLiteral("rendered at %1,%2, mapped to %3,%4")
                                    .arg(rendered.x())
                                    .arg(rendered.y())
                                    .arg(shown.x())
                                    .arg(page.size.height() - shown.y())));
    }

    // An encrypted document no password has opened shows nothing: a render
    // asked of it directly, or through the viewer's generator, is a null
    // image or a failure, not a crash in the renderer.
    void lockedDocumentRendersNothing()
    {
        QTemporaryDir dir;
        const QString path = encryptedCopy(writeBackendPdf(dir, QStringLiteral("plain.pdf"), 2),
                                           dir.filePath(QStringLiteral("locked.pdf")));
        QVERIFY2(!path.isEmpty(), "qpdf could not encrypt the file");

        // The plain constructor asks for no password, so the encrypted document stays locked until
        // unlockWithPassword() is called.
        PdfnetDocument document(path);
        QVERIFY(document.isLocked());
        QVERIFY(document.renderPage(1, 72).isNull());
        QVERIFY(document.renderPage(2, 150).isNull());

        PdfnetPdfBackend backend;
        QVERIFY(!backend.openFile(path, nullptr));
        PdfImageGenerator *generator = backend.imageGenerator();
        QSignalSpy available(generator, &PdfImageGenerator::imageAvailable);
        QSignalSpy failed(generator, &PdfImageGenerator::imageRenderFailed);
        PdfRenderRequest request;
        request.pageNumber = 1;
        request.scale = 1;
        // The request is accepted with an id although the document is locked; the failure comes
        // later through the signal, so the event loop has to run before it can be seen.
        QVERIFY(generator->requestImage(request) > 0);
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(available.size(), 0);

        // Once unlocked, the same document renders.
        QVERIFY(document.unlockWithPassword(QStringLiteral("secret")));
        QCOMPARE(document.renderPage(1, 72).size(), QSize(612, 792));
    }

    // A page render of the document itself keeps to the pixel cap, and a
    // page without area is no image at all.
    void documentRenderKeepsToTheCap_data()
    {
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<QSize>("size"); // empty: no image
        QTest::newRow("letter at 72 dpi") << QByteArray() << 72.0 << QSize(612, 792);
        // Uncapped this would be 14400 / 72 * 300 = 60,000 by 3,300 pixels. The expected size
        // shrinks both sides by the same factor, about 0.41.
        QTest::newRow("banner at 300 dpi, capped")
                << QByteArray("/MediaBox [0 0 14400 792]") << 300.0 << QSize(24700, 1358);
        QTest::newRow("a tenth of a point") << QByteArray("/MediaBox [0 0 0.1 0.1]") << 72.0
                                            << QSize();
        // Its sides are as 100,000,000,000 to 1, so an image within the cap cannot keep both the
        // proportions and a whole pixel of height.
        QTest::newRow("too long to keep a pixel of height")
                << QByteArray("/MediaBox [0 0 100000000000 1]") << 72.0 << QSize();
    }

    void documentRenderKeepsToTheCap()
    {
        QFETCH(QByteArray, entries);
        QFETCH(double, dpi);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        TestPdfWriter writer;
        writer.addPage(entries);
        const QString path = dir.filePath(QStringLiteral("page.pdf"));
        writer.save(path);

        PdfnetDocument document(path);
        const QImage image = document.renderPage(1, dpi);
        // QSize() is -1 x -1 and counts as empty; such rows expect a null image and have no size
        // to compare.
        if (size.isEmpty()) {
            QVERIFY2(image.isNull(), qPrintable(QStringLiteral("%1 x %2")
                                                        .arg(image.width())
                                                        .arg(image.height())));
            return;
        }
        // The product is formed in 64 bits, as two large int sides could overflow before the
        // comparison. The tolerance below grows with the size: 24,700 allows 50 pixels, 612 allows
        // 2.
        QVERIFY(qint64(image.width()) * image.height() <= PdfnetDocument::MaxRenderPixels);
        // Within a few pixels: the cap is approached in small steps.
        QVERIFY2(qAbs(image.width() - size.width()) <= size.width() / 500 + 1
                         && qAbs(image.height() - size.height()) <= size.height() / 500 + 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(image.width()).arg(image.height())));
    }

    // A page tree whose node lists itself among its kids: the count names
    // two pages, one can be reached. Page count and sizes agree on it.
    void selfReferencingPageTree()
    {
        TestPdfWriter writer;
        writer.addPage();
        writer.addPage("/MediaBox [0 0 300 400]");
        QByteArray pdf = writer.toPdf();
        // The second kid becomes the tree's own node; same length, so the
        // cross-reference offsets stay right.
        const QByteArray kids = "/Kids [" + TestPdfWriter::ref(writer.pageObject(1)) + " "
                + TestPdfWriter::ref(writer.pageObject(2)) + " ]";
        // replace() does nothing and says nothing when the text is not found, so without this
        // check a change in how the writer spaces the array would leave an ordinary two-page file
        // under test.
        QVERIFY(pdf.contains(kids));
        pdf.replace(kids,
                    "/Kids [" + TestPdfWriter::ref(writer.pageObject(1)) + " "
                            + TestPdfWriter::ref(2) + " ]");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("loop.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
        file.close();

        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(path, nullptr));
        const QVector<PdfBackend::PageInfo> pages = backend.calculatePageSizes();
        // The tree still claims two pages, but the second kid now leads back to the tree. The walk
        // has to end, and the count must be what was reached: the Letter page alone, not the 300 x
        // 400 page, which no kid names any more.
        QCOMPARE(backend.pageCount(), pages.size());
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.at(0).size, QSizeF(612, 792));
    }

    void secondFileReplacesTheFirst()
    {
        QTemporaryDir dir;
        const QString first = writeBackendPdf(dir, QStringLiteral("first.pdf"), 2);
        const QString second = writeBackendPdf(dir, QStringLiteral("second.pdf"), 5);

        PdfnetPdfBackend backend;
        // The generator is fetched once, before any file is open, and the same pointer is used
        // until after close(): opening files changes the document it points to, not the generator.
        auto *generator = qobject_cast<PdfnetPdfImageGenerator *>(backend.imageGenerator());
        QVERIFY(generator);
        QCOMPARE(generator->pdfDocument(), nullptr);

        QVERIFY(backend.openFile(first, nullptr));
        QCOMPARE(generator->pdfDocument(), backend.currentDocument());
        QCOMPARE(backend.pageCount(), 2);

        QVERIFY(backend.openFile(second, nullptr));
        // After each open, generator and backend must share one document. A generator left on the
        // first file would render pages of a document that has been replaced.
        QCOMPARE(generator->pdfDocument(), backend.currentDocument());
        QCOMPARE(backend.currentDocument()->filePath(), second);
        QCOMPARE(backend.pageCount(), 5);

        backend.close();
        QVERIFY(!backend.isOpen());
        // Closing has to take the document away from the generator too, or it would keep pointing
        // at one the backend no longer has.
        QCOMPARE(generator->pdfDocument(), nullptr);
        QCOMPARE(backend.pageCount(), 0);
    }

    void createBackendMakesTheLayersBackend()
    {
        std::unique_ptr<PdfBackend> backend(PdfBackend::createBackend());
        QVERIFY(qobject_cast<PdfnetPdfBackend *>(backend.get()));
        // The unique_ptr owns the backend here; a parent would be a second owner.
        QVERIFY(!backend->parent());
        QVERIFY(!backend->isOpen());
    }
};

// The include after this line is needed because the Q_OBJECT class is defined in a .cpp file, so
// its generated meta-object code has to be compiled into this same unit.
CORVANTA_TEST_CLASS(PdfnetPdfBackendTest)
#include "tst_PdfnetPdfBackend.moc"
