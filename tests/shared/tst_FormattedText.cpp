/*
 * Checks a text with format ranges from reading to painting: HTML is read into plain characters
 * plus ranges, the result is measured, shortened with an ellipsis and drawn. The helpers make
 * results comparable: ranges become short strings, the ranges over one character are merged into
 * one format, and painted images are reduced to the rows and columns that hold ink. Most checks
 * use one font and its line height, which are set once before the tests run. The eliding tests
 * also map positions in the shortened text back to the full one, so that a shifted or lost range
 * shows up.
 */
#include "common/TestRegistry.h"

#include "shared/text/FormattedText.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QtTest>

namespace {

const QChar testEllipsis(0x2026);

// "b", "i", "u", "s" for the properties the simple reader sets, "n" for a
// format with all four off, "-" for a format without properties.
QString describeFormat(const QTextCharFormat &format)
{
    // A format with no properties differs from one with all four switched off: the second
    // overrides other formats when merged, the first changes nothing. So the two get different
    // signs.
    if (format.properties().isEmpty())
        return QStringLiteral("-");
    QString letters;
    // 75 is QFont::Bold on the weight scale of Qt 5.
    if (format.fontWeight() == 75)
        letters += QLatin1Char('b');
    if (format.fontItalic())
        letters += QLatin1Char('i');
    if (format.fontUnderline())
        letters += QLatin1Char('u');
    if (format.fontStrikeOut())
        letters += QLatin1Char('s');
    return letters.isEmpty() ? QStringLiteral("n") : letters;
}

// Writes ranges as start,length,format with semicolons between them, so that a whole list fits in
// a table cell and a failure is easy to read.
QString describeRanges(const QVector<QTextLayout::FormatRange> &ranges)
{
    QStringList parts;
    for (const QTextLayout::FormatRange &range : ranges) {
        parts << QStringLiteral("%1,%2,%3")
                         .arg(range.start)
                         .arg(range.length)
                         .arg(describeFormat(range.format));
    }
    return parts.join(QLatin1Char(';'));
}

// Later ranges win where two set the same property, because they are merged in list order. A range
// includes its start but not its end, so an empty range covers no character.
QTextCharFormat formatAt(const FormattedText &text, int position)
{
    QTextCharFormat merged;
    for (const QTextLayout::FormatRange &range : text.formatRanges()) {
        if (range.start <= position && position < range.start + range.length)
            merged.merge(range.format);
    }
    return merged;
}

// Rows of the image that hold anything but white.
QPair<int, int> inkedRows(const QImage &image, int *inkedColumns = nullptr)
{
    // The values stay at -1 when nothing was painted, which callers use to recognise a blank
    // image; the column count then comes out as 0.
    int top = -1;
    int bottom = -1;
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                if (top < 0)
                    top = y;
                // Rows are visited from top to bottom, so the last assignment leaves the lowest
                // inked row.
                bottom = y;
                right = std::max(right, x);
            }
        }
    }
    if (inkedColumns)
        *inkedColumns = right + 1;
    return {top, bottom};
}

} // namespace

class FormattedTextTest : public QObject
{
    Q_OBJECT

private:
    // Both are set in initTestCase, which QTest runs once before the other tests.
    QFont m_font;
    qreal m_lineHeight = 0;

