/*
 * Builds PDFs that grow enormously, loop or pile up fonts when read, and checks that
 * PdfTextExtractor still finishes with the plain text. A data row carries a Shape, a function that
 * fills a HostilePdf; the test writes the file, and read() hands its path to a child process in an
 * environment variable. There readHostilePdf() prints labelled lines followed by the text, and
 * read() parses them into a Read. The labels and their order must be changed in both functions
 * together.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "HostilePdf.h"
#include "textExtraction/PdfTextExtractor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cstdio>
#include <functional>

// Every shape of hostile PDF is read in a child process whose address space
// is bounded: a reader that holds what it inflates dies there rather than
// eating the machine. Each shape ends, within its time, with the text that
// stands outside the hostile part read.
namespace {

const char pdfVariable[] = "CORVANTA_HOSTILE_PDF";
const quint64 gib = HostilePdf::gib;
const quint64 mib = HostilePdf::mib;

// The extra address space the child may take beyond what it holds before
// it opens the file.
const quint64 childMemory = 512 * mib;

// Reads the file named by the environment and prints what it read:
// "seconds S", "metadata bytes", "decoded N", "stopped B", then the text (its two ends where
// it is long).
int readHostilePdf()
{
    // Set before the file is opened and the extractor made, so that whatever they take counts
    // against the bound. A single large stream here inflates to 1 or 3 GiB, well past the 512 MiB
    // allowed.
    HostilePdf::boundAddressSpace(childMemory);
    QElapsedTimer clock;
    clock.start();
    QFile file(qEnvironmentVariable(pdfVariable));
    if (!file.open(QIODevice::ReadOnly))
        return 3;
    PdfTextExtractor extractor;
    extractor.setDevice(&file);
    QString text;
    QTextStream out(&text);
    // What the import reads: the metadata, then the text.
    const QByteArray metadata = extractor.catalogMetadata();
    // A last page of -1 reads to the end of the document: the shared font test finds its page 299
    // this way.
    extractor.extractText(&out, 0, -1, {}, nullptr);
    out.flush();
    // The text is printed last because it can hold line breaks of its own. From a long one only
    // the first and last 2048 characters survive, so text that a test looks for has to come out
    // near either end.
    std::printf(
            "seconds %.3f\nmetadata %d\ndecoded %d\nstopped %d\n%s",
            double(clock.elapsed()) / 1000.0, int(metadata.size()),
            extractor.decodedFontFileCount(), int(extractor.stoppedAtReadCap()),
            (text.size() > 4096 ? text.left(2048) + text.right(2048) : text).toUtf8().constData());
    return 0;
}

// The registered name has to match the string that read() gives to runChild().
CORVANTA_TEST_CHILD(readHostilePdf, readHostilePdf)

const QByteArray plainFont = HostilePdf::plainFont();

QByteArray textAt(int y, const QByteArray &text, const QByteArray &font = "/F1")
{
    return HostilePdf::textAt(y, text, font);
}

using Shape = std::function<void(HostilePdf *)>;

} // namespace

// Lets a Shape travel through QVariant, which addColumn and QFETCH need. It stands outside the
// unnamed namespace because the macro specialises a Qt template and belongs at global scope.
Q_DECLARE_METATYPE(Shape)

class HostilePdfTest : public QObject
{
    Q_OBJECT

private:
    // Shared by the rows: each one writes hostile.pdf anew over the last row's file.
    QTemporaryDir m_dir;

    // A child that dies before printing leaves these defaults, and zero seconds and "not stopped"
    // would pass for a good result. That is why the tests compare the exit code first.
    struct Read
    {
        int exitCode = -1;
        double seconds = 0;
        int decoded = 0;
        bool stopped = false;
        QString text;
    };

    // Runs the child on the file and waits for its report. The metadata size it prints is not
    // taken over.
    Read read(const QString &path)
    {
        // Has to be set before the child starts, as the child gets its environment at that moment.
        qputenv(pdfVariable, QFile::encodeName(path));
        QByteArray output;
        QByteArray errors;
        Read result;
        result.exitCode
                = TestRegistry::runChild(QStringLiteral("readHostilePdf"), &errors, &output);
        const QList<QByteArray> lines = output.split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("seconds "))
                result.seconds = line.mid(8).toDouble();
            else if (line.startsWith("decoded "))
                result.decoded = line.mid(8).toInt();
            else if (line.startsWith("stopped "))
                result.stopped = line.mid(8).toInt() != 0;
        }
        // "stopped " is 8 bytes, then comes one digit and a line feed, so the text begins 10 bytes
        // after the label starts. The flag has to stay a single digit for this to hold.
        result.text = QString::fromUtf8(output.mid(output.indexOf("stopped ") + 10));
        if (result.exitCode != 0)
            qWarning("child: %s", errors.right(2000).constData());
        return result;
    }

private slots:
    // Shapes with a stream of each kind that inflates far past any bound,
    // loops and many fonts, in both kinds of cross-reference table: each
    // read ends in its time, in bounded memory, with the text outside the
    // hostile part read, and says it stopped where a bound cut a stream
    // short or passed a font file over. (A font file the library only
    // peeks at is never decoded: the 3 GiB TrueType file reads as a plain
    // page does.)
    void hostileShapesEnd_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<bool>("crossReferenceStream");
        QTest::addColumn<bool>("stopped");

        // The three gibibytes stand behind a font file reference. The row expects no stop, since
        // the reader never inflates them.
        const Shape fontFileBomb = [](HostilePdf *pdf) {
            pdf->addFontFilePage("TrueType", "FontFile2",
                                 pdf->addDeflatedStream("/Length1 0", QByteArray(), 3 * gib));
        };
        // Returns a Shape that runs only later, in the test itself, when the arguments given here
        // are gone. It therefore captures them by value. Both rows made from it carry the same
        // Type 1 heading, also the one whose dictionary says /Type1C, so it is the stream's size
        // and not a valid font that is tested.
        const auto typeOneFontBomb = [](const QByteArray &subtype, const QByteArray &key,
                                        const QByteArray &entries) {
            return Shape([=](HostilePdf *pdf) {
                pdf->addDeflatedFontFilePage(subtype, key, entries,
                                             "%!PS-AdobeFont-1.0: Hostile\n", gib);
            });
        };
        // Only the text in /F2 needs the oversized map. The line in /F1 has to come out whatever
        // becomes of the mapped one.
        const Shape toUnicodeBomb = [](HostilePdf *pdf) {
            // Objects are added before the page that uses them, because their numbers go into its
            // resources.
            const int map
                    = pdf->addDeflatedStream("", "/CIDInit /ProcSet findresource begin\n", gib);
            pdf->addPage(
                    "<< /Font << " + plainFont
                            + " /F2 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode "
                            + QByteArray::number(map) + " 0 R >> >> >>",
                    {pdf->addStream("", textAt(700, "mapped", "/F2") + textAt(680, "plain text"))});
        };
        // The font file is empty and the map is what inflates to a gibibyte. A real map has two
        // bytes per CID, so all 65,536 of them take no more than 128 KiB. Under Identity-H the
        // string <00410042> is two codes, 0x0041 and 0x0042, shown so that the font gets used.
        const Shape cidToGidBomb = [](HostilePdf *pdf) {
            const int file = pdf->addDeflatedStream("", QByteArray(), 0);
            const int map = pdf->addDeflatedStream("", QByteArray(), gib);
            const int descendant = pdf->add(
                    "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Hostile /CIDSystemInfo "
                    "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
                    + QByteArray::number(
                            pdf->add("<< /Type /FontDescriptor /FontName /Hostile "
                                     "/Flags 32 /FontBBox [0 0 500 700] /ItalicAngle 0 "
                                     "/Ascent 700 /Descent 0 /CapHeight 700 /StemV 80 "
                                     "/FontFile2 "
                                     + QByteArray::number(file) + " 0 R >>"))
                    + " 0 R /CIDToGIDMap " + QByteArray::number(map) + " 0 R >>");
            pdf->addPage(
                    "<< /Font << " + plainFont
                            + " /F2 << /Type /Font /Subtype /Type0 /BaseFont /Hostile /Encoding "
                              "/Identity-H /DescendantFonts ["
                            + QByteArray::number(descendant) + " 0 R] >> >> >>",
                    {pdf->addStream("",
                                    "BT /F2 10 Tf 72 700 Td <00410042> Tj ET\n"
                                            + textAt(680, "plain text"))});
        };
        // The page's content is an array of two streams. The first must be read in full although
        // the second is cut short; whether "inside" or "after" comes out is left open.
        const Shape contentBomb = [](HostilePdf *pdf) {
            const int first = pdf->addStream("", textAt(700, "plain text"));
            const int bomb = pdf->addDeflatedStream("", textAt(680, "inside"), 3 * gib,
                                                    textAt(660, "after"));
            pdf->addPage("<< /Font << " + plainFont + " >> >>", {first, bomb});
        };
        // The form is drawn before the text, so cutting the form short must not end the reading of
        // the page.
        const Shape formBomb = [](HostilePdf *pdf) {
            const int form = pdf->addDeflatedStream(
                    "/Type /XObject /Subtype /Form /BBox [0 0 612 792]", QByteArray(), 3 * gib);
            pdf->addPage("<< /Font << " + plainFont + " >> /XObject << /Fm1 "
                                 + QByteArray::number(form) + " 0 R >> >>",
                         {pdf->addStream("", "/Fm1 Do\n" + textAt(680, "plain text"))});
        };
        // Each level draws the next 64 times; the last holds a megabyte:
        // 256 GiB of content in all.
        const Shape formsDrawingForms = [](HostilePdf *pdf) {
            // Built from the inside out, since a form's resources need the number of the form it
            // draws. After the loop, inner is the outermost form, the one the page draws. The
            // draws multiply: 64 * 64 * 64 = 262,144 times one megabyte.
            int inner = pdf->addDeflatedStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792]",
                                               QByteArray(), mib);
            for (int level = 0; level < 3; ++level) {
                QByteArray draws;
                for (int i = 0; i < 64; ++i)
                    draws += "/X Do\n";
                inner = pdf->addStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] "
                                       "/Resources << /XObject << /X "
                                               + QByteArray::number(inner) + " 0 R >> >>",
                                       draws);
            }
            // The text comes before the form here, unlike in the single form's page, so it has
            // been read by the time a bound is met.
            pdf->addPage("<< /Font << " + plainFont + " >> /XObject << /Fm1 "
                                 + QByteArray::number(inner) + " 0 R >> >>",
                         {pdf->addStream("", textAt(700, "plain text") + "/Fm1 Do\n")});
        };
        // The image declares 10000 * 10000 bytes, about a tenth of the gibibyte its data inflates
        // to. Inflating the page's content yields just the still compressed image; the bulk
        // appears only if the image itself is inflated too. The row expects no stop.
        const Shape inlineImageBomb = [](HostilePdf *pdf) {
            const QByteArray image = "BI /W 10000 /H 10000 /CS /G /BPC 8 /F /Fl ID\n"
                    + HostilePdf::deflated(QByteArray(), gib) + "\nEI\n";
            pdf->addPage("<< /Font << " + plainFont + " >> >>",
                         {pdf->addDeflatedStream("", textAt(700, "plain text") + image)});
        };
        // The page's own font is the object put into the oversized stream, so the reader has to go
        // into that stream to resolve /F1.
        const Shape objectStreamBomb = [](HostilePdf *pdf) {
            const int font = pdf->add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
            pdf->compressObjects({font}, 3 * gib);
            pdf->addPage("<< /Font << /F1 " + QByteArray::number(font) + " 0 R >> >>",
                         {pdf->addStream("", textAt(700, "plain text"))});
        };
        // The metadata is asked for before the text, so a stop there must leave the extractor able
        // to read the pages.
        const Shape metadataBomb = [](HostilePdf *pdf) {
            pdf->setDeflatedMetadata(3 * gib);
            pdf->addPlainPage();
        };
        const Shape crossReferenceBomb = [](HostilePdf *pdf) {
            pdf->setCrossReferenceZeros(3 * gib);
            pdf->addPage("<< /Font << " + plainFont + " >> >>",
                         {pdf->addStream("", textAt(700, "plain text"))});
        };
        // A form that draws itself, a font whose resources name the font.
        const Shape loops = [](HostilePdf *pdf) {
            // A placeholder that tells which number comes next: the form added right after it is
            // form + 1 and can name itself in its own resources. Adding an object between the two
            // would break the loop.
            const int form = pdf->add("null");
            const int self = pdf->addStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] "
                                            "/Resources << /XObject << /X "
                                                    + QByteArray::number(form + 1) + " 0 R >> >>",
                                            "/X Do\n");
            pdf->addPage("<< /Font << " + plainFont + " >> /XObject << /X "
                                 + QByteArray::number(self) + " 0 R >> >>",
                         {pdf->addStream("", "/X Do\n" + textAt(700, "plain text"))});
        };
        // The number in each heading makes every font file's bytes differ, so none can stand in
        // for another. Together they inflate to about 5000 * 4 KiB, some 20 MiB, which stays below
        // the bounds: the row expects no stop.
        const Shape manyFonts = [](HostilePdf *pdf) {
            QByteArray fonts;
            QByteArray content;
            for (int i = 0; i < 5000; ++i) {
                const int file = pdf->addDeflatedStream(
                        "/Length1 0", "%!PS-AdobeFont-1.0: F" + QByteArray::number(i) + "\n", 4096);
                const QByteArray name = "/E" + QByteArray::number(i);
                fonts += name + ' '
                        + QByteArray::number(pdf->add(pdf->fontWithFile("Type1", "FontFile", file)))
                        + " 0 R ";
                content += "BT " + name + " 1 Tf 72 700 Td (x) Tj ET\n";
            }
            pdf->addPage("<< /Font << " + plainFont + ' ' + fonts + ">> >>",
                         {pdf->addStream("", content + textAt(680, "plain text"))});
        };

        // The last field is the stoppedAtReadCap() result expected. These twelve shapes work with
        // either kind of cross-reference table and give 24 rows.
        const struct
        {
            const char *name;
            Shape shape;
            bool stopped;
        } shapes[] = {
                {"font file bomb, TrueType", fontFileBomb, false},
                {"font file bomb, Type 1", typeOneFontBomb("Type1", "FontFile", "/Length1 0"),
                 true},
                {"font file bomb, Type 1C",
                 typeOneFontBomb("Type1", "FontFile3", "/Subtype /Type1C"), true},
                {"ToUnicode bomb", toUnicodeBomb, true},
                {"CIDToGIDMap bomb", cidToGidBomb, true},
                {"content bomb", contentBomb, true},
                {"form bomb", formBomb, true},
                {"forms drawing forms", formsDrawingForms, true},
                {"inline image bomb", inlineImageBomb, false},
                {"reference loops", loops, false},
                {"5,000 fonts", manyFonts, false},
                {"metadata bomb", metadataBomb, true},
        };
        for (const auto &shape : shapes) {
            for (const bool stream : {false, true}) {
                QTest::addRow("%s, %s", shape.name,
                              stream ? "cross-reference stream" : "classic table")
                        << shape.shape << stream << shape.stopped;
            }
        }
        // These two run with a cross-reference stream only: a classic table cannot point to an
        // object inside an object stream, and the other shape inflates the cross-reference stream
        // itself.
        QTest::newRow("object stream bomb") << objectStreamBomb << true << true;
        QTest::newRow("cross-reference stream bomb") << crossReferenceBomb << true << false;
    }

    void hostileShapesEnd()
    {
        QFETCH(Shape, shape);
        QFETCH(bool, crossReferenceStream);
        QFETCH(bool, stopped);
        HostilePdf pdf;
        pdf.setCrossReferenceStream(crossReferenceStream);
        shape(&pdf);
        const QString path = m_dir.filePath(QStringLiteral("hostile.pdf"));
        QVERIFY(pdf.write(path));
        // This clock includes starting the child and is only logged. The limit below applies to
        // the child's own time, which starts after its memory is bounded.
        QElapsedTimer clock;
        clock.start();
        const Read result = read(path);
        qInfo("%.3f s reading, %.3f s in all, %d font files decoded", result.seconds,
              double(clock.elapsed()) / 1000.0, result.decoded);
        // A child killed at its memory bound shows up here, before the other results are trusted.
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.text.contains(QLatin1String("plain text")), qPrintable(result.text));
        QCOMPARE(result.stopped, stopped);
        // A bounded read takes well under a second here.
        QVERIFY2(result.seconds < 6.0 * TestTime::factor(),
                 qPrintable(QString::number(result.seconds)));
    }

    // Fonts whose files the pages share: each file is decoded once for the
    // document, however many pages use it, and kept or passed over for the
    // rest of it.
    void sharedFontFilesDecodedOnce_data()
    {
        QTest::addColumn<bool>("crossReferenceStream");
        QTest::newRow("cross-reference stream") << true;
    }

    // Three hundred pages draw on shared font files padded by 5 MiB. One such file inflated anew
    // for each page would come to 1,500 MiB, which the time limit is there to catch. The length 4
    // is given with the font's first bytes because they begin with a zero, where a plain C string
    // would end.
    void sharedFontFilesDecodedOnce()
    {
        QFETCH(bool, crossReferenceStream);
        HostilePdf pdf;
        pdf.setCrossReferenceStream(crossReferenceStream);
        // A TrueType file's first bytes.
        pdf.addSharedFontPages(300, "TrueType", "FontFile2", QByteArray("\0\1\0\0", 4), 5 * mib);
        const QString path = m_dir.filePath(QStringLiteral("shared.pdf"));
        QVERIFY(pdf.write(path));
        const Read result = read(path);
        qInfo("%.3f s reading, %d font files decoded", result.seconds, result.decoded);
        QCOMPARE(result.exitCode, 0);
        // Pages count from 0, so this is the last one: the reader got through the whole document.
        QVERIFY2(result.text.contains(QStringLiteral("page 299")),
                 qPrintable(result.text.right(200)));
        // The library peeks at each file's first bytes and reads no further.
        QCOMPARE(result.decoded, 0);
        QVERIFY2(result.seconds < 4.0 * TestTime::factor(),
                 qPrintable(QString::number(result.seconds)));
    }
};

CORVANTA_TEST_CLASS(HostilePdfTest)
#include "tst_HostilePdfs.moc"
