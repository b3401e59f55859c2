/*
 * Covers the way from note text to finished PDF pages: cutting text into runs, fitting the runs
 * into lines of a column, and placing blocks on pages. The splitting tests inspect the lines
 * directly, with widths taken from a writer whose font has been selected first. The page tests
 * save a real file, open it again with Poppler and look at the words and where they stand, so they
 * check the output and not the builder's own bookkeeping.
 */
#include "common/TestRegistry.h"
#include "localData/PdfNote.h"
#include "pdfViewer/BlockContentFormatter.h"
#include "pdfViewer/NoteContentPageBuilder.h"
#include "pdfViewer/PdfWriterFacade.h"
#include "pdfnet/PopplerReadBack.h"
#include "shared/settings/Settings.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace PdfAugmenter;
namespace Read = PopplerReadBack;

class NoteContentPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Keeps a value stored by earlier runs from influencing the fonts used here.
        Settings::global()->remove(Settings::PDFExport_UnicodeFontPath);
        QVERIFY(m_dir.isValid());
    }

    void wordSplit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("runs");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("one character") << QStringLiteral("a") << QStringList {"a"};
        // Whitespace and other characters form alternating runs, each kept at full length. The
        // escape in the text is a tab followed by "here", hence the separate "\t" run.
        QTest::newRow("words and spaces")
                << QStringLiteral("  two words\there ")
                << QStringList {"  ", "two", " ", "words", "\t", "here", " "};
    }

    void wordSplit()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, runs);
        QCOMPARE(boundaryWordSplit(text), runs);
        // Joining the runs must give back the text, so no character is lost or doubled.
        QCOMPARE(boundaryWordSplit(text).join(QString()), text);
    }

    void lineSplit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // The blank line between paragraphs stays as an empty line, while the final line break
        // adds none.
        QTest::newRow("paragraphs") << QStringLiteral("a\n\nb\n") << QStringList {"a", "", "b"};
        QTest::newRow("one leading space dropped") << QStringLiteral(" a") << QStringList {"a"};
        QTest::newRow("two leading spaces kept") << QStringLiteral("  a") << QStringList {"  a"};
        QTest::newRow("empty") << QString() << QStringList();
    }

    void lineSplit()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        auto writer = PdfWriterFacade::getWithNewFile();
        // Selected before splitting, because the line widths are measured through the writer.
        writer->selectFont(PdfWriterFacade::Unicode, 10.5, 0);
        BlockContentFormatter block(400, text);
        block.splitLinesForWriter(writer.data());
        QCOMPARE(block.lines(), lines);
        // A line takes 1.33 times the font size, 13.965 here: three lines give 41.895, and empty
        // text gives 0.
        QCOMPARE(block.getHeight(writer.data()), lines.size() * 1.33 * 10.5);
    }

    // Lines never exceed the column; a word wider than the column is cut
    // into pieces that fill it, the last piece going on with the next words.
    void longWordsAreCut()
    {
        auto writer = PdfWriterFacade::getWithNewFile();
        writer->selectFont(PdfWriterFacade::Unicode, 10.5, 0);
        // 20 characters and 60 more make one word of 80 without a space to break at.
        const QString url = QStringLiteral("https://example.org/") + QString(60, QLatin1Char('x'));
        const double width = 120;
        BlockContentFormatter block(width, url + QStringLiteral(" after"));
        block.splitLinesForWriter(writer.data());
        const QStringList lines = block.lines();
        // Fewer lines would leave the fullness check in the loop with nothing to test.
        QVERIFY(lines.size() >= 3);
        // Spaces are left out of the comparison, since a line break may swallow them; all other
        // characters must survive in order.
        QCOMPARE(lines.join(QString()).remove(QLatin1Char(' ')), (url + QStringLiteral("after")));
        for (int i = 0; i < lines.size(); ++i) {
            QVERIFY(writer->getTextWidth(lines.at(i)) <= width);
            // Every piece but the last is full: one more character would not fit.
            if (i + 1 < lines.size() - 1) {
                // Adds the first character of the next line to see that it really had no room.
                // With three lines this runs for i = 0 only, as the last two are exempt.
                QVERIFY(writer->getTextWidth(lines.at(i) + lines.at(i + 1).left(1)) > width);
            }
        }
        QVERIFY(lines.last().endsWith(QLatin1String(" after")));
    }

    // A column narrower than any character still ends: one character a line.
    void columnTooNarrowForOneCharacter()
    {
        auto writer = PdfWriterFacade::getWithNewFile();
        writer->selectFont(PdfWriterFacade::Unicode, 10.5, 0);
        BlockContentFormatter block(0.5, QStringLiteral("abc de"));
        block.splitLinesForWriter(writer.data());
        // The space between the words gets no line of its own, so six characters make five lines.
        QCOMPARE(block.lines(), (QStringList {"a", "b", "c", "d", "e"}));
    }

    void blockBadgeAndPageLabel()
    {
        auto writer = PdfWriterFacade::getWithNewFile();
        NoteContentPageBuilder builder(writer, QStringLiteral("Full Name"));
        QCOMPARE(writer->getPageCount(), 1);
        // The positions checked further down are offsets from this starting height.
        QCOMPARE(builder.currentY(), 730.0);
        Annotation::Pointer entry(
                PdfNote::create(PdfPoint(12, QPointF(10, 10)), QString(40, 'a'), QString(),
                                QDateTime(QDate(2024, 3, 5), QTime(14, 7)), QDateTime(), QString(),
                                QStringLiteral("body"), QColor(), Annotation::Linked)
                        .data());
        // addNote() is called directly here, so the page to draw on is selected by hand first.
        writer->selectPage(builder.currentPage());
        // Index 9 is printed as badge "10", counting from one; the "12" looked up later is the
        // page given in the note's PdfPoint.
        builder.addNote(9, entry, entry->color(true));
        const QString target = m_dir.filePath(QStringLiteral("block.pdf"));
        writer->saveAs(QFileInfo(target));
        auto document = Read::open(target);
        auto page = Read::page(document.get(), 1);
        const auto badge = Read::wordsNamed(page.get(), QStringLiteral("10"));
        QCOMPARE(badge.size(), 1);
        QVERIFY(Read::standsOn(badge.first(), 730, 8));
        const auto label = Read::wordsNamed(page.get(), QStringLiteral("12"));
        QCOMPARE(label.size(), 1);
        // Tests the right edge, not the left, so the label has to end near the margin however wide
        // its digits are.
        QVERIFY2(label.first().box.right() <= 562.5 && label.first().box.right() >= 560.5,
                 qPrintable(QString::number(label.first().box.right())));
        QCOMPARE(Read::wordsNamed(page.get(), QStringLiteral("Full")).size(), 1);
        // Day before month and no leading zeros: 5 March 2024.
        const auto date = Read::wordsNamed(page.get(), QStringLiteral("5/3/2024"));
        QCOMPARE(date.size(), 1);
        // The date stands at 711 and the body at 696.5, both below the badge at 730.
        QVERIFY(Read::standsOn(date.first(), 730 - 19, 10.5));
        QCOMPARE(Read::wordsNamed(page.get(), QStringLiteral("14:07")).size(), 1);
        QVERIFY(Read::standsOn(Read::wordsNamed(page.get(), QStringLiteral("body")).first(),
                               730 - 33.5, 10.5));
    }

    // A note taller than a page goes on over the next pages: every line is
    // written once, none below the room kept free at the foot.
    void tallBlockGoesOnOverPages()
    {
        auto writer = PdfWriterFacade::getWithNewFile();
        NoteContentPageBuilder builder(writer, QStringLiteral("Full Name"));
        QStringList lines;
        // Numbered lines make a lost, repeated or misplaced one visible. At 13.965 a line, 130 of
        // them need about 1815, more than twice the 730 at which the first page starts.
        for (int i = 1; i <= 130; ++i)
            lines << QStringLiteral("line%1").arg(i);
        Annotation::Pointer small(PdfNote::create(PdfPoint(1, QPointF(10, 10)), QString(40, 'a'),
                                                  QString(), QDateTime(), QDateTime(), QString(),
                                                  QStringLiteral("small"), QColor(),
                                                  Annotation::Linked)
                                          .data());
        Annotation::Pointer tall(PdfNote::create(PdfPoint(1, QPointF(10, 5)), QString(40, 'a'),
                                                 QString(), QDateTime(), QDateTime(), QString(),
                                                 lines.join(QLatin1Char('\n')), QColor(),
                                                 Annotation::Linked)
                                         .data());
        // The tall note stands between two small ones, so it begins partway down a page and has a
        // successor to push along. Here the builder handles the page changes itself.
        builder.buildNoteContentPages(QStringLiteral("Title"), QString(), {small, tall, small});
        QVERIFY(writer->getPageCount() >= 3);
        const QString target = m_dir.filePath(QStringLiteral("tall.pdf"));
        writer->saveAs(QFileInfo(target));
        auto document = Read::open(target);
        QCOMPARE(document->numPages(), writer->getPageCount());
        QStringList seen;
        QStringList sequence;
        for (int number = 1; number <= document->numPages(); ++number) {
            auto page = Read::page(document.get(), number);
            for (const Read::Word &word : Read::words(page.get())) {
                QVERIFY2(word.box.top() > 30, qPrintable(word.text));
                if (word.text.startsWith(QLatin1String("line")))
                    seen << word.text;
                // Keeps all words in reading order over the pages, for comparing the position of
                // the last block.
                sequence << word.text;
            }
        }
        // Comparing whole lists checks number and order at once; a line written on both sides of a
        // page break would fail.
        QCOMPARE(seen, lines);
        // The block after it comes after the tall one's last line.
        QVERIFY(sequence.lastIndexOf(QStringLiteral("small"))
                > sequence.indexOf(QStringLiteral("line130")));
    }

private:
    // Shared by the tests that save files, hence their different file names; the directory is
    // removed with the test object.
    QTemporaryDir m_dir;
};

CORVANTA_TEST_CLASS(NoteContentPagesTest)
#include "tst_NoteContentPages.moc"