    QImage paint(const FormattedText &text, const QRectF &box, bool clip) const
    {
        QImage image(300, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(m_font);
        painter.setPen(Qt::black);
        text.draw(&painter, box, clip);
        // Painting has to end before the image is handed back, since the painter still works on it
        // until then.
        painter.end();
        return image;
    }

    // Words with alternating formats, so every character belongs to a range.
    FormattedText wordsWithFormats() const
    {
        FormattedText text;
        text.setText(QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa"));
        QTextCharFormat bold;
        bold.setFontWeight(75);
        QTextCharFormat italic;
        italic.setFontItalic(true);
        int start = 0;
        int word = 0;
        const QStringList words = text.text().split(QLatin1Char(' '));
        for (const QString &w : words) {
            // Each range takes in the blank after its word, so neighbours meet without a gap:
            // "alpha " is 0 to 5 and bold, "beta " 6 to 10 and italic. The last word has no blank
            // after it; std::min keeps its range from running one past the text.
            const int length = std::min(w.size() + 1, text.text().size() - start);
            text.mergeFormat(start, length, word++ % 2 ? italic : bold);
            start += length;
        }
        return text;
    }

private slots:
    void initTestCase()
    {
        m_font = QFont(QStringLiteral("DejaVu Sans"), 10);
        m_lineHeight = QFontMetricsF(m_font).height();
    }

    void reading_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ranges");
        // Even an empty text gets one range, with no properties.
        QTest::newRow("empty") << "" << "" << "0,0,-";
        QTest::newRow("unbalanced is plain") << "a < b" << "a < b" << "0,5,-";
        QTest::newRow("closing only is plain") << "x > y" << "x > y" << "0,5,-";
        // Without tags the text is taken literally, so the entity keeps its 5 characters and the
        // length is 7, not 3.
        QTest::newRow("entity without tags stays") << "R&amp;D" << "R&amp;D" << "0,7,-";
        QTest::newRow("escaped tag without tags stays") << "&lt;b&gt;" << "&lt;b&gt;" << "0,9,-";
        // Each tag closes a range. Before the first tag the format has no properties; after it all
        // four are set, on or off, so the d has "n" and not "-".
        QTest::newRow("bold in the middle") << "a<b>c</b>d" << "acd" << "0,1,-;1,1,b;2,1,n";
        // The entities are decoded after the tags are recognised, so the result shows <b> as text
        // and doesn't turn bold. The empty ranges come from the tags at the very start and end.
        QTest::newRow("entities inside italics")
                << "<i>&lt;b&gt;</i>" << "<b>" << "0,0,-;0,3,i;3,0,n";
        // Open tags are counted: </b> takes the count to -1 and <b> back to 0. Bold needs a count
        // above zero, so it is never on.
        QTest::newRow("count below zero shows nothing bold")
                << "</b>bold?<b>" << "bold?" << "0,0,-;0,5,n;5,0,n";
        // The capital letter switches nothing on, but the tag is still removed and still splits
        // the ranges.
        QTest::newRow("upper-case letter is a boundary only")
                << "<B>x</B>" << "x" << "0,0,-;0,1,n;1,0,n";
        // Four tags make five ranges, three of them empty: nothing read yet, underline opened, x
        // with both, strike-out closed again, and everything off.
        QTest::newRow("nested underline and strike-out")
                << "<u><s>x</s></u>" << "x" << "0,0,-;0,0,u;0,1,us;1,0,u;1,0,n";
        QTest::newRow("non-ASCII tag letter") << "<\u00e9>x</\u00e9>" << "x" << "0,0,-;0,1,n;1,0,n";
        QTest::newRow("ampersand entity in a tagged text")
                << "<b>R&amp;D</b>" << "R&D" << "0,0,-;0,3,b;3,0,n";
    }

    void reading()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(QString, ranges);
        const FormattedText formatted = FormattedText::fromHtml(input);
        QCOMPARE(formatted.text(), text);
        QCOMPARE(describeRanges(formatted.formatRanges()), ranges);
    }

    void readersResetAndReportWhetherTheyFinished()
    {
        FormattedText text = FormattedText::fromHtml(QStringLiteral("old"));
        // A limit that the next reader has to undo: it resets the line limit as well as the text
        // and ranges.
        text.setMaxLines(3);
        bool done = false;
        text.parsePlainText(QStringLiteral("<b>x</b>"), done);
        // A reader that meets something it can't handle reports false and leaves the text empty,
        // so a caller has to check the flag before using the result.
        QVERIFY(!done);
        QVERIFY(text.text().isEmpty());
        QVERIFY(text.formatRanges().isEmpty());
        // The largest int, meaning no limit on the lines.
        QCOMPARE(text.maxLines(), 2147483647);

        // The simple reader gives up on a tag name of more than one letter.
        text.parseSimpleHtml(QStringLiteral("x<em>y</em>"), done);
        QVERIFY(!done);
    }

