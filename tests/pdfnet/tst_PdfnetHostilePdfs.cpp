#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "pdfnet/DarkPixels.h"
#include "pdfnet/PdfnetDocument.h"
#include "pdfnet/PdfnetPdfBackend.h"
#include "textExtraction/HostilePdf.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <poppler/qt5/poppler-qt5.h>

#include <cstdio>
#include <functional>
#include <memory>

// The viewer's way into a hostile PDF, in a child process whose address
// space is bounded: the backend opens it, the document renders its first
// page and gives its metadata. A reader that holds what it inflates dies
// there rather than eating the machine.
namespace {

const char pdfVariable[] = "CORVANTA_HOSTILE_VIEWER_PDF";
const quint64 gib = HostilePdf::gib;
const quint64 childMemory = 512 * HostilePdf::mib;

QByteArray peakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QByteArray();
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed();
    }
    return QByteArray();
}

// Opens the file named by the environment as the viewer does and prints
// "message M", "error E", "pages N", "metadata B", "seconds S", "peak P";
// the first page's render is saved next to the file.
int viewHostilePdf()
{
    HostilePdf::boundAddressSpace(childMemory);
    QElapsedTimer clock;
    clock.start();
    const QString path = qEnvironmentVariable(pdfVariable);
    QString message;
    {
        PdfnetPdfBackend backend;
        QObject::connect(&backend, &PdfBackend::error,
                         [&message](const QString &text) { message = text; });
        backend.openFile(path, nullptr);
    }
    PdfnetDocument::OpenError error = PdfnetDocument::OpenFailedError;
    const std::unique_ptr<PdfnetDocument> document(PdfnetDocument::openFile(path, nullptr, &error));
    const QImage image = document->renderPage(1, 72);
    if (!image.isNull())
        image.save(path + QStringLiteral(".png"));
    const QByteArray metadata = document->catalogMetadata();
    std::printf("message %s\nerror %d\npages %d\nmetadata %d\nseconds %.3f\npeak %s\n",
                message.toUtf8().constData(), int(error), document->pageCount(),
                int(metadata.size()), double(clock.elapsed()) / 1000.0,
                peakResident().constData());
    return 0;
}

CORVANTA_TEST_CHILD(viewHostilePdf, viewHostilePdf)

using Shape = std::function<void(HostilePdf *)>;

} // namespace

Q_DECLARE_METATYPE(Shape)

class PdfnetHostilePdfsTest : public QObject
{
    Q_OBJECT

private slots:
    // Font files of each kind that inflate far past any font, and a
    // metadata packet that does: opening, the first page's render and the
    // metadata end in their time and bounded memory. A document with such
    // a font is not shown, and says why; the metadata bomb's page renders
    // as the library renders it by itself.
    void hostileShapesEndWhenViewed_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<bool>("crossReferenceStream");
        QTest::addColumn<bool>("shown");

        const auto fontFileBomb = [](const QByteArray &subtype, const QByteArray &key,
                                     const QByteArray &entries, const QByteArray &header,
                                     quint64 zeros) {
            return Shape([=](HostilePdf *pdf) {
                pdf->addDeflatedFontFilePage(subtype, key, entries, header, zeros);
            });
        };
        // The font only a form on the page draws.
        const Shape fontFileBombInForm = [](HostilePdf *pdf) {
            const int file = pdf->addDeflatedStream("/Length1 0", QByteArray(), 3 * gib);
            const int form = pdf->addStream(
                    "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F2 "
                            + pdf->fontWithFile("TrueType", "FontFile2", file) + " >> >>",
                    HostilePdf::textAt(700, "in the form", "/F2"));
            pdf->addPage("<< /Font << " + HostilePdf::plainFont() + " >> /XObject << /Fm1 "
                                 + QByteArray::number(form) + " 0 R >> >>",
                         {pdf->addStream("", "/Fm1 Do\n" + HostilePdf::textAt(680, "plain text"))});
        };
        const Shape metadataBomb = [](HostilePdf *pdf) {
            pdf->setDeflatedMetadata(3 * gib);
            pdf->addPlainPage();
        };

        const struct
        {
            const char *name;
            Shape shape;
            bool shown;
        } shapes[] = {
                {"font file bomb, TrueType",
                 fontFileBomb("TrueType", "FontFile2", "/Length1 0", QByteArray(), 3 * gib),
                 false},
                {"font file bomb, Type 1",
                 fontFileBomb("Type1", "FontFile", "/Length1 0", "%!PS-AdobeFont-1.0: Hostile\n",
                              gib),
                 false},
                {"font file bomb, Type 1C",
                 fontFileBomb("Type1", "FontFile3", "/Subtype /Type1C",
                              "%!PS-AdobeFont-1.0: Hostile\n", gib),
                 false},
                {"font file bomb in a form", fontFileBombInForm, false},
                {"metadata bomb", metadataBomb, true},
        };
        for (const auto &shape : shapes) {
            for (const bool stream : {false, true}) {
                QTest::addRow("%s, %s", shape.name,
                              stream ? "cross-reference stream" : "classic table")
                        << shape.shape << stream << shape.shown;
            }
        }
    }

    void hostileShapesEndWhenViewed()
    {
        QFETCH(Shape, shape);
        QFETCH(bool, crossReferenceStream);
        QFETCH(bool, shown);
        QTemporaryDir dir;
        HostilePdf pdf;
        pdf.setCrossReferenceStream(crossReferenceStream);
        shape(&pdf);
        const QString path = dir.filePath(QStringLiteral("hostile.pdf"));
        QVERIFY(pdf.write(path));

        qputenv(pdfVariable, QFile::encodeName(path));
        QByteArray output;
        QByteArray errors;
        const int exitCode
                = TestRegistry::runChild(QStringLiteral("viewHostilePdf"), &errors, &output);
        qInfo("%s", output.constData());
        QVERIFY2(exitCode == 0, errors.right(2000).constData());
        QMap<QByteArray, QByteArray> read;
        for (const QByteArray &line : output.split('\n'))
            read.insert(line.left(line.indexOf(' ')), line.mid(line.indexOf(' ') + 1));
        QVERIFY2(read.value("seconds").toDouble() < 6.0 * TestTime::factor(),
                 read.value("seconds").constData());
        // No packet read past its bound: the bomb's is none.
        QCOMPARE(read.value("metadata"), QByteArray("0"));

        const QImage image(path + QStringLiteral(".png"));
        if (!shown) {
            QCOMPARE(read.value("error").toInt(), int(PdfnetDocument::OversizedFontFileError));
            QCOMPARE(read.value("pages"), QByteArray("0"));
            QVERIFY2(read.value("message").contains("font too large"),
                     read.value("message").constData());
            QVERIFY(image.isNull());
            return;
        }
        QCOMPARE(read.value("error").toInt(), int(PdfnetDocument::NoError));
        QCOMPARE(read.value("pages"), QByteArray("1"));
        QCOMPARE(read.value("message"), QByteArray());
        // As the library renders the page by itself.
        const std::unique_ptr<Poppler::Document> reference(Poppler::Document::load(path));
        QVERIFY(reference);
        const std::unique_ptr<Poppler::Page> page(reference->page(0));
        const QImage expected = page->renderToImage(72, 72);
        QVERIFY(!darkPixelBounds(expected).isEmpty());
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32),
                 expected.convertToFormat(QImage::Format_RGB32));
    }
};

CORVANTA_TEST_CLASS(PdfnetHostilePdfsTest)
#include "tst_PdfnetHostilePdfs.moc"
