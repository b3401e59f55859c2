/*
 * Checks text selection and search on a small PDF that a fixture writes and then opens through the
 * PDFNet backend. The fixture is built once and shared: its TextPdf can tell where a character was
 * placed, so a test asks it for a point, hands that point to the selector and compares the text
 * and rectangles that come back. Lines are addressed by the order in which they were added, from 0
 * across all pages, so a line inserted early in the fixture shifts the numbers used in the tests.
 * Tests on accents, on glyph mapping and on a backend without a document build their own objects.
 */
#include "common/TestRegistry.h"
#include "pdfnet/PdfnetPdfBackend.h"
#include "pdfnet/PdfnetPdfTextSelector.h"
#include "pdfnet/TextPdf.h"
#include "textExtraction/PdfTextExtractor.h"
#include "textExtraction/TestPdf.h"
#include "pdfViewer/PdfTextSelector.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Page 1: a paragraph of three lines, a second paragraph below, and a line
// that repeats a word. Page 2: two columns. Pages 3 to 5: two lines each.
struct Fixture
{
    // Members are destroyed from last to first: the selector goes before the backend that made it,
    // and the backend before the directory holding the file it opened. Keep that order when adding
    // members.
    TextPdf pdf;
    QTemporaryDir dir;
    PdfnetPdfBackend backend;
    std::unique_ptr<PdfTextSelector> selector;

    Fixture()
    {
        pdf.addLine(1, 72, 100, QStringLiteral("alpha bravo charlie"));
        pdf.addLine(1, 72, 116, QStringLiteral("delta echo foxtrot"));
        pdf.addLine(1, 72, 132, QStringLiteral("golf hotel india"));
        pdf.addLine(1, 72, 300, QStringLiteral("juliet kilo lima"));
        pdf.addLine(1, 72, 500, QStringLiteral("x a a b y"));
        pdf.addLine(2, 72, 100, QStringLiteral("one two three"));
        pdf.addLine(2, 72, 116, QStringLiteral("four five six"));
        pdf.addLine(2, 72, 132, QStringLiteral("seven eight nine"));
        pdf.addLine(2, 360, 100, QStringLiteral("right column first"));
        pdf.addLine(2, 360, 116, QStringLiteral("right column second"));
        pdf.addLine(2, 360, 132, QStringLiteral("right column third"));
        for (int page = 3; page <= 5; ++page) {
            // Pages 3, 4 and 5 take the line numbers 11 and 12, 13 and 14, 15 and 16.
            pdf.addLine(page, 72, 100, QStringLiteral("page %1 first words").arg(page));
            pdf.addLine(page, 72, 116, QStringLiteral("page %1 second words").arg(page));
        }
        const QString path = dir.filePath(QStringLiteral("text.pdf"));
        // If writing or opening fails, the selector stays null. initTestCase() checks for that and
        // Qt Test then runs none of the test functions, which is why they use the selector without
        // a check of their own.
        if (pdf.write(path, 5) && backend.openFile(path, nullptr))
            selector.reset(backend.createTextSelector());
    }
};

} // namespace

class PdfnetPdfTextSelectorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_fixture.reset(new Fixture);
        QVERIFY(m_fixture->selector);
    }

    void cleanupTestCase() { m_fixture.reset(); }

    // From the "a" of bravo to the "t" of hotel, either way round.
    void flowSelectionCutsAtCharacters_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("forwards") << false;
        QTest::newRow("backwards") << true;
    }

    void flowSelectionCutsAtCharacters()
    {
        QFETCH(bool, backwards);
        const TextPdf &pdf = m_fixture->pdf;
        // Character numbers start at 0 and count spaces: in "alpha bravo" the second word starts
        // at 6, so 8 is its "a"; in "golf hotel" 7 is the "t". The characters at both ends belong
        // to the selection.
        PdfPoint start = pdf.characterPoint(0, 8);
        PdfPoint end = pdf.characterPoint(2, 7);
        if (backwards)
            std::swap(start, end);
        PdfTextSelector *selector = m_fixture->selector.get();
        // The selection is built in steps here; the other selection tests use extractText(), which
        // takes both points in one call.
        selector->start(start, PdfTextSelector::FlowSelection);
        selector->extendTo(end);
        const PdfTextSelector::Selection selection = selector->selection();
        QCOMPARE(selection.selectedText(),
                 QStringLiteral("avo charlie delta echo foxtrot golf hot"));
        // One region for each line touched: the first is cut on its left, the last on its right.
        QCOMPARE(selection.regions.size(), 3);
        QVERIFY(qAbs(selection.regions.first().rect().left() - pdf.characterEdge(0, 8, false))
                < 1.0);
        QVERIFY(qAbs(selection.regions.last().rect().right() - pdf.characterEdge(2, 7, true))
                < 1.0);
        // The middle line whole.
        QVERIFY(qAbs(selection.regions.at(1).rect().left() - 72) < 1.0);
        for (const PdfRect &region : selection.regions)
            QCOMPARE(region.pageNumber(), quint16(1));
    }

    void joinsLinesParagraphsAndPages()
    {
        const TextPdf &pdf = m_fixture->pdf;
        const PdfTextSelector::Selection selection = m_fixture->selector->extractText(
                pdf.characterPoint(0, 0), pdf.characterPoint(3, 0), PdfTextSelector::FlowSelection);
        // The text member reaches past the selection to the end of the paragraph, while
        // selectedText() stops at the last selected character, here the "j" of "juliet". A line
        // break inside a paragraph becomes a space, a new paragraph a newline.
        QVERIFY(selection.text.startsWith(QStringLiteral(
                "alpha bravo charlie delta echo foxtrot golf hotel india\njuliet kilo lima")));
        QCOMPARE(selection.selectedText(),
                 QStringLiteral("alpha bravo charlie delta echo foxtrot golf hotel india\nj"));
    }

    // From "words" on page 3 to "second" on page 5: all of page 4.
    void selectsAcrossPages()
    {
        const TextPdf &pdf = m_fixture->pdf;
        // Five lines on page 1 and six on page 2 come before, so page 3 starts at 11 and the
        // second line of page 5 is 16. The comparison below catches a fixture change that moves
        // these numbers.
        const int page3 = 11;
        const int page5Second = 16;
        QCOMPARE(pdf.line(page3).text, QStringLiteral("page 3 first words"));
        // Character 14 of "page 3 first words" is the "o" of the last word and character 9 of
        // "page 5 second words" is the "c", hence "ords" at the start and "sec" at the end.
        const PdfTextSelector::Selection selection = m_fixture->selector->extractText(
                pdf.characterPoint(page3, 14), pdf.characterPoint(page5Second, 9),
                PdfTextSelector::FlowSelection);
        QCOMPARE(selection.text,
                 QStringLiteral("page 3 first words page 3 second words\n"
                                "page 4 first words page 4 second words\n"
                                "page 5 first words page 5 second words"));
        QCOMPARE(selection.selectedText(),
                 QStringLiteral("ords page 3 second words\n"
                                "page 4 first words page 4 second words\n"
                                "page 5 first words page 5 sec"));
        QList<quint16> pages;
        for (const PdfRect &region : selection.regions)
            pages << region.pageNumber();
        // Two lines on each of three pages. The extra parentheses keep the commas of the list from
        // being read as further macro arguments.
        QCOMPARE(pages, (QList<quint16> {3, 3, 4, 4, 5, 5}));
    }

    void wordSelection_data()
    {
        QTest::addColumn<PdfPoint>("point");
        QTest::addColumn<QString>("selected");
        const TextPdf &pdf = m_fixture->pdf;
        QTest::newRow("word") << pdf.characterPoint(1, 7) << QStringLiteral("echo");
        QTest::newRow("empty space") << PdfPoint(1, QPointF(500, pdf.lineY(1))) << QString();
        QTest::newRow("between lines") << PdfPoint(1, QPointF(100, 792 - 200)) << QString();
    }

    void wordSelection()
    {
        QFETCH(PdfPoint, point);
        QFETCH(QString, selected);
        // Start and end are the same point, and the selection grows to the whole word around it.
        // With no word there, selectionStart is negative and there are no regions.
        const PdfTextSelector::Selection selection
                = m_fixture->selector->extractText(point, point, PdfTextSelector::WordSelection);
        QCOMPARE(selection.selectedText(), selected);
        QCOMPARE(selection.selectionStart < 0, selected.isEmpty());
        QCOMPARE(selection.regions.size(), selected.isEmpty() ? 0 : 1);
    }

    // A rectangle over the first two lines of the left column.
    void rectangleKeepsToItsColumn()
    {
        const TextPdf &pdf = m_fixture->pdf;
        const QRectF area(QPointF(60, pdf.lineY(5) + 8), QPointF(250, pdf.lineY(6) - 6));
        const PdfTextSelector::Selection selection = m_fixture->selector->extractText(
                PdfPoint(2, area.topLeft()), PdfPoint(2, area.bottomRight()),
                PdfTextSelector::RectangleSelection);
        QCOMPARE(selection.selectedText(), QStringLiteral("one two three four five six"));
        QCOMPARE(selection.regions.size(), 2);
        for (const PdfRect &region : selection.regions) {
            QVERIFY(region.rect().left() >= 60);
            QVERIFY(region.rect().right() <= 250);
        }
    }

    void findText_data()
    {
        QTest::addColumn<QString>("query");
        // One number per hit: how many rectangles it has, which is one for each word matched.
        QTest::addColumn<QList<int>>("rectanglesPerHit");
        QTest::newRow("across a line break") << QStringLiteral("charlie delta") << QList<int> {2};
        QTest::newRow("any case") << QStringLiteral("HOTEL") << QList<int> {1};
        // In "x a a b y" the match starts at the second "a", so the search must try again from
        // there after the first fails. The characters "a b" also stand in "alpha bravo", yet only
        // one hit is expected: a match does not start inside a word.
        QTest::newRow("after a repeated word") << QStringLiteral("a b") << QList<int> {2};
        QTest::newRow("on several pages") << QStringLiteral("second words") << QList<int> {2, 2, 2};
        // The query is not tidied up: its doubled space does not match the single one between the
        // words.
        QTest::newRow("two spaces") << QStringLiteral("charlie  delta") << QList<int> {};
        QTest::newRow("empty") << QString() << QList<int> {};
    }

    void findText()
    {
        QFETCH(QString, query);
        QFETCH(QList<int>, rectanglesPerHit);
        const QList<QList<PdfRect>> hits = m_fixture->selector->findText(query);
        QList<int> sizes;
        for (const QList<PdfRect> &hit : hits)
            sizes << hit.size();
        QCOMPARE(sizes, rectanglesPerHit);
    }

    void findTextGivesTheWordBoxes()
    {
        const TextPdf &pdf = m_fixture->pdf;
        const QList<QList<PdfRect>> hits = m_fixture->selector->findText(QStringLiteral("a b"));
        QCOMPARE(hits.size(), 1);
        // Characters 4 and 6 of "x a a b y" are the second "a" and the "b". A hit that wrongly
        // started at the first "a" would have the left edge of character 2.
        const QRectF second = hits.first().first().rect().normalized();
        const QRectF last = hits.first().last().rect().normalized();
        QVERIFY(qAbs(second.left() - pdf.characterEdge(4, 4, false)) < 1.0);
        QVERIFY(qAbs(last.right() - pdf.characterEdge(4, 6, true)) < 1.0);
        QVERIFY(second.contains(pdf.characterPoint(4, 4).point()));
    }

    void lineBoxes()
    {
        const QVector<PdfTextSelector::LineBox> boxes = m_fixture->selector->extractLineBoxes(1);
        // Page 1 is the first in the fixture, so a line's index on the page is also its number in
        // TextPdf, and i serves for both.
        QCOMPARE(boxes.size(), 5);
        for (int i = 0; i < boxes.size(); ++i) {
            QCOMPARE(boxes.at(i).lineIndex, i);
            QVERIFY(boxes.at(i).rect.rect().normalized().contains(
                    m_fixture->pdf.characterPoint(i, 0).point()));
        }
        // Only whether the ids are equal is checked; their values are left open.
        QCOMPARE(boxes.at(1).paragraphId, boxes.at(0).paragraphId);
        QCOMPARE(boxes.at(2).paragraphId, boxes.at(0).paragraphId);
        QVERIFY(boxes.at(3).paragraphId != boxes.at(2).paragraphId);
        // The document has 5 pages, and a page past the end gives an empty list.
        QVERIFY(m_fixture->selector->extractLineBoxes(9).isEmpty());
    }

    // Glyphs whose text is not one character each: a letter and its
    // combining accent compose to one character, a ligature gives two.
    void glyphTextEnds_data()
    {
        QTest::addColumn<QVector<unsigned int>>("characters");
        QTest::addColumn<QVector<int>>("ends");
        // An empty result stands for the plain case in which glyph n is character n; it is not a
        // failure.
        QTest::newRow("one character a glyph") << QVector<unsigned int> {'a', 'b'} << QVector<int>();
        // Each entry is the length of the composed text up to the end of that glyph. The accent
        // adds no character, so "a" and the accent both end at 2, and "n" at 3.
        QTest::newRow("a combining accent")
                << QVector<unsigned int> {'S', 'a', 0x0301, 'n'} << QVector<int> {1, 2, 2, 3};
        QTest::newRow("a ligature") << QVector<unsigned int> {0xFB01, 'x'} << QVector<int> {2, 3};
        // Unicode composes an accent with the ordinary i, not with the dotless one, yet both
        // glyphs must end at 2 as a single character.
        QTest::newRow("an accented dotless i")
                << QVector<unsigned int> {'k', 0x0131, 0x0301, 'z'} << QVector<int> {1, 2, 2, 3};
    }

    void glyphTextEnds()
    {
        QFETCH(QVector<unsigned int>, characters);
        QFETCH(QVector<int>, ends);
        const QString text = PdfTextExtractor::wordText(characters.constData(), characters.size());
        QCOMPARE(PdfnetPdfTextSelector::glyphTextEnds(characters, text), ends);
    }

    // A selection inside a word whose accent is a glyph of its own, as TeX
    // sets it, starts and ends at the glyphs' characters of the composed
    // word: not one character further for each accent before them.
    void selectionInsideAWordWithAnAccent()
    {
        TestPdf pdf;
        pdf.addPage();
        // The "C" comes out as the accent in this font, so the first word has eight glyphs but
        // seven characters.
        pdf.addLine(72, 700, 12, {{TestPdf::MathBold, "SaCnchez wrote"}});
        pdf.addLine(72, 680, "second line");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("accent.pdf"));
        QVERIFY(pdf.write(path));
        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(path, nullptr));
        std::unique_ptr<PdfTextSelector> selector(backend.createTextSelector());
        const QVector<PdfnetPdfTextSelector::Line> lines =
                static_cast<PdfnetPdfTextSelector *>(selector.get())->extractTextLines(1);
        QVERIFY(!lines.isEmpty() && !lines.first().words.isEmpty());
        const PdfnetPdfTextSelector::Word word = lines.first().words.first();
        QCOMPARE(word.text, QString::fromUtf8("S\u00e1nchez"));
        QCOMPARE(word.glyphs.size(), 8);
        // The index counts glyphs, not characters of the composed word.
        const auto at = [&](int glyph) { return PdfPoint(1, word.glyphs.at(glyph).center()); };
        // From the "n" (the fourth glyph, the third character) to the "h".
        const PdfTextSelector::Selection middle
                = selector->extractText(at(3), at(5), PdfTextSelector::FlowSelection);
        // Glyphs 3 to 5 are characters 2 to 4 of the composed word. Glyph numbers used directly as
        // character numbers would give "che".
        QCOMPARE(middle.selectedText(), QStringLiteral("nch"));
        // From the "S" to the last glyph of the word.
        const PdfTextSelector::Selection whole
                = selector->extractText(at(0), at(7), PdfTextSelector::FlowSelection);
        QCOMPARE(whole.selectedText(), QString::fromUtf8("S\u00e1nchez"));
    }

    void withoutADocument()
    {
        PdfnetPdfBackend closed;
        // A backend with nothing open still hands out a selector, which must answer every request
        // below with an empty result.
        std::unique_ptr<PdfTextSelector> selector(closed.createTextSelector());
        const PdfPoint point(1, QPointF(100, 100));
        const PdfTextSelector::Selection selection
                = selector->extractText(point, point, PdfTextSelector::FlowSelection);
        QVERIFY(selection.text.isNull());
        QCOMPARE(selection.selectionStart, -1);
        QVERIFY(selector->findText(QStringLiteral("a")).isEmpty());
    }

private:
    std::unique_ptr<Fixture> m_fixture;
};

// Q_OBJECT sits in a source file, so the .moc include after this line is needed: it brings in the
// meta-object code through which Qt Test finds the private slots.
CORVANTA_TEST_CLASS(PdfnetPdfTextSelectorTest)
#include "tst_PdfnetPdfTextSelector.moc"
