/*
 * Fixes the exact text that HtmlTextExtractor makes of small HTML snippets, and how FormatStream
 * looks up the format at a text position. The extractor reads from a QBuffer and writes to a text
 * stream; it adds no format ranges.
 */
#include "common/TestRegistry.h"

#include "textExtraction/FormatStream.h"
#include "textExtraction/HtmlTextExtractor.h"

#include <QBuffer>
#include <QTextStream>
#include <QtTest>

class HtmlTextExtractorTest : public QObject
{
    Q_OBJECT

private slots:
    void extract_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QString>("text");
        // An entity is dropped, not decoded.
        QTest::newRow("entity between letters") << QByteArray("a&amp;b") << "ab";
        QTest::newRow("line break tag") << QByteArray("one<br>two") << "one two";
        // A tag gives a space of its own, even after one, hence two before "two". White space
        // right after a tag merges into the tag's space, hence one before "three".
        QTest::newRow("bold tag") << QByteArray("one <b>two</b> three") << "one  two three";
        // A run of white space shrinks to its first character, here the space; in the next row it
        // is the line feed.
        QTest::newRow("carriage return and line feeds") << QByteArray("a \r\n\nb") << "a b";
        QTest::newRow("run from a line feed") << QByteArray("a\n  b") << "a\nb";
        // From an ampersand on, everything is skipped up to a semicolon, tags included. Without
        // one the rest is lost.
        QTest::newRow("ampersand without semicolon")
                << QByteArray("keep & lost <b>all</b>") << "keep ";
        // The same skipping starts inside a tag, so its closing bracket goes unseen and text
        // resumes after "z;".
        QTest::newRow("ampersand inside a tag")
                << QByteArray("<a href=\"x&y\">in</a>z;after") << " after";
        QTest::newRow("greater-than outside tags") << QByteArray("a > b") << "a > b";
        QTest::newRow("empty") << QByteArray() << "";
    }

    void extract()
    {
        QFETCH(QByteArray, html);
        QFETCH(QString, text);
        QBuffer buffer(&html);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        HtmlTextExtractor extractor;
        extractor.setDevice(&buffer);
        QString result;
        QTextStream out(&result);
        FormatStream formats;
        QVERIFY(extractor.extractText(&out, 0, -1, {}, &formats));
        out.flush();
        QCOMPARE(result, text);
        QVERIFY(formats.formatRanges().isEmpty());
    }

    // Asking for page 1 fails without reading a byte: the buffer's position stays at 0.
    void onlyTheFirstPage()
    {
        QByteArray html("text");
        QBuffer buffer(&html);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        HtmlTextExtractor extractor;
        extractor.setDevice(&buffer);
        QCOMPARE(extractor.pageCount(), 1);
        QString result;
        QTextStream out(&result);
        QVERIFY(!extractor.extractText(&out, 1, 1, {}, nullptr));
        out.flush();
        QVERIFY(result.isEmpty());
        QCOMPARE(buffer.pos(), qint64(0));
    }

    // A range is a start and a length, its end excluded: (2, 3) covers 2 to 4, and 5 already
    // belongs to the next. Positions in no range, such as 9, give size 0 and no flags.
    void formatAt()
    {
        FormatStream empty;
        QCOMPARE(empty.formatAt(0).fontSize, 0);
        FormatStream formats;
        formats.addFormat(2, 3, {10, FormatStream::Bold});
        formats.addFormat(5, 4, {12, 0});
        formats.addFormat(12, 1, {8, FormatStream::Italic | FormatStream::Underline});
        const QVector<QPair<int, int>> expected {{0, 0},  {1, 0}, {2, 10}, {4, 10}, {5, 12},
                                                 {8, 12}, {9, 0}, {12, 8}, {13, 0}};
        for (const auto &[position, size] : expected)
            QCOMPARE(formats.formatAt(position).fontSize, size);
        QCOMPARE(formats.formatAt(4).flags, int(FormatStream::Bold));
        QCOMPARE(formats.formatAt(9).flags, 0);
    }
};

CORVANTA_TEST_CLASS(HtmlTextExtractorTest)
#include "tst_HtmlTextExtractor.moc"