    void fallsBackToTheHtmlReader()
    {
        const QString input = QStringLiteral("x<sup>2</sup>");
        const FormattedText text = FormattedText::fromHtml(input);
        QTextDocument reference;
        reference.setHtml(input);
        // The expected text comes from Qt's own HTML reader, so the test holds for whatever that
        // makes of the input.
        QCOMPARE(text.text(), reference.toPlainText());
        QCOMPARE(text.text(), QStringLiteral("x2"));
        QCOMPARE(formatAt(text, 1).verticalAlignment(), QTextCharFormat::AlignSuperScript);
        QVERIFY(formatAt(text, 0).verticalAlignment() != QTextCharFormat::AlignSuperScript);

        // The shared document must not carry anything over to the next text.
        const FormattedText link =
                FormattedText::fromHtml(QStringLiteral("<a href=\"web://host\">here</a>"));
        QCOMPARE(link.text(), QStringLiteral("here"));
        QVERIFY(formatAt(link, 0).isAnchor());
        QCOMPARE(formatAt(link, 0).anchorHref(), QStringLiteral("web://host"));

        const FormattedText blocks = FormattedText::fromHtml(QStringLiteral("<p>one</p><p>two</p>"));
        // The paragraphs are joined with nothing between them, whereas QTextDocument::toPlainText
        // would put a line break there.
        QCOMPARE(blocks.text(), QStringLiteral("onetwo"));
    }

    // Rich text is bounded as notes are: nested past the limit, the HTML
    // reader is not given it and its text comes back plain.
    void deepRichTextIsReadAsPlainText()
    {
        const int levels = 3000;
        const QString input = QStringLiteral("<sup>").repeated(levels) + QStringLiteral("x")
                + QStringLiteral("</sup>").repeated(levels);
        // This has to come before the call that warns. QTest also fails the test if no matching
        // message arrives, so the warning itself is checked too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("plain text")));
        const FormattedText text = FormattedText::fromHtml(input);
        QCOMPARE(text.text(), QStringLiteral("x"));
        QVERIFY(formatAt(text, 0).verticalAlignment() != QTextCharFormat::AlignSuperScript);
    }

    void measuring()
    {
        // This character breaks a line within one paragraph, so a single layout can hold several
        // lines.
        const QChar lineBreak(QChar::LineSeparator);
        FormattedText longest;
        longest.setText(QStringLiteral("a much longer line"));
        FormattedText twoLines;
        twoLines.setText(QStringLiteral("short") + lineBreak + longest.text());
        // The widest line decides, not the sum of the lines.
        QCOMPARE(twoLines.maximumWidth(), longest.maximumWidth());

        FormattedText threeLines;
        threeLines.setText(QStringLiteral("a") + lineBreak + QStringLiteral("b") + lineBreak
                           + QStringLiteral("c"));
        threeLines.setMaxLines(1);
        // The height counts all three lines although the limit is 1: measuring doesn't apply the
        // line limit. The width of 500 keeps the compared texts from wrapping.
        QCOMPARE(threeLines.heightForWidth(500, m_font),
                 3 * longest.heightForWidth(500, m_font));

        // A narrow width wraps into more lines.
        QVERIFY(longest.heightForWidth(20, m_font) > longest.heightForWidth(1000, m_font));

        FormattedText indented;
        indented.setIndentation(12, 4);
        // The first value is for the first line, the second for the lines after it.
        QCOMPARE(indented.indentationForLine(0), 12.0);
        QCOMPARE(indented.indentationForLine(5), 4.0);
    }

    // A span's rectangle runs from the left edge of its first character to the
    // left edge of the character after it.
    void spanRectangles()
    {
        FormattedText text;
        text.setText(QStringLiteral("Keep Document | Delete"));
        const QFontMetricsF metrics(m_font);
        const int length = text.text().size();
        // Widths from the layout and from the font metrics may differ by a fraction of a pixel, so
        // they aren't compared exactly.
        const auto near = [](qreal a, qreal b) { return qAbs(a - b) < 0.5; };

        // The huge width rules out wrapping, so positions can be compared with the advance of the
        // text before them.
        const QRectF whole = text.boundingRect(2147483647, 0, length, m_font);
        QCOMPARE(whole.left(), 0.0);
        QVERIFY(near(whole.width(), metrics.horizontalAdvance(text.text())));
        QCOMPARE(whole.height(), text.heightForWidth(2147483647, m_font));

        const int start = text.text().indexOf(QStringLiteral("Delete"));
        const QRectF link = text.boundingRect(2147483647, start, 6, m_font);
        QVERIFY(near(link.left(), metrics.horizontalAdvance(text.text().left(start))));
        QVERIFY(near(link.width(), metrics.horizontalAdvance(QStringLiteral("Delete"))));
        QCOMPARE(link.top(), 0.0);

        const QRectF first = text.boundingRect(2147483647, 0, 4, m_font);
        QVERIFY(near(first.width(), metrics.horizontalAdvance(QStringLiteral("Keep"))));
    }

