/*
 * Builds small PDFs, exports annotated copies of them and reads the copies back through Poppler,
 * so the result is judged by what a separate reader finds in it. The export tests share one path:
 * write a source, make notes and highlights, pass them to createAugmentedDocument, then save,
 * reopen and compare. A copy can hold the source pages with margin badges, followed by content
 * pages that list the entries. Positions are PDF points with y counted up from the bottom, while
 * Poppler gives annotation geometry as fractions counted down from the top, so many checks convert
 * between the two.
 */
#include "common/TestRegistry.h"
#include "data/AnnotationService.h"
#include "data/Group.h"
#include "data/TestLibraryStore.h"
#include "data/Document.h"
#include "data/DocumentFile.h"
#include "localData/PdfHighlight.h"
#include "localData/PdfNote.h"
#include "pdfViewer/BlockContentFormatter.h"
#include "pdfViewer/NoteContentPageBuilder.h"
#include "pdfViewer/PdfNetAugmenter.h"
#include "pdfnet/PdfnetComposer.h"
#include "pdfnet/PdfnetQtTools.h"
#include "pdfnet/PopplerReadBack.h"
#include "pdfnet/TestPdfWriter.h"
#include "shared/settings/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace PdfAugmenter;
namespace Read = PopplerReadBack;

namespace {

// Pages with a line of Helvetica text each ("Text1", "Text2", ...) at
// (72, 700); a page's extra entries (a crop box) by its number.
QString augmenterSourcePdf(const QString &path, int pages,
                           const QMap<int, QByteArray> &extraEntries = {},
                           const QSizeF &size = QSizeF(612, 792))
{
    // The font object is added first because the resources of each page refer to it by the number
    // that addObject returns.
    TestPdfWriter writer;
    const int font = writer.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int page = 1; page <= pages; ++page) {
        // A page without an entry in extraEntries gets an empty string from value(), so it has
        // just its media box and font. With the default size the box is [0 0 612 792].
        writer.addPage("/MediaBox [0 0 " + QByteArray::number(size.width()) + " "
                               + QByteArray::number(size.height()) + "] /Resources << /Font << /F1 "
                               + TestPdfWriter::ref(font) + " >> >> " + extraEntries.value(page),
                       "BT /F1 12 Tf 72 700 Td (Text" + QByteArray::number(page) + ") Tj ET");
    }
    writer.save(path);
    return path;
}

// One time serves as both creation and modification date, which is why the export can be checked
// for the same stamp in both places. The default is a fixed moment, so no expected text depends on
// the clock. Passing Unlinked makes a note that the export must leave out.
Annotation::Pointer
augmenterNote(int page, double x, double y, const QString &text, const QString &author = QString(),
              const QDateTime &time = QDateTime(QDate(2024, 3, 5), QTime(14, 7)),
              Annotation::LinkStatus status = Annotation::Linked)
{
    return Annotation::Pointer(PdfNote::create(PdfPoint(quint16(page), QPointF(x, y)),
                                               QString(40, 'a'), author, time, time, QString(),
                                               text, QColor(), status)
                                       .data());
}

// A highlight over a single rectangle, with an invalid date and an unset colour; the export test
// therefore expects Annotation::defaultColor() for it. The text is stored as the highlight's note
// and comes back as the contents of the exported annotation.
Annotation::Pointer augmenterHighlight(const PdfRect &rect, const QString &text = QString())
{
    Annotation::Pointer highlight(PdfHighlight::create({rect}, QString(40, 'a'),
                                                       QStringLiteral("Hil"), QDateTime(),
                                                       Annotation::Linked, QString(), QColor())
                                          .data());
    highlight->setNote(text);
    return highlight;
}

Document::Pointer augmenterDocument(const QString &title)
{
    Document::Pointer document = Document::create();
    document->setFieldValue(DocumentEnums::TitleField, title);
    return document;
}

// Sets noteAnnotations alone; the other switches stay as the constructor leaves them.
// passesFollowTheFlags starts from this value and then overrides three of them.
PdfAugmenterSettingsTO allOn()
{
    PdfAugmenterSettingsTO settings;
    settings.noteAnnotations = true;
    return settings;
}

