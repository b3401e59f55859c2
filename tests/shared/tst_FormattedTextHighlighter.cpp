/*
 * Checks which character ranges FormattedTextHighlighter marks in a FormattedText, the match count
 * it returns and the character format it applies. The table test passes phrases and a text through
 * highlight() and reads the ranges back as one compact string, so a wrong start, length or order
 * fails the row.
 */
#include "common/TestRegistry.h"

#include "shared/text/FormattedText.h"
#include "shared/text/FormattedTextHighlighter.h"

#include <QtTest>

namespace {

// Writes each range as start+length in list order, joined by blanks, so "0+5 12+5" means two
// ranges; no ranges give an empty string. The formats are left out.
QString describeHighlights(const QVector<QTextLayout::FormatRange> &ranges)
{
    QStringList parts;
    for (const QTextLayout::FormatRange &range : ranges)
        parts << QStringLiteral("%1+%2").arg(range.start).arg(range.length);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class FormattedTextHighlighterTest : public QObject
{
    Q_OBJECT

private slots:
    void highlighting_data()
    {
        QTest::addColumn<QStringList>("phrases");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ranges");
        const QStringList learn{QStringLiteral("learn")};
        // A match ignores case and must begin a word but need not end it: "Learning" gives 0+5,
        // and the blank at 11 lets "learn" match at 12.
        QTest::newRow("start of text and after a blank") << learn << "Learning to learn" << "0+5 12+5";
        QTest::newRow("never inside a word") << learn << "relearn" << "";
        QTest::newRow("after punctuation") << learn << "(learn)" << "1+5";
        QTest::newRow("several phrases")
                << QStringList{"learn", "to"} << "Learning to learn" << "0+5 9+2 12+5";
        // The phrase is taken literally: read as a pattern, its plus signs and parentheses would
        // not match these seven characters from position 4.
        QTest::newRow("phrase with pattern characters")
                << QStringList{"c++ (x)"} << "use c++ (x) now" << "4+7";
        // The second "a" follows a letter and still counts, because the search resumes at 1, right
        // behind the first match.
        QTest::newRow("caret matches where the search goes on")
                << QStringList{"a"} << "aa" << "0+1 1+1";
        QTest::newRow("empty list marks every position")
                << QStringList() << "ab" << "0+0 1+0 2+0";
    }

    void highlighting()
    {
        QFETCH(QStringList, phrases);
        QFETCH(QString, text);
        QFETCH(QString, ranges);
        FormattedTextHighlighter highlighter;
        highlighter.setHighlightedPhrases(phrases);
        QCOMPARE(highlighter.highlightedPhrases(), phrases);
        FormattedText formatted;
        formatted.setText(text);
        const int matches = highlighter.highlight(formatted);
        QCOMPARE(describeHighlights(formatted.formatRanges()), ranges);
        QCOMPARE(matches, formatted.formatRanges().size());
    }

    void highlightFormats()
    {
        FormattedText text;
        text.setText(QStringLiteral("learn"));
        FormattedTextHighlighter highlighter;
        highlighter.setHighlightedPhrases({QStringLiteral("learn")});
        highlighter.highlight(text);
        const QTextCharFormat background = text.formatRanges().last().format;
        QCOMPARE(background.background().color(), QColor(Qt::yellow).lighter(150));
        QCOMPARE(background.background().style(), Qt::SolidPattern);
        QCOMPARE(background.foreground().color(), QColor(Qt::black));

        highlighter.setHighlightFormat(FormattedTextHighlighter::BoldHighlight);
        highlighter.highlight(text);
        QCOMPARE(text.formatRanges().last().format.fontWeight(), 75);
        QVERIFY(!text.formatRanges().last().format.hasProperty(QTextFormat::BackgroundBrush));

        // With this method a new range is still added, but its format carries no properties, not
        // even the bold weight of the call before.
        highlighter.setHighlightFormat(FormattedTextHighlighter::HighlightMethod(7));
        highlighter.highlight(text);
        QVERIFY(text.formatRanges().last().format.properties().isEmpty());
    }

    // Never setting phrases differs from setting an empty list, which marks every position
    // including the end of the text.
    void highlighterWithoutPhrasesSetFindsNothing()
    {
        FormattedText text;
        text.setText(QStringLiteral("anything"));
        FormattedTextHighlighter highlighter;
        QCOMPARE(highlighter.highlight(text), 0);
        QVERIFY(text.formatRanges().isEmpty());
    }
};

CORVANTA_TEST_CLASS(FormattedTextHighlighterTest)
#include "tst_FormattedTextHighlighter.moc"
