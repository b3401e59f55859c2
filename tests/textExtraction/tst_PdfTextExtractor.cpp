#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "TestPdf.h"
#include "pdfnet/PdfnetDocument.h"
#include "textExtraction/FormatStream.h"
#include "textExtraction/PdfTextExtractor.h"
#include "textExtraction/TextExtractorFactory.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

struct OpenPdf
{
    explicit OpenPdf(const QString &path)
        : file(path)
    {
        extractor.setDevice(&file);
    }

    QString text(int firstPage = 0, int count = -1, TextExtractor::ExtractFlags flags = {},
                 FormatStream *formats = nullptr, bool *result = nullptr)
    {
        QString text;
        QTextStream out(&text);
        const bool ok = extractor.extractText(&out, firstPage, count, flags, formats);
        out.flush();
        if (result)
            *result = ok;
        return text;
    }

    QFile file;
    PdfTextExtractor extractor;
};

QStringList lineTexts(const QVector<OldClient::Line> &lines)
{
    QStringList texts;
    for (const OldClient::Line &line : lines) {
        QStringList words;
        for (const OldClient::Word &word : line.words)
            words.append(word.text);
        texts.append(words.join(QLatin1Char(' ')));
    }
    return texts;
}

} // namespace

class PdfTextExtractorTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        TestPdf fiveLines;
        fiveLines.addPageOfLines(5);
        QVERIFY(fiveLines.write(path(QStringLiteral("five.pdf"))));

        TestPdf twelvePages;
        for (int i = 0; i < 12; ++i)
            twelvePages.addPageOfLines(2, "page" + QByteArray::number(i + 1));
        QVERIFY(twelvePages.write(path(QStringLiteral("twelve.pdf"))));
    }

    void imagePdfsAreRefused_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("no line") << 0 << false;
        QTest::newRow("one line") << 1 << true;
        QTest::newRow("two lines on two pages") << 2 << true;
    }

    void imagePdfsAreRefused()
    {
        QFETCH(int, lines);
        QFETCH(bool, accepted);
        TestPdf pdf;
        for (int i = 0; i < 6; ++i)
            pdf.addPageOfLines(0);
        for (int i = 0; i < lines; ++i) {
            pdf.addPageOfLines(1);
        }
        // Pages 1 to 6 are empty: the text sits on pages 7 and 8, beyond
        // the five pages looked at, unless it is moved forward.
        TestPdf early;
        for (int i = 0; i < lines; ++i)
            early.addPageOfLines(1);
        for (int i = 0; i < 4; ++i)
            early.addPageOfLines(0);
        QVERIFY(early.write(path(QStringLiteral("early.pdf"))));
        QVERIFY(pdf.write(path(QStringLiteral("late.pdf"))));

        LogCapture log;
        OpenPdf earlyPdf(path(QStringLiteral("early.pdf")));
        QCOMPARE(earlyPdf.extractor.pageCount(), accepted ? lines + 4 : 0);
        QCOMPARE(log.text().contains(QLatin1String("Could not extract text from image PDF")),
                 !accepted);

        OpenPdf latePdf(path(QStringLiteral("late.pdf")));
        QCOMPARE(latePdf.extractor.pageCount(), 0);
        bool ok = true;
        QVERIFY(latePdf.text(0, -1, {}, nullptr, &ok).isEmpty());
        QVERIFY(!ok);
    }

    // The scan check lays out pages only up to the first with text: a
    // paper's first page, or the empty pages before a late one; a page the
    // extraction asks for later is laid out then, once.
    void scanCheckLaysOutPagesUpToText_data()
    {
        QTest::addColumn<int>("emptyPages");
        QTest::addColumn<int>("laidOut");
        QTest::newRow("text on the first page") << 0 << 1;
        QTest::newRow("text after three empty pages") << 3 << 4;
        QTest::newRow("no text on the five pages looked at") << 6 << 5;
    }

    void scanCheckLaysOutPagesUpToText()
    {
        QFETCH(int, emptyPages);
        QFETCH(int, laidOut);
        TestPdf pdf;
        for (int i = 0; i < emptyPages; ++i)
            pdf.addPageOfLines(0);
        for (int i = 0; i < 8; ++i)
            pdf.addPageOfLines(2, "page" + QByteArray::number(emptyPages + i + 1));
        const QString file = path(QStringLiteral("scan-check-%1.pdf").arg(emptyPages));
        QVERIFY(pdf.write(file));
        OpenPdf open(file);
        QCOMPARE(open.extractor.pagesLaidOut(), laidOut);
        if (emptyPages >= 5)
            return;
        QCOMPARE(open.extractor.pageCount(), emptyPages + 8);
        const int next = emptyPages + 2;
        QVERIFY(!open.extractor.GetLines(next, -1, 0, false).isEmpty());
        QVERIFY(!open.extractor.GetLines(next, -1, 0, false).isEmpty());
        QCOMPARE(open.extractor.pagesLaidOut(), laidOut + 1);
    }

    void imageOnlyPdfFromThePainterIsRefused()
    {
        const QString file = path(QStringLiteral("image.pdf"));
        {
            QPdfWriter writer(file);
            QPainter painter(&writer);
            QImage image(200, 100, QImage::Format_RGB32);
            image.fill(Qt::darkBlue);
            painter.drawImage(QRect(0, 0, 2000, 1000), image);
        }
        LogCapture log;
        OpenPdf pdf(file);
        QCOMPARE(pdf.extractor.pageCount(), 0);
        QVERIFY(log.text().contains(QLatin1String("Could not extract text from image PDF")));
    }

    void painterTextIsExtracted()
    {
        const QString file = path(QStringLiteral("painted.pdf"));
        {
            QPdfWriter writer(file);
            QPainter painter(&writer);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPointSize(12);
            painter.setFont(font);
            painter.drawText(QPointF(500, 1000), QStringLiteral("Painted first line"));
            painter.drawText(QPointF(500, 2000), QStringLiteral("second line"));
            writer.newPage();
            painter.drawText(QPointF(500, 1000), QStringLiteral("next page"));
        }
        OpenPdf pdf(file);
        QCOMPARE(pdf.extractor.pageCount(), 2);
        QCOMPARE(pdf.text(0, -1), QStringLiteral("Painted first line\nsecond line\nnext page\n"));
        QCOMPARE(pdf.text(1, 1), QStringLiteral("next page\n"));
    }

    void getLines_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("last two") << 3 << -2 << QStringList {"line 3", "line 4"};
        QTest::newRow("more before the end than lines") << 3 << -6 << QStringList();
        QTest::newRow("start past the end") << 2 << 5 << QStringList();
        QTest::newRow("all ignores start")
                << -1 << 4 << QStringList {"line 0", "line 1", "line 2", "line 3", "line 4"};
        QTest::newRow("from start") << 2 << 1 << QStringList {"line 1", "line 2"};
        QTest::newRow("negative count to the end") << -3 << 3 << QStringList {"line 3", "line 4"};
    }

    void getLines()
    {
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(QStringList, lines);
        OpenPdf pdf(path(QStringLiteral("five.pdf")));
        QCOMPARE(lineTexts(pdf.extractor.GetLines(1, count, start, false)), lines);
        QVERIFY(pdf.extractor.GetLines(0, -1, 0, false).isEmpty());
        QVERIFY(pdf.extractor.GetLines(2, -1, 0, false).isEmpty());
    }

    void formatRuns()
    {
        TestPdf pdf;
        pdf.addLine(72, 700, 10, {{TestPdf::Regular, "abcd efghi "}, {TestPdf::Bold, "jklm"}});
        pdf.addLine(72, 680, 10, {{TestPdf::Regular, "tail"}});
        QVERIFY(pdf.write(path(QStringLiteral("bold.pdf"))));

        OpenPdf open(path(QStringLiteral("bold.pdf")));
        FormatStream formats;
        const QString text = open.text(0, -1, {}, &formats);
        QCOMPARE(text, QStringLiteral("abcd efghi jklm\ntail\n"));
        const QVector<FormatStream::FormatRange> ranges = formats.formatRanges();
        QCOMPARE(ranges.size(), 3);
        // The space before the bold word and the line feed after it belong
        // to the bold run.
        QCOMPARE(ranges.at(0).start, 0);
        QCOMPARE(ranges.at(0).length, 10);
        QCOMPARE(ranges.at(0).format.fontSize, 10);
        QCOMPARE(ranges.at(0).format.flags, 0);
        QCOMPARE(ranges.at(1).start, 10);
        QCOMPARE(ranges.at(1).length, 6);
        QCOMPARE(ranges.at(1).format.flags, int(FormatStream::Bold));
        QCOMPARE(ranges.at(2).start, 16);
        QCOMPARE(ranges.at(2).length, 5);
        QCOMPARE(formats.formatAt(11).flags, int(FormatStream::Bold));

        const QVector<OldClient::Line> lines = open.extractor.GetLines(1, -1, 0, false);
        QVERIFY(lines.at(0).words.at(2).style.bold);
        QVERIFY(!lines.at(0).words.at(0).style.bold);
        QCOMPARE(lines.at(0).words.at(0).style.fontSize, 10);
    }

    // The text layer's flags seldom tell a TeX font's face: its name does.
    void sansSerifFontNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sansSerif");

        QTest::newRow("Computer Modern sans, bold, with its subset tag") << "AMQTKQ+CMSSBX10" << true;
        QTest::newRow("Computer Modern bold") << "HAQMOZ+CMBX12" << false;
        QTest::newRow("Computer Modern italic") << "KCKAJP+CMTI10" << false;
        QTest::newRow("EC sans") << "SFSS1000" << true;
        QTest::newRow("EC roman") << "SFRM1000" << false;
        QTest::newRow("Latin Modern sans") << "LMSans10-Bold" << true;
        QTest::newRow("Latin Modern roman") << "LMRoman12-Bold" << false;
        QTest::newRow("Nimbus Sans") << "NimbusSanL-Bold" << true;
        QTest::newRow("Helvetica") << "Helvetica-Bold" << true;
        QTest::newRow("Arial") << "ABCDEF+ArialMT" << true;
        QTest::newRow("Times") << "Times-Roman" << false;
        QTest::newRow("Charter") << "CharterBT-Roman" << false;
    }

    void sansSerifFontNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, sansSerif);
        QCOMPARE(PdfTextExtractor::isSansSerifFontName(name), sansSerif);
    }

    void sansSerifWords()
    {
        TestPdf pdf;
        pdf.addLine(72, 700, 10, {{TestPdf::Regular, "Help "}, {TestPdf::Bold, "Desk"}});
        QVERIFY(pdf.write(path(QStringLiteral("sans.pdf"))));
        OpenPdf open(path(QStringLiteral("sans.pdf")));
        const QVector<OldClient::Line> lines = open.extractor.GetLines(1, -1, 0, false);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.at(0).words.size(), 2);
        QVERIFY(lines.at(0).words.at(0).style.sansSerif);
        QVERIFY(lines.at(0).words.at(1).style.sansSerif);
    }

    void gapsAfterWords()
    {
        // A subscript set right after a letter follows it without a gap; a
        // space leaves one. Helvetica's widths place the runs.
        TestPdf pdf;
        pdf.addLine(72, 700, 10, {{TestPdf::Regular, "specimen a"}});
        pdf.addLine(123.13, 698, 5, {{TestPdf::Regular, "b"}});
        pdf.addLine(125.91, 700, 10, {{TestPdf::Regular, " title"}});
        pdf.addLine(72, 680, QByteArray("second line"));
        QVERIFY(pdf.write(path(QStringLiteral("gaps.pdf"))));

        OpenPdf open(path(QStringLiteral("gaps.pdf")));
        const QVector<OldClient::Line> lines = open.extractor.GetLines(1, -1, 0, false);
        QCOMPARE(lineTexts(lines), QStringList({"specimen a b title", "second line"}));
        QVERIFY(lines.at(0).words.at(0).spaceAfter);
        QVERIFY(!lines.at(0).words.at(1).spaceAfter);
        QVERIFY(lines.at(0).words.at(2).spaceAfter);
    }

    // Each word keeps where it stands, from the page's top left, so that
    // the layout can tell columns apart whatever the reading order.
    void wordBoxes()
    {
        TestPdf pdf;
        pdf.addLine(72, 700, 10, {{TestPdf::Regular, "upper left"}});
        pdf.addLine(300, 680, 10, {{TestPdf::Regular, "lower right"}});
        QVERIFY(pdf.write(path(QStringLiteral("boxes.pdf"))));

        OpenPdf open(path(QStringLiteral("boxes.pdf")));
        const QVector<OldClient::Line> lines = open.extractor.GetLines(1, -1, 0, false);
        QCOMPARE(lineTexts(lines), QStringList({"upper left", "lower right"}));
        const QRectF upper = lines.at(0).words.at(0).box;
        const QRectF left = lines.at(0).words.at(1).box;
        const QRectF lower = lines.at(1).words.at(0).box;
        QVERIFY(!upper.isEmpty());
        QVERIFY(qAbs(upper.left() - 72) < 1);
        QVERIFY(left.left() > upper.right());
        QVERIFY(qAbs(lower.left() - 300) < 1);
        // 20 points further down the page.
        QVERIFY(qAbs(lower.top() - upper.top() - 20) < 1);
        QVERIFY(upper.height() > 5 && upper.height() < 15);
    }

    void characters()
    {
        TestPdf pdf;
        pdf.addLine(72, 700, 10, {{TestPdf::Regular, "\xAEle UPPER Mixed"}});
        pdf.addLine(72, 680, QByteArray("second line"));
        QVERIFY(pdf.write(path(QStringLiteral("characters.pdf"))));

        OpenPdf open(path(QStringLiteral("characters.pdf")));
        const QVector<OldClient::Line> lines = open.extractor.GetLines(1, -1, 0, false);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).words.size(), 3);
        QCOMPARE(lines.at(0).words.at(0).text, QStringLiteral("file"));
        QVERIFY(!lines.at(0).words.at(0).style.allUpperCase);
        QVERIFY(lines.at(0).words.at(1).style.allUpperCase);
        QVERIFY(!lines.at(0).words.at(2).style.allUpperCase);
    }

    void charactersOutsideTheBasicPlane()
    {
        // U+1D400 decomposes to A; an emoji has no decomposition and keeps
        // its surrogate pair; ligatures expand and control characters blank.
        const QVector<uint> characters {0x1D400, 0x1F600, 0xFB01, 0x7, 'x'};
        QCOMPARE(PdfTextExtractor::wordText(characters.constData(), characters.size()),
                 QStringLiteral("A") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("fi x"));
    }

    void accentedDotlessI()
    {
        // TeX's accented i: a dotless i and a combining accent. A dotless i
        // alone stays.
        const QVector<uint> accented {'R', 'o', 'd', 'r', 0x0131, 0x0301, 'g', 'u', 'e', 'z'};
        QCOMPARE(PdfTextExtractor::wordText(accented.constData(), accented.size()),
                 QString::fromUtf8("Rodr\u00edguez"));
        const QVector<uint> plain {'k', 0x0131, 'z'};
        QCOMPARE(PdfTextExtractor::wordText(plain.constData(), plain.size()),
                 QString::fromUtf8("k\u0131z"));
    }

    void combiningAccentsAreComposed_data()
    {
        QTest::addColumn<QVector<uint>>("characters");
        QTest::addColumn<QString>("text");
        QTest::newRow("acute") << QVector<uint> {'S', 'a', 0x0301, 'n', 'c', 'h', 'e', 'z'}
                               << QString::fromUtf8("S\u00e1nchez");
        QTest::newRow("diaeresis") << QVector<uint> {'S', 'c', 'h', 'r', 'o', 0x0308, 'd', 'e', 'r'}
                                   << QString::fromUtf8("Schr\u00f6der");
        QTest::newRow("two in one word")
                << QVector<uint> {'G', 'o', 'n', 'z', 'a', 0x0301, 'l', 'e', 'z', 'e', 0x0300}
                << QString::fromUtf8("Gonz\u00e1lez\u00e8");
        // A mark with no composed form stays after its letter.
        QTest::newRow("no composed form") << QVector<uint> {'q', 0x0301}
                                          << QString::fromUtf8("q\u0301");
    }

    void combiningAccentsAreComposed()
    {
        QFETCH(QVector<uint>, characters);
        QFETCH(QString, text);
        QCOMPARE(PdfTextExtractor::wordText(characters.constData(), characters.size()), text);
    }

    void rotatedWords()
    {
        TestPdf pdf;
        pdf.addLine(72, 700, QByteArray("plain words"));
        pdf.addLine(300, 300, 10, {{TestPdf::Regular, "upwards"}}, true);
        pdf.addLine(72, 600, QByteArray("more words"));
        QVERIFY(pdf.write(path(QStringLiteral("rotated.pdf"))));

        OpenPdf open(path(QStringLiteral("rotated.pdf")));
        const QString horizontal = open.text();
        QVERIFY(!horizontal.contains(QLatin1String("upwards")));
        QVERIFY(horizontal.contains(QLatin1String("plain words\n")));
        QCOMPARE(horizontal.count(QLatin1Char('\n')), 3);
        const QString all = open.text(0, -1, TextExtractor::IncludeRotatedText);
        QVERIFY(all.contains(QLatin1String("upwards\n")));
        QCOMPARE(all.count(QLatin1Char('\n')), 3);
        // The page's lines are kept apart for the two kinds of request.
        QCOMPARE(open.text(), horizontal);
        QVERIFY(lineTexts(open.extractor.GetLines(1, -1, 0, true)).contains(QStringLiteral("upwards")));
        QVERIFY(!lineTexts(open.extractor.GetLines(1, -1, 0, false)).contains(QStringLiteral("upwards")));
    }

    void pageRanges()
    {
        OpenPdf pdf(path(QStringLiteral("twelve.pdf")));
        QCOMPARE(pdf.extractor.pageCount(), 12);
        QCOMPARE(pdf.text(0, -1).count(QLatin1Char('\n')), 24);
        QCOMPARE(pdf.text(11, 1), QStringLiteral("page12 0\npage12 1\n"));
        bool ok = false;
        QVERIFY(pdf.text(20, 2, {}, nullptr, &ok).isEmpty());
        QVERIFY(ok);
    }

    // Pages 1 and 2 stay laid out whatever else is read; of the others the
    // cache keeps the ten used last. Every page read through the one output
    // device gives its own lines.
    void firstTwoPagesStayWhileOthersAreEvicted()
    {
        TestPdf fifteenPages;
        for (int i = 0; i < 15; ++i)
            fifteenPages.addPageOfLines(2, "page" + QByteArray::number(i + 1));
        QVERIFY(fifteenPages.write(path(QStringLiteral("fifteen.pdf"))));
        OpenPdf pdf(path(QStringLiteral("fifteen.pdf")));
        // Opening laid out pages 1 to 5; pages 3 to 14 are twelve for the
        // cache of ten and push out pages 3 and 4.
        for (int page = 1; page <= 14; ++page) {
            QCOMPARE(lineTexts(pdf.extractor.GetLines(page, -1, 0, false)),
                     QStringList({QStringLiteral("page%1 0").arg(page),
                                  QStringLiteral("page%1 1").arg(page)}));
        }
        bool canceled = true;
        pdf.extractor.setCancelCallback([&canceled] { return canceled; });
        // Canceled, only pages still laid out give lines.
        QCOMPARE(pdf.extractor.GetLines(1, -1, 0, false).size(), 2);
        QCOMPARE(pdf.extractor.GetLines(2, -1, 0, true).size(), 2);
        QVERIFY(pdf.extractor.GetLines(3, -1, 0, false).isEmpty());
        QVERIFY(pdf.extractor.GetLines(4, -1, 0, false).isEmpty());
        QCOMPARE(pdf.extractor.GetLines(5, -1, 0, false).size(), 2);
        QCOMPARE(pdf.extractor.GetLines(14, -1, 0, false).size(), 2);
        QVERIFY(pdf.extractor.GetLines(15, -1, 0, false).isEmpty());
        canceled = false;
        QCOMPARE(lineTexts(pdf.extractor.GetLines(15, -1, 0, false)),
                 QStringList({QStringLiteral("page15 0"), QStringLiteral("page15 1")}));
        QCOMPARE(lineTexts(pdf.extractor.GetLines(3, -1, 0, false)),
                 QStringList({QStringLiteral("page3 0"), QStringLiteral("page3 1")}));
    }

    // Text in a font whose embedded file gives its encoding reads the same
    // on every page, whichever page is laid out first and when a page
    // pushed out of the cache is laid out again: from a cross-reference
    // stream, where the extractor keeps the font files it decoded, as from
    // a classic table, where it leaves them alone.
    void embeddedFontFilesReadAlikeOnEveryPage_data()
    {
        QTest::addColumn<bool>("crossReferenceStream");
        QTest::addColumn<bool>("lastPageFirst");
        QTest::newRow("cross-reference stream") << true << false;
        QTest::newRow("cross-reference stream, last page first") << true << true;
        QTest::newRow("classic table") << false << false;
    }

    void embeddedFontFilesReadAlikeOnEveryPage()
    {
        QFETCH(bool, crossReferenceStream);
        QFETCH(bool, lastPageFirst);
        const int pages = 14;
        TestPdf embedded;
        embedded.setCrossReferenceStream(crossReferenceStream);
        for (int page = 1; page <= pages; ++page) {
            embedded.addPage();
            embedded.addLine(72, 700, 10,
                             {{TestPdf::Embedded, "CAB"},
                              {TestPdf::Regular, " page" + QByteArray::number(page)}});
        }
        const QString name = QStringLiteral("embedded-%1.pdf").arg(crossReferenceStream);
        QVERIFY(embedded.write(path(name)));
        OpenPdf pdf(path(name));
        QCOMPARE(pdf.extractor.pageCount(), pages);
        QList<int> order;
        for (int page = 1; page <= pages; ++page)
            order.append(page);
        if (lastPageFirst)
            std::reverse(order.begin(), order.end());
        // The second round lays out again the pages the first pushed out.
        for (int round = 0; round < 2; ++round) {
            for (const int page : qAsConst(order)) {
                QCOMPARE(lineTexts(pdf.extractor.GetLines(page, -1, 0, false)),
                         QStringList {QStringLiteral("zxy page%1").arg(page)});
            }
        }
    }

    // The decoded font files the extractor keeps for a document stay under
    // its cap however many the document has, as when a long paper's fonts
    // are subset page by page and the search index reads the whole text;
    // a file larger than the cap is not kept at all, and one pushed out is
    // read from the file again when a later page uses it. Every page reads
    // as it does from a classic table, where no file is kept.
    void decodedFontFilesStayUnderTheCap_data()
    {
        // Each page's embedded font.
        QTest::addColumn<QList<int>>("fonts");
        QTest::addColumn<int>("padding");
        // Whether any file is kept from a cross-reference stream.
        QTest::addColumn<bool>("kept");
        const int cap = int(PdfTextExtractor::decodedFontFileCap);
        QList<int> ownFonts;
        for (int font = 0; font < 12; ++font)
            ownFonts.append(font);
        QTest::newRow("a font of its own on each page") << ownFonts << cap / 8 << true;
        QTest::newRow("the first font again after the cap pushed it out")
                << (ownFonts + QList<int> {0}) << cap / 8 << true;
        QTest::newRow("one font larger than the cap") << QList<int> {0, 0} << cap + 1 << false;
    }

    void decodedFontFilesStayUnderTheCap()
    {
        QFETCH(QList<int>, fonts);
        QFETCH(int, padding);
        QFETCH(bool, kept);
        QString texts[2];
        for (const bool crossReferenceStream : {false, true}) {
            TestPdf pdfFonts;
            pdfFonts.setCrossReferenceStream(crossReferenceStream);
            pdfFonts.setEmbeddedFontPadding(padding);
            for (int page = 0; page < fonts.size(); ++page) {
                pdfFonts.addPage();
                pdfFonts.addLine(72, 700, 10,
                                 {{TestPdf::Embedded, "ABC", fonts.at(page)},
                                  {TestPdf::Regular, " page" + QByteArray::number(page)}});
            }
            const QString name = QStringLiteral("fonts-%1.pdf").arg(crossReferenceStream);
            QVERIFY(pdfFonts.write(path(name)));
            OpenPdf pdf(path(name));
            texts[crossReferenceStream] = pdf.text();
            QVERIFY(pdf.extractor.decodedFontFileBytes() <= PdfTextExtractor::decodedFontFileCap);
            QCOMPARE(pdf.extractor.decodedFontFileBytes() > 0, crossReferenceStream && kept);
        }
        QStringList expected;
        for (int page = 0; page < fonts.size(); ++page)
            expected.append(QStringLiteral("xyz page%1").arg(page));
        QCOMPARE(texts[1], expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        QCOMPARE(texts[1], texts[0]);
    }

    // A page's deflated content streams are inflated whole for its layout
    // only up to the cap, all of them counted together: a page of many
    // streams that each inflate to a little under the cap would otherwise
    // hold them all at once. The rest is read as a classic table's are,
    // and the page reads the same.
    void pageContentsInflatedUnderTheCap_data()
    {
        QTest::addColumn<int>("streams");
        QTest::addColumn<int>("bytes");
        // The least the last page's layout inflates.
        QTest::addColumn<int>("least");
        const int cap = int(PdfTextExtractor::pageContentsInflatedCap);
        QTest::newRow("small streams") << 2 << 1000 << 2000;
        QTest::newRow("the streams together over the cap") << 3 << cap / 2 << cap / 2;
        QTest::newRow("one stream over the cap") << 1 << cap + 1 << 1;
        // The padding's comment line is its bytes, a "%" and a line end:
        // 12 bytes of the cap are left for the page's own stream, which
        // is longer, so that stream is read through the library whole.
        QTest::newRow("padding of the cap less 12 bytes") << 1 << cap - 14 << cap - 12;
    }

    void pageContentsInflatedUnderTheCap()
    {
        QFETCH(int, streams);
        QFETCH(int, bytes);
        QFETCH(int, least);
        QString texts[2];
        for (const bool crossReferenceStream : {false, true}) {
            TestPdf padded;
            padded.setCrossReferenceStream(crossReferenceStream);
            padded.setDeflatedContentPadding(streams, bytes);
            padded.addPage();
            padded.addLine(72, 700, "after the padding");
            const QString name = QStringLiteral("padded-%1.pdf").arg(crossReferenceStream);
            QVERIFY(padded.write(path(name)));
            OpenPdf pdf(path(name));
            texts[crossReferenceStream] = pdf.text();
            const std::size_t inflated = pdf.extractor.pageContentsInflatedBytes();
            QVERIFY2(inflated <= PdfTextExtractor::pageContentsInflatedCap,
                     qPrintable(QString::number(inflated)));
            if (crossReferenceStream)
                QVERIFY2(inflated >= std::size_t(least), qPrintable(QString::number(inflated)));
            else
                QCOMPARE(inflated, std::size_t(0));
        }
        QCOMPARE(texts[1], QStringLiteral("after the padding\n"));
        QCOMPARE(texts[1], texts[0]);
    }

    void colourProfilesKeptUnderTheCap_data()
    {
        // Distinct profiles, and how many objects hold each one's bytes.
        QTest::addColumn<int>("distinct");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("kept");
        const int cap = PdfTextExtractor::colourProfilesKeptCap;
        QTest::newRow("one profile, a copy of it for each of five figures") << 1 << 5 << 1;
        QTest::newRow("as many distinct profiles as are kept") << cap << 1 << cap;
        QTest::newRow("more distinct profiles than are kept, two copies each")
                << cap + 3 << 2 << cap;
    }

    // The colour spaces built for a document's profiles are kept for the
    // few distinct ones a paper has, each built once however many figures
    // carry a copy; past the cap none is kept, and every page reads.
    void colourProfilesKeptUnderTheCap()
    {
        QFETCH(int, distinct);
        QFETCH(int, copies);
        QFETCH(int, kept);
        QVector<QByteArray> profiles;
        for (int profile = 0; profile < distinct; ++profile) {
            for (int copy = 0; copy < copies; ++copy)
                profiles.append(TestPdf::greyProfile(quint32(profile + 1)));
        }
        TestPdf coloured;
        coloured.setCrossReferenceStream(true);
        coloured.setColourProfiles(profiles);
        coloured.addPage();
        coloured.addLine(72, 700, "first figure");
        coloured.addPage();
        coloured.addLine(72, 700, "second figure");
        QVERIFY(coloured.write(path(QStringLiteral("coloured.pdf"))));
        OpenPdf pdf(path(QStringLiteral("coloured.pdf")));
        QCOMPARE(pdf.text(), QStringLiteral("first figure\nsecond figure\n"));
        QCOMPARE(pdf.extractor.keptColourProfileCount(), kept);
        QVERIFY(!pdf.extractor.stoppedAtReadCap());
    }

    // A profile stream that inflates past the read cap of a stream is read
    // only that far, and the page reads all the same.
    void anOversizedColourProfileIsReadToTheCap()
    {
        TestPdf coloured;
        coloured.setCrossReferenceStream(true);
        coloured.setColourProfiles({TestPdf::greyProfile(1)},
                                   int(PdfTextExtractor::fontStreamReadCap) + 4096);
        coloured.addPage();
        coloured.addLine(72, 700, "after the profile");
        QVERIFY(coloured.write(path(QStringLiteral("oversized-profile.pdf"))));
        OpenPdf pdf(path(QStringLiteral("oversized-profile.pdf")));
        QCOMPARE(pdf.text(), QStringLiteral("after the profile\n"));
        QVERIFY(pdf.extractor.stoppedAtReadCap());
        QVERIFY(pdf.extractor.keptColourProfileCount() <= 1);
    }

    void cancelLeavesLaterPagesEmpty()
    {
        OpenPdf pdf(path(QStringLiteral("twelve.pdf")));
        pdf.extractor.setCancelCallback([] { return true; });
        bool ok = true;
        const QString text = pdf.text(0, -1, {}, nullptr, &ok);
        QVERIFY(!ok);
        // The page the scan check laid out stays; none after it is read.
        QCOMPARE(pdf.extractor.pagesLaidOut(), 1);
        QVERIFY(text.startsWith(QLatin1String("page1 0\n")));
        QVERIFY(text.contains(QLatin1String("page1 1\n")));
        QVERIFY(!text.contains(QLatin1String("page2")));
    }

    void deviceMustBeAFile()
    {
        QBuffer buffer;
        PdfTextExtractor extractor;
        QTest::ignoreMessage(
                QtWarningMsg,
                "FIXME: PdfTextExtractor should not rely on the passed device being a file");
        extractor.setDevice(&buffer);
        QCOMPARE(extractor.pageCount(), 0);
        QString text;
        QTextStream out(&text);
        QVERIFY(!extractor.extractText(&out, 0, -1, {}, nullptr));
    }

    // The file read is the file opened and checked, even when another has
    // taken its name since.
    void readsTheOpenedFileNotItsName()
    {
        const QString name = path(QStringLiteral("swapped.pdf"));
        const QString other = path(QStringLiteral("swapped-twelve.pdf"));
        QVERIFY(QFile::copy(path(QStringLiteral("five.pdf")), name));
        QVERIFY(QFile::copy(path(QStringLiteral("twelve.pdf")), other));
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(std::rename(QFile::encodeName(other).constData(),
                            QFile::encodeName(name).constData())
                == 0);
        PdfTextExtractor extractor;
        extractor.setDevice(&file);
        QCOMPARE(extractor.pageCount(), 1);
    }

    void factoryChoosesByContent()
    {
        const QString html = path(QStringLiteral("page.txt"));
        QFile htmlFile(html);
        QVERIFY(htmlFile.open(QIODevice::WriteOnly));
        htmlFile.write("<!DOCTYPE html><html><body>Hello</body></html>");
        htmlFile.close();
        const QString other = path(QStringLiteral("plain.html"));
        QFile otherFile(other);
        QVERIFY(otherFile.open(QIODevice::WriteOnly));
        otherFile.write("just some text");
        otherFile.close();

        TextExtractorFactory factory;
        QFile pdfDevice(path(QStringLiteral("five.pdf")));
        std::unique_ptr<TextExtractor> pdf(
                factory.createExtractorForFile(&pdfDevice, pdfDevice.fileName()));
        QVERIFY(pdf);
        QCOMPARE(pdf->extractorName(), QStringLiteral("pdf"));
        QCOMPARE(pdf->pageCount(), 1);
        QVERIFY(htmlFile.open(QIODevice::ReadOnly));
        std::unique_ptr<TextExtractor> page(factory.createExtractorForFile(&htmlFile, html));
        QVERIFY(page);
        QCOMPARE(page->extractorName(), QStringLiteral("html"));
        QCOMPARE(page->device(), &htmlFile);
        QVERIFY(!factory.createExtractorForFile(&otherFile, other));
        QVERIFY(!factory.createExtractorForFile(&otherFile, path(QStringLiteral("missing.pdf"))));
    }

    // Characters beyond 16 bits come from the PDF's own Unicode map: one
    // with a compatibility form reads as it (mathematical bold A as A), one
    // without keeps its surrogate pair rather than vanishing.
    void charactersBeyondSixteenBitsFromAPdf()
    {
        TestPdf pdf;
        pdf.addPage();
        pdf.addLine(72, 700, 12, {{TestPdf::Regular, "x "}, {TestPdf::MathBold, "AB"}});
        // A second line: one line alone reads as a scanned page.
        pdf.addLine(72, 680, "second");
        const QString file = path(QStringLiteral("wide.pdf"));
        QVERIFY(pdf.write(file));
        const QStringList lines = OpenPdf(file).text().split(QLatin1Char('\n'));
        QVERIFY(lines.size() >= 2);
        QCOMPARE(lines.at(0).trimmed(), QStringLiteral("x A") + QString::fromUcs4(U"\U0001F600"));
    }

    // An accent set as a glyph of its own after its letter, as TeX sets
    // it, reads composed with the letter.
    void anAccentGlyphComposesWithItsLetter()
    {
        TestPdf pdf;
        pdf.addPage();
        pdf.addLine(72, 700, 12, {{TestPdf::MathBold, "SaCnchez"}});
        pdf.addLine(72, 680, "second");
        const QString file = path(QStringLiteral("accent.pdf"));
        QVERIFY(pdf.write(file));
        OpenPdf open(file);
        const QVector<OldClient::Line> lines = open.extractor.GetLines(1, -1, 0, false);
        QVERIFY(!lines.isEmpty() && !lines.first().words.isEmpty());
        QCOMPARE(lines.first().words.first().text, QString::fromUtf8("S\u00e1nchez"));
    }

    void extractorsRunOnSeveralThreads()
    {
        const QString file = path(QStringLiteral("twelve.pdf"));
        const QString expected = OpenPdf(file).text();
        std::atomic<int> matching {0};
        const auto work = [&] {
            for (int i = 0; i < 3; ++i) {
                OpenPdf pdf(file);
                if (pdf.text() == expected)
                    ++matching;
            }
        };
        std::unique_ptr<QThread> first(QThread::create(work));
        std::unique_ptr<QThread> second(QThread::create(work));
        first->start();
        second->start();
        QVERIFY(first->wait(60000));
        QVERIFY(second->wait(60000));
        QCOMPARE(matching.load(), 6);
    }

    // The viewer opens and closes PDF documents on one thread while search
    // extracts text on another: the library's shared parameters stay in
    // place throughout, and after the viewer's last document has closed.
    void extractionOutlivesTheViewersDocuments()
    {
        const QString file = path(QStringLiteral("twelve.pdf"));
        std::atomic<bool> stop {false};
        std::atomic<int> opened {0};
        std::unique_ptr<QThread> viewer(QThread::create([&] {
            while (!stop) {
                PdfnetDocument document(file);
                if (document.pageCount() == 12)
                    ++opened;
            }
        }));
        viewer->start();
        QTRY_VERIFY_WITH_TIMEOUT(opened > 0, 30000);
        const QString expected = OpenPdf(file).text();
        QVERIFY(expected.contains(QStringLiteral("page12")));
        int matching = 0;
        for (int i = 0; i < 4; ++i) {
            if (OpenPdf(file).text() == expected)
                ++matching;
        }
        stop = true;
        QVERIFY(viewer->wait(60000));
        QCOMPARE(matching, 4);
        QCOMPARE(OpenPdf(file).text(), expected);
    }
};

CORVANTA_TEST_CLASS(PdfTextExtractorTest)
#include "tst_PdfTextExtractor.moc"