    void maxFontHeightCoversTheRanges()
    {
        FormattedText text;
        text.setText(QStringLiteral("ab"));
        QCOMPARE(text.maxFontHeight(m_font), m_lineHeight);
        QTextCharFormat big;
        big.setFont(QFont(m_font.family(), 30));
        // Only the b gets the large font, yet its height counts for the whole text.
        text.mergeFormat(1, 1, big);
        QCOMPARE(text.maxFontHeight(m_font), QFontMetricsF(big.font()).height());
    }

    void elidingKeepsTheRangesOnTheirCharacters_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<qreal>("width");
        for (const qreal width : {60.0, 120.0, 200.0}) {
            const QByteArray w = QByteArray::number(width);
            QTest::newRow("right " + w) << int(Qt::ElideRight) << width;
            QTest::newRow("middle " + w) << int(Qt::ElideMiddle) << width;
            QTest::newRow("left " + w) << int(Qt::ElideLeft) << width;
        }
    }

    void elidingKeepsTheRangesOnTheirCharacters()
    {
        QFETCH(int, mode);
        QFETCH(qreal, width);
        const FormattedText original = wordsWithFormats();
        // The box is one line high and narrower than the text, so something has to go in each row.
        const FormattedText elided =
                original.elidedText(m_font, QSizeF(width, m_lineHeight), Qt::TextElideMode(mode));

        const QString text = elided.text();
        const int cut = text.indexOf(testEllipsis);
        QVERIFY2(cut >= 0, qPrintable(text));
        QCOMPARE(text.count(testEllipsis), 1);
        // One ellipsis stands in for all the removed characters, hence the + 1. The full text has
        // 56 characters; if 20 come back, 37 were removed and 19 kept.
        const int removed = original.text().size() - text.size() + 1;
        QCOMPARE(text.left(cut), original.text().left(cut));
        QCOMPARE(text.mid(cut + 1), original.text().mid(cut + removed));

        // The last range keeps the ellipsis plain.
        const QVector<QTextLayout::FormatRange> ranges = elided.formatRanges();
        QVERIFY(!ranges.isEmpty());
        const QTextLayout::FormatRange plain = ranges.last();
        // As the last range it also wins when ranges are merged, so the ellipsis takes the plain
        // font whatever surrounds it.
        QCOMPARE(plain.start, cut);
        QCOMPARE(plain.length, 1);
        QCOMPARE(plain.format.font(), m_font);
        QVERIFY(!plain.format.font().bold());

        // Every other range covers characters that had the same format before.
        const auto originalPosition = [&](int p) { return p < cut ? p : p + removed - 1; };
        // The last range is left out because it covers the ellipsis. Characters after the ellipsis
        // stood removed - 1 places further on: with a cut at 10 and 37 removed, position 11 was
        // 47, the first one kept behind the gap.
        for (int i = 0; i < ranges.size() - 1; ++i) {
            const QTextLayout::FormatRange &range = ranges.at(i);
            QVERIFY(range.start >= 0 && range.start + range.length <= text.size());
            for (int p = range.start; p < range.start + range.length; ++p) {
                QVERIFY2(p != cut, "a range covers the ellipsis");
                // The ranges of the full text don't overlap, so the merged format at a position is
                // that of a single range and can be compared directly.
                QCOMPARE(formatAt(original, originalPosition(p)), range.format);
            }
        }
        // And no character lost its format.
        for (int p = 0; p < text.size(); ++p) {
            if (p != cut)
                QCOMPARE(formatAt(elided, p), formatAt(original, originalPosition(p)));
        }
    }

    void elideRightCutsAStraddlingRangeAtTheCut()
    {
        FormattedText text;
        text.setText(QStringLiteral("aaaa bbbb cccc dddd eeee ffff"));
        QTextCharFormat bold;
        bold.setFontWeight(75);
        // The range covers positions 2 to 21 and the box holds about 12 characters, so the cut
        // falls inside it.
        text.mergeFormat(2, 20, bold);
        const qreal width = QFontMetricsF(m_font).horizontalAdvance(QStringLiteral("aaaa bbbb cc"));
        const FormattedText elided = text.elidedText(m_font, QSizeF(width, m_lineHeight), Qt::ElideRight);
        const int cut = elided.text().size() - 1;
        QVERIFY(elided.text().endsWith(testEllipsis));
        QVERIFY(cut > 2);
        // The bold range has to end where the ellipsis starts: a cut at 10 would give 2,8 and then
        // 10,1. The format of the ellipsis is taken from the result, as this test isn't about it.
        QCOMPARE(describeRanges(elided.formatRanges()),
                 QStringLiteral("2,%1,b;%2,1,%3")
                         .arg(cut - 2)
                         .arg(cut)
                         .arg(describeFormat(elided.formatRanges().last().format)));
    }

    void elidingLeavesFittingOrUnelidableTextAlone()
    {
        const FormattedText original = wordsWithFormats();
        const QSizeF tooSmall(40, m_lineHeight);

        // With ElideNone the text comes back whole, even though it doesn't fit the box.
        const FormattedText none = original.elidedText(m_font, tooSmall, Qt::ElideNone);
        QCOMPARE(none.text(), original.text());
        QCOMPARE(describeRanges(none.formatRanges()), describeRanges(original.formatRanges()));

        const FormattedText fits = original.elidedText(m_font, QSizeF(2000, m_lineHeight), Qt::ElideRight);
        QCOMPARE(fits.text(), original.text());

        // Lines beyond the maximum count as not shown even in a tall box.
        FormattedText limited = original;
        limited.setMaxLines(1);
        const FormattedText cut = limited.elidedText(m_font, QSizeF(120, 10 * m_lineHeight), Qt::ElideRight);
        QVERIFY(cut.text().endsWith(testEllipsis));
        QCOMPARE(cut.heightForWidth(120, m_font), m_lineHeight);
    }

    void elidingToLessThanAnEllipsisGivesNothing()
    {
        const FormattedText elided =
                wordsWithFormats().elidedText(m_font, QSizeF(3, m_lineHeight), Qt::ElideRight);
        // When not even the ellipsis fits the width, both the text and its ranges come back empty.
        QVERIFY(elided.text().isEmpty());
        QVERIFY(elided.formatRanges().isEmpty());
    }

    void drawing()
    {
        FormattedText text;
        text.setText(QStringLiteral("first line") + QChar(QChar::LineSeparator)
                     + QStringLiteral("second line"));

        // A line that doesn't fit the height of the box is left out entirely, not painted in part,
        // even without clipping.
        const QImage tooLow = paint(text, QRectF(0, 0, 300, m_lineHeight / 2), false);
        QCOMPARE(inkedRows(tooLow).first, -1);

        const QImage both = paint(text, QRectF(0, 0, 300, 4 * m_lineHeight), false);
        QVERIFY(inkedRows(both).second > m_lineHeight);

        text.setMaxLines(1);
        const QImage one = paint(text, QRectF(0, 0, 300, 4 * m_lineHeight), false);
        QVERIFY(inkedRows(one).first >= 0);
        // Unlike measuring, drawing keeps to the line limit: the second line has room in the box
        // but isn't painted.
        QVERIFY(inkedRows(one).second < m_lineHeight);
    }

    void drawingClipsToTheBoxWhenAsked()
    {
        FormattedText text;
        text.setText(QStringLiteral("a line far too long for the narrow box it is drawn in"));
        const QRectF box(0, 0, 40, m_lineHeight);
        int clippedRight = 0;
        int unclippedRight = 0;
        inkedRows(paint(text, box, true), &clippedRight);
        inkedRows(paint(text, box, false), &unclippedRight);
        QVERIFY(clippedRight > 0);
        // The helper gives the last inked column plus one, so 40 means that the ink ends in column
        // 39, still inside the box.
        QVERIFY(clippedRight <= 40);
        // Unclipped, the last line runs on past the box.
        QVERIFY(unclippedRight > 100);
    }
};

CORVANTA_TEST_CLASS(FormattedTextTest)
#include "tst_FormattedText.moc"