// At 72 dpi one pixel is one point, so only y needs turning round: on a page 792 high, the point
// (306, 496) is read at column 306, row 296. On a cropped page the point must be given relative to
// the crop box, since pageSizeF() is then the cropped size.
QColor pixelAt(Poppler::Page *page, const QPointF &pdfPoint)
{
    const QImage image = page->renderToImage(72, 72);
    return image.pixelColor(int(pdfPoint.x()), int(page->pageSizeF().height() - pdfPoint.y()));
}

// The tolerance itself still passes: 301 is near 300 with the default of 1. Exact equality would
// be too strict for positions that went through fractions of the page size.
bool nearly(double a, double b, double tolerance = 1)
{
    return qAbs(a - b) <= tolerance;
}

} // namespace

// Qt Test runs initTestCase first and then the other slots. A slot whose name ends in _data fills
// the table for the slot of the same name without the suffix, which then runs once per row and
// picks up its values with QFETCH.
class PdfAugmenterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Done before any test creates a Document. The font path is removed from the global
        // settings so that a stored value takes no part in these exports.
        Document::initClass();
        Settings::global()->remove(Settings::PDFExport_UnicodeFontPath);
        QVERIFY(m_dir.isValid());
    }

    // The whole copy read back: annotations, the source's words, margin
    // badges, note icons and the content pages.
    void annotatedCopyReadsBack()
    {
        // Page 2 alone gets a crop box, 562 - 50 = 512 wide and 752 - 60 = 692 high. Its checks
        // below have to subtract the box's corner (50, 60) and scale by 512 and 692 instead of 612
        // and 792.
        const QString source = augmenterSourcePdf(m_dir.filePath(QStringLiteral("book.pdf")), 12,
                                                  {{2, "/CropBox [50 60 562 752]"}});
        // Text outside Latin-1, so the test covers both the encoding of the annotation's contents
        // and the drawing of these letters on the content page.
        const QString greek = QStringLiteral("Καλημέρα κόσμε");
        const QDateTime created(QDate(2024, 3, 5), QTime(14, 7));
        QList<Annotation::Pointer> annotations;
        annotations << augmenterNote(1, 300, 500, greek, QStringLiteral("Ann"), created);
        // The height is negative because y grows upwards and the point given is the top left
        // corner: the rectangle covers x from 72 to 200 and y from 714 down to 698, around the
        // word at baseline 700.
        const PdfRect marked(2, QPointF(72, 714), QSizeF(128, -16));
        annotations << augmenterHighlight(marked, QStringLiteral("marked"));
        for (int page = 2; page <= 8; ++page)
            annotations << augmenterNote(page, 300, 500, QStringLiteral("note%1").arg(page));
        // With the first note, the highlight and the seven notes on pages 2 to 8, this makes ten
        // entries. The last one is therefore number 10, which the checks of page 12 and of the
        // content pages rely on.
        annotations << augmenterNote(12, 300, 500, QStringLiteral("last"));

        DocumentFile file(QString(40, 'a'), QUrl::fromLocalFile(source));
        auto writer = createAugmentedDocument(augmenterDocument(QStringLiteral("Bound")), {}, &file,
                                              annotations, allOn());
        const QString target = m_dir.filePath(QStringLiteral("book-annotated.pdf"));
        writer->saveAs(QFileInfo(target));
        auto document = Read::open(target);
        QVERIFY(document);
        // The twelve source pages come first, so a further page can only be a content page.
        QVERIFY(document->numPages() > 12);

        // A text annotation per entry at its point, with its text and times.
        auto page1 = Read::page(document.get(), 1);
        auto notes = Read::annotations(page1.get(), Poppler::Annotation::AText);
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first()->contents(), greek);
        QCOMPARE(notes.first()->creationDate().toUTC(), created.toUTC());
        QCOMPARE(notes.first()->modificationDate().toUTC(), created.toUTC());
        QCOMPARE(notes.first()->style().color(), QColor(255, 255, 0));
        // The boundary is given in fractions of the page with y from the top. Multiplying by 612
        // and 792, and taking top from 1, brings it back to the note's point (300, 500).
        const QRectF boundary = notes.first()->boundary();
        QVERIFY(nearly(boundary.left() * 612, 300));
        QVERIFY(nearly((1 - boundary.top()) * 792, 500));
        // The annotations come as plain pointers that the test has to delete. This must follow the
        // last use of the list, boundary() included; the variable is filled again for page 2
        // further down.
        qDeleteAll(notes);
        // The bytes of the file are searched directly for entries that are easier to find there
        // than through Poppler. This works as long as the annotation dictionaries are written
        // uncompressed. If the file can't be opened the array is empty and the count below fails.
        const QByteArray raw = [&] {
            QFile f(target);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // Nine notes and the text annotation that goes with the highlight, which carries the same
        // subject.
        QCOMPARE(raw.count("/Subj (Note)"), 10);
        QVERIFY(raw.contains("/CreationDate (" + PdfnetQtTools::pdfDate(created).toLatin1() + ")"));
        QVERIFY(raw.contains("/M (" + PdfnetQtTools::pdfDate(created).toLatin1() + ")"));

        // The highlight over its rectangle of the cropped page, in its colour.
        auto page2 = Read::page(document.get(), 2);
        auto highlights = Read::annotations(page2.get(), Poppler::Annotation::AHighlight);
        QCOMPARE(highlights.size(), 1);
        auto *highlight = static_cast<Poppler::HighlightAnnotation *>(highlights.first());
        const QList<Poppler::HighlightAnnotation::Quad> quads = highlight->highlightQuads();
        QCOMPARE(quads.size(), 1);
        // The bounding box of the four corners makes the check independent of the order in which
        // the quad lists them.
        const QRectF quad = QPolygonF({quads.first().points[0], quads.first().points[1],
                                       quads.first().points[2], quads.first().points[3]})
                                    .boundingRect();
        // In the crop box the left edge is at 72 - 50 = 22 and the right edge at 200 - 50 = 150.
        // From the top edge at 752, the rectangle starts 752 - 714 = 38 points down and ends 54
        // points down.
        QVERIFY(nearly(quad.left() * 512, 72 - 50));
        QVERIFY(nearly(quad.right() * 512, 200 - 50));
        QVERIFY(nearly(quad.top() * 692, 752 - 714));
        QVERIFY(nearly(quad.bottom() * 692, 752 - 698));
        QCOMPARE(highlight->style().color().rgb(), Annotation::defaultColor().rgb());
        QVERIFY(nearly(highlight->style().opacity(), 100 / 255.0, 0.01));
        QCOMPARE(highlight->contents(), QStringLiteral("marked"));
        qDeleteAll(highlights);
        // The highlight's own text annotation sits at the corner of its rectangle.
        notes = Read::annotations(page2.get(), Poppler::Annotation::AText);
        // The note of page 2 and the one belonging to the highlight.
        QCOMPARE(notes.size(), 2);
        qDeleteAll(notes);
        // Painted in the colour over the page, not instead of its words.
        const QColor tinted = pixelAt(page2.get(), QPointF(190 - 50, 700 - 60));
        QVERIFY2(tinted.blue() < 235 && tinted.red() > 200, qPrintable(tinted.name()));
        QCOMPARE(Read::wordsNamed(page2.get(), QStringLiteral("Text2")).size(), 1);

        // The source's words, the margin badge, date and author of entry 01.
        QCOMPARE(Read::wordsNamed(page1.get(), QStringLiteral("Text1")).size(), 1);
        const auto badge = Read::wordsNamed(page1.get(), QStringLiteral("01"));
        QCOMPARE(badge.size(), 1);
        // The badge starts at x 14 in the left margin and stands at the note's own height, 500.
        // The author line is 18 points lower, at 482, and is aligned by its right edge at 40
        // instead of its left.
        QVERIFY(nearly(badge.first().box.left(), 14));
        QVERIFY(Read::standsOn(badge.first(), 500, 8));
        const auto author = Read::wordsNamed(page1.get(), QStringLiteral("Ann"));
        QCOMPARE(author.size(), 1);
        QVERIFY(nearly(author.first().box.right(), 40));
        QVERIFY(Read::standsOn(author.first(), 482, 6));
        // The note icon at the note's point, in the default colour, drawn
        // into the page under the viewer's own icon of the text annotation.
        document->setRenderHint(Poppler::Document::HideAnnotations, true);
        // The pixel is 6 points right of and 4 points below the note's point, inside the icon. The
        // second one, 20 points to the right, must still be white, which limits how far the icon
        // may reach.
        const QColor icon = pixelAt(page1.get(), QPointF(306, 496));
        QVERIFY2(icon.blue() < 235 && icon.red() > 200, qPrintable(icon.name()));
        QCOMPARE(pixelAt(page1.get(), QPointF(320, 496)), QColor(Qt::white));

        // Entry 9 of page 12: badge 10; its author line shows the short name
        // the driver gives notes without an author.
        auto page12 = Read::page(document.get(), 12);
        QCOMPARE(Read::wordsNamed(page12.get(), QStringLiteral("10")).size(), 1);
        QCOMPARE(Read::wordsNamed(page12.get(), QStringLiteral("User")).size(), 1);

        // The first content page after the Letter pages: header at 732.
        auto content = Read::page(document.get(), 13);
        QCOMPARE(content->pageSizeF(), QSizeF(612, 792));
        const auto header = Read::wordsNamed(content.get(), QStringLiteral("Annotations"));
        QCOMPARE(header.size(), 1);
        QVERIFY(nearly(header.first().box.left(), 50));
        QVERIFY(Read::standsOn(header.first(), 732, 13));
        QCOMPARE(Read::wordsNamed(content.get(), QStringLiteral("Bound")).size(), 1);
        // The Greek note, 33.5 points under its block's first baseline.
        const auto greekWord = Read::wordsNamed(content.get(), QStringLiteral("Καλημέρα"));
        QCOMPARE(greekWord.size(), 1);
        QVERIFY(nearly(greekWord.first().box.left(), 80));
        const auto firstBadge = Read::wordsNamed(content.get(), QStringLiteral("01"));
        QCOMPARE(firstBadge.size(), 1);
        QVERIFY(nearly(firstBadge.first().box.left(), 54));
        // Steps down from the header's baseline to the first block: 732 - 4 - 30 - 23.94 - 40 =
        // 634.06. The text of the note then stands at 634.06 - 33.5 = 600.56. A change to the
        // spacing of the content page has to be followed here.
        const double blockTop = 732 - 4 - 30 - 1.33 * 18 - 40;
        QVERIFY(Read::standsOn(firstBadge.first(), blockTop, 8));
        QVERIFY(Read::standsOn(greekWord.first(), blockTop - 33.5, 10.5));
        // The day comes before the month, without leading zeros. The other notes have the same
        // default time, so these words may occur many times and are not counted.
        QVERIFY(!Read::wordsNamed(content.get(), QStringLiteral("5/3/2024")).isEmpty());
        QVERIFY(!Read::wordsNamed(content.get(), QStringLiteral("14:07")).isEmpty());

        // The last entry on the content pages: badge 10, "Page 12" ending at 562.
        bool found = false;
        for (int page = 13; page <= document->numPages(); ++page) {
            auto contentPage = Read::page(document.get(), page);
            const auto twelve = Read::wordsNamed(contentPage.get(), QStringLiteral("12"));
            if (twelve.isEmpty())
                continue;
            found = true;
            // The right edge of the text column is 612 - 50 = 562. The range allows 1.5 points
            // short of it, but just half a point beyond.
            QVERIFY2(twelve.first().box.right() <= 562.5 && twelve.first().box.right() >= 560.5,
                     qPrintable(QString::number(twelve.first().box.right())));
            QCOMPARE(Read::wordsNamed(contentPage.get(), QStringLiteral("10")).size(), 1);
            QVERIFY(!Read::wordsNamed(contentPage.get(), QStringLiteral("Corvanta")).isEmpty());
        }
        QVERIFY(found);
    }

    // Annotations as a library stores them, read back from its database,
    // exported and read back from the PDF.
    void storedAnnotationsExport()
    {
        const QString source = augmenterSourcePdf(m_dir.filePath(QStringLiteral("stored.pdf")), 2);
        const QString hash(40, 'c');
        TestLibraryStore library;
        Document::Pointer document = augmenterDocument(QStringLiteral("Stored"));
        document->setFiles({DocumentFile(hash, QUrl::fromLocalFile(source))});
        library.store->groupFromId(0)->addDocuments({document});
        // The id is what carries over to the reopened library; the document is looked up by it
        // again below.
        const int documentId = library->idFromDocument(document);
        Annotation::Pointer note = augmenterNote(2, 200, 600, QStringLiteral("kept in the library"),
                                                 QStringLiteral("Lib"));
        Annotation::Pointer highlight
                = augmenterHighlight(PdfRect(1, QPointF(72, 714), QSizeF(60, -16)));
        // The note on page 2 is added before the highlight on page 1. The badges checked at the
        // end thus show that numbering goes by position and not by the order of adding.
        library->annotationService()->addAnnotation(document, note);
        library->annotationService()->addAnnotation(document, highlight);

        // From here on the document, its file and the annotations are taken from the reopened
        // store and not from the objects built above, so the export depends on what was really
        // saved.
        library.reopen();
        const Document::Pointer stored = library->documentFromId(documentId);
        QVERIFY(stored);
        const QList<Annotation::Pointer> annotations
                = library->annotationService()->annotationsForDocument(documentId).values();
        QCOMPARE(annotations.size(), 2);
        QCOMPARE(stored->files().size(), 1);
        const DocumentFile file = stored->files().first();
        auto writer = createAugmentedDocument(stored, {}, &file, annotations, allOn());
        const QString target = m_dir.filePath(QStringLiteral("stored-out.pdf"));
        writer->saveAs(QFileInfo(target));

        auto pdf = Read::open(target);
        // Two source pages and one content page, which has room for both entries.
        QCOMPARE(pdf->numPages(), 3);
        auto page1 = Read::page(pdf.get(), 1);
        auto highlights = Read::annotations(page1.get(), Poppler::Annotation::AHighlight);
        QCOMPARE(highlights.size(), 1);
        qDeleteAll(highlights);
        auto page2 = Read::page(pdf.get(), 2);
        auto notes = Read::annotations(page2.get(), Poppler::Annotation::AText);
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first()->contents(), QStringLiteral("kept in the library"));
        qDeleteAll(notes);
        // The highlight comes first: it is on the earlier page.
        QCOMPARE(Read::wordsNamed(page1.get(), QStringLiteral("01")).size(), 1);
        QCOMPARE(Read::wordsNamed(page2.get(), QStringLiteral("02")).size(), 1);
        auto content = Read::page(pdf.get(), 3);
        QCOMPARE(Read::wordsNamed(content.get(), QStringLiteral("Stored")).size(), 1);
        QCOMPARE(Read::wordsNamed(content.get(), QStringLiteral("library")).size(), 1);
        QCOMPARE(Read::wordsNamed(content.get(), QStringLiteral("Lib")).size(), 1);
    }

    // Each row gives the notes as parallel lists of pages and heights, and the badges expected for
    // them. Notes that are close together share one badge with a range such as "1-2"; a single one
    // has two digits, such as "03".
    void marginReferences_data()
    {
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<QList<double>>("heights");
        QTest::addColumn<QStringList>("badges"); // page:text:y
        // 700 and 690 are 10 points apart and share a badge at the upper height. 640 is 50 points
        // below the next note and keeps its own, numbered 03 because the shared badge used up 1
        // and 2.
        QTest::newRow("close pair and a single")
                << QList<int> {1, 1, 1} << QList<double> {700, 690, 640}
                << QStringList {"1:1-2:700", "1:03:640"};
        // Neighbours are 25 points apart in both gaps, yet 650 does not join: it is 50 points from
        // 700, where the group starts. Closeness to the note in the middle is not enough.
        QTest::newRow("no chain through the middle")
                << QList<int> {1, 1, 1} << QList<double> {700, 675, 650}
                << QStringList {"1:1-2:700", "1:03:650"};
        // The note listed second is on page 1 and gets 01. On page 2 the higher note, at 700,
        // comes before the one at 300 although it is listed last.
        QTest::newRow("numbered by page, then from the top")
                << QList<int> {2, 1, 2} << QList<double> {300, 100, 700}
                << QStringList {"1:01:100", "2:02:700", "2:03:300"};
    }

    void marginReferences()
    {
        QFETCH(QList<int>, pages);
        QFETCH(QList<double>, heights);
        QFETCH(QStringList, badges);
        const QString source = augmenterSourcePdf(m_dir.filePath(QStringLiteral("margins.pdf")), 2);
        QList<Annotation::Pointer> annotations;
        for (int i = 0; i < pages.size(); ++i)
            annotations << augmenterNote(pages.at(i), 300, heights.at(i), QStringLiteral("n"));
        DocumentFile file(QString(40, 'a'), QUrl::fromLocalFile(source));
        // Runs with default settings instead of allOn(), as the margin badges are wanted here and
        // not the text annotations.
        auto writer = createAugmentedDocument(augmenterDocument(QStringLiteral("M")), {}, &file,
                                              annotations, PdfAugmenterSettingsTO());
        const QString target = m_dir.filePath(QStringLiteral("margins-out.pdf"));
        writer->saveAs(QFileInfo(target));
        auto document = Read::open(target);
        for (const QString &badge : badges) {
            // "1:1-2:700" splits into page 1, badge text "1-2" and height 700.
            const QStringList parts = badge.split(QLatin1Char(':'));
            auto page = Read::page(document.get(), parts.at(0).toInt());
            const auto words = Read::wordsNamed(page.get(), parts.at(1));
            QVERIFY2(words.size() == 1, qPrintable(badge));
            QVERIFY2(nearly(words.first().box.left(), 14), qPrintable(badge));
            QVERIFY2(Read::standsOn(words.first(), parts.at(2).toDouble(), 8), qPrintable(badge));
            // A shared badge has no author line. Nine points below it stands the number of notes,
            // ending at x 40, and the figure 2 is found as a word of its own.
            if (parts.at(1).contains(QLatin1Char('-'))) {
                const auto count = Read::wordsNamed(page.get(), QStringLiteral("notes:"));
                QCOMPARE(count.size(), 1);
                QVERIFY(nearly(count.first().box.right(), 40));
                QVERIFY(Read::standsOn(count.first(), parts.at(2).toInt() - 9, 6));
                QCOMPARE(Read::wordsNamed(page.get(), QStringLiteral("2")).size(), 1);
            }
        }
    }

    // The last two columns are the outcome for a source of two pages with one note on each: the
    // pages of the copy, and the text annotations in all of them.
    void passesFollowTheFlags_data()
    {
        QTest::addColumn<bool>("pdfPages");
        QTest::addColumn<bool>("notePages");
        QTest::addColumn<bool>("highlights");
        QTest::addColumn<bool>("withEntries");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("textAnnotations");
        // Unlinked annotations don't count as entries, so the two source pages are copied and no
        // content page is added.
        QTest::newRow("only unlinked annotations") << true << true << true << false << 2 << 0;
        QTest::newRow("no file pages, entries") << false << true << false << true << 1 << 0;
        QTest::newRow("no file pages, no entries") << false << true << true << false << 0 << 0;
        // Content pages appear here although notePages is off: 2 source pages + 1 = 3. With
        // highlights off as well, in the next row, the copy ends after the source pages, and the
        // two text annotations remain.
        QTest::newRow("highlights ask for the pages") << true << false << true << true << 3 << 2;
        QTest::newRow("no content pages") << true << false << false << true << 2 << 2;
    }

    void passesFollowTheFlags()
    {
        QFETCH(bool, pdfPages);
        QFETCH(bool, notePages);
        QFETCH(bool, highlights);
        QFETCH(bool, withEntries);
        QFETCH(int, pageCount);
        QFETCH(int, textAnnotations);
        const QString source = augmenterSourcePdf(m_dir.filePath(QStringLiteral("flags.pdf")), 2);
        const Annotation::LinkStatus status
                = withEntries ? Annotation::Linked : Annotation::Unlinked;
        // The null pointer is in every row, so the export must also skip entries that don't exist.
        QList<Annotation::Pointer> annotations {
                augmenterNote(1, 100, 400, QStringLiteral("one"), QString(), QDateTime(), status),
                augmenterNote(2, 100, 400, QStringLiteral("two"), QString(), QDateTime(), status),
                Annotation::Pointer()};
        PdfAugmenterSettingsTO settings = allOn();
        settings.pdfPages = pdfPages;
        settings.notePages = notePages;
        settings.highlights = highlights;
        DocumentFile file(QString(40, 'a'), QUrl::fromLocalFile(source));
        auto writer = createAugmentedDocument(augmenterDocument(QStringLiteral("F")), {}, &file,
                                              annotations, settings);
        // The count is checked on the writer before saving and again on the file that Poppler
        // opens. With no pages there is nothing to save or read back, so that row ends here.
        QCOMPARE(writer->getPageCount(), pageCount);
        if (pageCount == 0)
            return;
        const QString target = m_dir.filePath(QStringLiteral("flags-out.pdf"));
        writer->saveAs(QFileInfo(target));
        auto document = Read::open(target);
        QCOMPARE(document->numPages(), pageCount);
        int annotationsFound = 0;
        for (int page = 1; page <= pageCount; ++page) {
            auto found = Read::annotations(Read::page(document.get(), page).get(),
                                           Poppler::Annotation::AText);
            annotationsFound += found.size();
            qDeleteAll(found);
        }
        QCOMPARE(annotationsFound, textAnnotations);
        if (!pdfPages) {
            // Content pages alone, with no page to take the size from.
            auto first = Read::page(document.get(), 1);
            // With no source page to copy from, the page is 790 high instead of 792; the header
            // keeps its distance of 60 points from the top and so stands at 730.
            QCOMPARE(first->pageSizeF(), QSizeF(612, 790));
            const auto header = Read::wordsNamed(first.get(), QStringLiteral("Annotations"));
            QCOMPARE(header.size(), 1);
            QVERIFY(Read::standsOn(header.first(), 730, 13));
            // The user names without a profile.
            QCOMPARE(Read::wordsNamed(first.get(), QStringLiteral("Corvanta")).size(), 2);
        }
        if (pdfPages && withEntries) {
            auto first = Read::page(document.get(), 1);
            // The margin of page 1 shows a short form of the name, once, for the one note on that
            // page.
            QCOMPARE(Read::wordsNamed(first.get(), QStringLiteral("Crv.")).size(), 1);
        }
    }

    // Order is by page, then from the top, then from the left. c is alone on page 1; on page 2, b
    // at 700 is highest, and d and a share the height 300, where x = 1 comes before x = 10. The
    // unlinked note and the null pointer are dropped.
    void sortAndFilterOrder()
    {
        const auto a = augmenterNote(2, 10, 300, QStringLiteral("a"));
        const auto b = augmenterNote(2, 5, 700, QStringLiteral("b"));
        const auto c = augmenterNote(1, 50, 100, QStringLiteral("c"));
        const auto d = augmenterNote(2, 1, 300, QStringLiteral("d"));
        const auto gone = augmenterNote(1, 1, 1, QStringLiteral("x"), QString(), QDateTime(),
                                        Annotation::Unlinked);
        const QList<Annotation::Pointer> sorted
                = sortAndFilter({a, b, gone, c, Annotation::Pointer(), d});
        QCOMPARE(sorted, (QList<Annotation::Pointer> {c, b, d, a}));
    }

private:
    // Shared by the tests, which keep apart by using different file names; rows of one test write
    // the same names again. The directory and its files are removed when the object is destroyed.
    QTemporaryDir m_dir;
};

CORVANTA_TEST_CLASS(PdfAugmenterTest)
#include "tst_PdfAugmenter.moc"
