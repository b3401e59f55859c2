/*
 * Checks how plain text is cut into tokens and what the tokens carry: text, position flags, style
 * and a font size relative to the rest of the text. Sizes and styles come either from formatting
 * tags inside the text or from a FormatStream passed beside it. The resulting vector then feeds
 * tokenLines(), which groups it by line, stripTagTokens(), which takes tags out of it in place,
 * and TokenWindow, which steps through it.
 */
#include <QtTest>

#include "common/TestRegistry.h"
#include "new-metadata-extraction/Tokenizer.h"
#include "new-metadata-extraction/TokenWindow.h"
#include "textExtraction/FormatStream.h"

#include "MetadataTestSupport.h"

using TokenTexts = QStringList;

// QtTest runs a slot once per row of the table its "_data" partner fills, so the names in QFETCH
// must match the columns added there.
class TokenizerTest : public QObject
{
    Q_OBJECT

    static QVector<Token> tokenize(const QString &text, const FormatStream *stream = nullptr)
    {
        return Tokenizer().tokenize(text, stream);
    }

    // Collects the sizes in token order. The expected 0, 0.5 and 1 have exact float values, so
    // whole vectors can be compared without a tolerance.
    static QVector<float> sizes(const QVector<Token> &tokens)
    {
        QVector<float> result;
        for (const Token &token : tokens)
            result << token.relativeFontSize;
        return result;
    }

private slots:
    void tokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TokenTexts>("expected");
        QTest::newRow("url then comma")
                << "see https://example.org/a/b, then"
                << TokenTexts {"see", "https://example.org/a/b", ",", "then"};
        QTest::newRow("www url then full stop")
                << "www.example.org." << TokenTexts {"www.example.org", "."};
        QTest::newRow("e-mail then full stop")
                << "Mail jean.doe@example.com." << TokenTexts {"Mail", "jean.doe@example.com", "."};
        QTest::newRow("hyphenated name") << "Jean-Pierre" << TokenTexts {"Jean-Pierre"};
        QTest::newRow("letters and digits") << "ABC123" << TokenTexts {"ABC123"};
        QTest::newRow("plus is its own class") << "x+y" << TokenTexts {"x", "+", "y"};
        // The scheme is matched case-sensitively. Without a URL match the text falls apart by kind
        // of character, and "://" stays together as one punctuation run.
        QTest::newRow("capitalised scheme is no url")
                << "Http://example.org" << TokenTexts {"Http", "://", "example", ".", "org"};
        QTest::newRow("word then comma") << "Smith," << TokenTexts {"Smith", ","};
        // The hyphen goes with the letter behind it and not with the full stop before it, so "-P"
        // is one token.
        QTest::newRow("initials with hyphen") << "J.-P." << TokenTexts {"J", ".", "-P", "."};
        QTest::newRow("punctuation run") << "...)" << TokenTexts {"...)"};
        // The tag pattern takes the spaces in. The token stays in the result because it is no
        // formatting tag, unlike the "<b>" in a later row, which yields no token.
        QTest::newRow("tag pattern allows spaces")
                << "x<y and z>w" << TokenTexts {"x", "<y and z>", "w"};
        QTest::newRow("lone less-than") << "a < b" << TokenTexts {"a", "<", "b"};
        QTest::newRow("non-ASCII letters") << "Müller Ærø" << TokenTexts {"Müller", "Ærø"};
        QTest::newRow("non-ASCII e-mail") << "Mail jürgen.groß@universität.de,"
                                          << TokenTexts {"Mail", "jürgen.groß@universität.de", ","};
        QTest::newRow("url after a word")
                << "at:http://x.org/p" << TokenTexts {"at", ":", "http://x.org/p"};
        // Where a pattern may start: the run of non-space characters from
        // the token on holds its "@" or "://" behind other characters.
        QTest::newRow("e-mail in brackets")
                << "(ann@x.org)" << TokenTexts {"(", "ann@x.org", ")"};
        // "x@y" has no dot behind the "@", so it is not taken as an address and splits into three
        // tokens.
        QTest::newRow("at sign first") << "@home x@y" << TokenTexts {"@", "home", "x", "@", "y"};
        QTest::newRow("url behind a comma")
                << "x,http://a.org" << TokenTexts {"x", ",", "http://a.org"};
        QTest::newRow("www with two dots") << "www..x.org" << TokenTexts {"www", "..", "x", ".", "org"};
        QTest::newRow("e-mail behind a tag")
                << "a<b>c.d@e.org" << TokenTexts {"a", "c.d@e.org"};
        QTest::newRow("scheme after a digit")
                << "9ftp://h.org" << TokenTexts {"9ftp", "://", "h", ".", "org"};
        QTest::newRow("empty") << "" << TokenTexts {};
        QTest::newRow("blank") << " \n\t\r\n  " << TokenTexts {};
    }

    void tokens()
    {
        QFETCH(QString, text);
        QFETCH(TokenTexts, expected);
        const QVector<Token> tokens = tokenize(text);
        QCOMPARE(MetadataTestSupport::texts(tokens), expected);
        // No tokens must give no lines, and at least one token must give at least one line.
        QCOMPARE(Tokenizer::tokenLines(tokens).isEmpty(), expected.isEmpty());
    }

    void positionBitsAndLines()
    {
        const QVector<Token> tokens = tokenize(QStringLiteral("A\nB\n\nC"));
        QCOMPARE(tokens.size(), 3);
        // The first token carries no start bit, since no line feed stands before it.
        QCOMPARE(tokens.at(0).flags, Token::MidLine | Token::MidParagraph | Token::EndOfLine);
        QCOMPARE(tokens.at(1).flags,
                 Token::StartOfLine | Token::MidParagraph | Token::EndOfLine
                         | Token::EndOfParagraph);
        // Two line feeds before "C" make it a paragraph start as well as a line start. The end of
        // the text closes the line but sets no paragraph end.
        QCOMPARE(tokens.at(2).flags,
                 Token::StartOfLine | Token::StartOfParagraph | Token::EndOfLine);

        const QVector<TokenLine> lines = Tokenizer::tokenLines(tokens);
        QCOMPARE(lines.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // Each line holds a single token here, so its first and last index are both i.
            QCOMPARE(lines.at(i).firstToken(), i);
            QCOMPARE(lines.at(i).lastToken(), i);
            QCOMPARE(tokenLineToString(lines.at(i)), QString(QChar('A' + i)));
        }
    }

    // A paragraph break right after the first token marks no paragraph end:
    // one token is not yet a paragraph.
    void paragraphEndNeedsTwoTokens()
    {
        const QVector<Token> tokens = tokenize(QStringLiteral("A\n\nB C\r\nD"));
        QCOMPARE(tokens.at(0).flags & Token::EndOfParagraph, 0);
        QVERIFY(tokens.at(0).flags & Token::EndOfLine);
        // CR is white space but no line feed.
        QCOMPARE(tokens.at(3).flags & (Token::StartOfLine | Token::StartOfParagraph),
                 int(Token::StartOfLine));
        // The tokens are A, B, C and D. "\r\n" breaks the line once, so the second line is "B C",
        // its texts joined by one space.
        const QVector<TokenLine> lines = Tokenizer::tokenLines(tokens);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(tokenLineToString(lines.at(1)), QStringLiteral("B C"));
    }

    void relativeSizesFromTags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVector<float>>("expected");
        // Tokens at the most frequent size get 0.5, so a text without sizes is 0.5 throughout. In
        // the next row three tokens have size 10 and one has 14: the tens become 0.5 and "d"
        // becomes 1.
        QTest::newRow("no sizes") << "Deep Nets ." << QVector<float> {0.5f, 0.5f, 0.5f};
        QTest::newRow("mode and larger") << "<size 10>a b c</size> <size 14>d</size>"
                                         << QVector<float> {0.5f, 0.5f, 0.5f, 1.0f};
        // Sizes 8 and 12 occur twice each. The smaller counts as the usual size, so the result is
        // 0.5 and 1; the other choice would put the first two tokens below 0.5.
        QTest::newRow("tie keeps the smaller")
                << "<size 8>a b<size 12>c d" << QVector<float> {0.5f, 0.5f, 1.0f, 1.0f};
        QTest::newRow("smaller, mode, larger")
                << "<size 8>a<size 10>b c<size 14>d" << QVector<float> {0.0f, 0.5f, 0.5f, 1.0f};
        // "b" stays at 14, which makes two tokens of 14 and two of 10. The tie again goes to the
        // smaller size, so 10 maps to 0.5 and 14 to 1.
        QTest::newRow("size tag without digits keeps the size")
                << "<size 14>a<size x>b<size 10>c d" << QVector<float> {1.0f, 1.0f, 0.5f, 0.5f};
    }

    void relativeSizesFromTags()
    {
        QFETCH(QString, text);
        QFETCH(QVector<float>, expected);
        QCOMPARE(sizes(tokenize(text)), expected);
    }

    void relativeSizesFromFormatStream()
    {
        // Each run covers a word and the space or line feed behind it, as the
        // text extractor writes them.
        FormatStream stream;
        // The arguments are start, length, then size and style. The four runs of two characters
        // join without gaps and cover all eight characters of the text.
        stream.addFormat(0, 2, {10, FormatStream::Bold});
        stream.addFormat(2, 2, {10, 0});
        stream.addFormat(4, 2, {10, FormatStream::Italic | FormatStream::Underline});
        stream.addFormat(6, 2, {14, 0});
        const QVector<Token> tokens = tokenize(QStringLiteral("a b c d\n"), &stream);
        QCOMPARE(sizes(tokens), (QVector<float> {0.5f, 0.5f, 0.5f, 1.0f}));
        QCOMPARE(tokens.at(0).format, Token::FormatFlags(Token::Bold));
        QCOMPARE(tokens.at(1).format, Token::FormatFlags());
        QCOMPARE(tokens.at(2).format, Token::Italic | Token::Underline);
    }

    void formatStreamMakesTagsOrdinaryTokens()
    {
        const QString text = QStringLiteral("<b>Deep</b> <size 20>Nets\n");
        FormatStream stream;
        // One run gives the whole text size 12. If "<size 20>" were still obeyed, "Nets" would be
        // larger than the other tokens and miss the 0.5 expected below.
        stream.addFormat(0, text.size(), {12, 0});
        const QVector<Token> tokens = tokenize(text, &stream);
        QCOMPARE(MetadataTestSupport::texts(tokens),
                 (QStringList {"<b>", "Deep", "</b>", "<size 20>", "Nets"}));
        for (const Token &token : tokens) {
            QCOMPARE(token.format, Token::FormatFlags());
            QCOMPARE(token.relativeFontSize, 0.5f);
        }
    }

    void formattingTagsSetStyle()
    {
        // Bold is closed while italic, opened inside it, is still open. Each style is tracked by
        // itself, so "now" stays italic after "</b>".
        const QVector<Token> tokens
                = tokenize(QStringLiteral("<b>Deep <i>Nets</b> now</i> <u>x</u> y"));
        QCOMPARE(MetadataTestSupport::texts(tokens),
                 (QStringList {"Deep", "Nets", "now", "x", "y"}));
        QCOMPARE(tokens.at(0).format, Token::FormatFlags(Token::Bold));
        QCOMPARE(tokens.at(1).format, Token::Bold | Token::Italic);
        QCOMPARE(tokens.at(2).format, Token::FormatFlags(Token::Italic));
        QCOMPARE(tokens.at(3).format, Token::FormatFlags(Token::Underline));
        QCOMPARE(tokens.at(4).format, Token::FormatFlags());
    }

    // A dropped formatting tag passes its line feeds on to the next token.
    void droppedTagKeepsLineBreak()
    {
        const QVector<Token> tokens = tokenize(QStringLiteral("A\n<b>B"));
        QCOMPARE(tokens.size(), 2);
        QVERIFY(tokens.at(1).flags & Token::StartOfLine);
        QCOMPARE(Tokenizer::tokenLines(tokens).size(), 2);
    }

    // Sizes are counted by value; a huge number must neither crash nor make
    // the count grow with it.
    void hugeSizesAreClamped_data()
    {
        // The first number still fits a 32-bit int, while the second overflows even a 64-bit one,
        // so parsing as well as counting is put to the test.
        QTest::addColumn<QString>("text");
        QTest::newRow("nine digits") << "<size 10>a b<size 999999999>c";
        QTest::newRow("beyond 64 bits") << "<size 10>a b<size 99999999999999999999999999>c";
    }

    void hugeSizesAreClamped()
    {
        QFETCH(QString, text);
        const QVector<Token> tokens = tokenize(text);
        QCOMPARE(sizes(tokens), (QVector<float> {0.5f, 0.5f, 1.0f}));

        // Taken as the largest size there is.
        const QVector<Token> mixed = tokenize(QStringLiteral("<size 10>a b c<size %1>d%2")
                                                      .arg(Tokenizer::MaximumFontSize)
                                                      .arg(text.mid(text.lastIndexOf('<'))));
        // The text's last size tag and its "c" are appended behind a token at MaximumFontSize. The
        // three tokens at 10 outnumber the two large ones, so 10 stays the usual size and both
        // large tokens reach 1.
        QCOMPARE(sizes(mixed), (QVector<float> {0.5f, 0.5f, 0.5f, 1.0f, 1.0f}));
    }

    void hugeFormatStreamSizes()
    {
        FormatStream stream;
        stream.addFormat(0, 2, {999999999, 0});
        // Negative sizes are accepted too. The two tokens at -5 outnumber the huge one, so they
        // take 0.5 and "a" takes 1.
        stream.addFormat(2, 2, {-5, 0});
        stream.addFormat(4, 1, {-5, 0});
        const QVector<Token> tokens = tokenize(QStringLiteral("a b c"), &stream);
        QCOMPARE(sizes(tokens), (QVector<float> {1.0f, 0.5f, 0.5f}));
    }

    void stripTagTokens()
    {
        QVector<Token> tokens
                = tokenize(QStringLiteral("<title>Deep Nets</title>\n<author>A. Smith</author>"));
        // The vector is changed in place, and the ranges returned refer to the indices left after
        // the tags are gone.
        const QVector<TaggedTokenRange> ranges = Tokenizer::stripTagTokens(&tokens);
        QCOMPARE(MetadataTestSupport::texts(tokens),
                 (QStringList {"Deep", "Nets", "A", ".", "Smith"}));
        // The line feed stood between two tags that are now removed. Its bits have to move to the
        // neighbours that remain: the line end back to "Nets", the line start on to "A".
        QVERIFY(tokens.at(1).flags & Token::EndOfLine);
        QVERIFY(tokens.at(2).flags & Token::StartOfLine);
        QVERIFY(!(tokens.at(0).flags & Token::EndOfLine));
        QVERIFY(tokens.at(4).flags & Token::EndOfLine);
        QCOMPARE(ranges.size(), 2);
        QCOMPARE(ranges.at(0).tag, QStringLiteral("title"));
        QCOMPARE(ranges.at(0).first, 0);
        // The end is exclusive: "Deep" and "Nets" are tokens 0 and 1, so the title is 0 to 2 and
        // the author starts at 2.
        QCOMPARE(ranges.at(0).end, 2);
        QCOMPARE(ranges.at(1).tag, QStringLiteral("author"));
        QCOMPARE(ranges.at(1).first, 2);
        QCOMPARE(ranges.at(1).end, 5);

        const QVector<TokenLine> lines = Tokenizer::tokenLines(tokens);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(tokenLineToString(lines.at(1)), QStringLiteral("A . Smith"));
    }

    void stripTagTokensNesting()
    {
        // The inner element closes first; the unclosed outer one is dropped,
        // and a stray closing tag is only removed.
        QVector<Token> tokens = tokenize(QStringLiteral("</x> <a> one <title> two </title> three"));
        const QVector<TaggedTokenRange> ranges = Tokenizer::stripTagTokens(&tokens);
        QCOMPARE(MetadataTestSupport::texts(tokens), (QStringList {"one", "two", "three"}));
        QCOMPARE(ranges.size(), 1);
        QCOMPARE(ranges.at(0).tag, QStringLiteral("title"));
        // "one" keeps index 0 although its element is dropped, so "two" is token 1.
        QCOMPARE(ranges.at(0).first, 1);
        QCOMPARE(ranges.at(0).end, 2);

        QVector<Token> closing
                = tokenize(QStringLiteral("<author> <title> a </title> b </author>"));
        const QVector<TaggedTokenRange> closed = Tokenizer::stripTagTokens(&closing);
        QCOMPARE(closed.size(), 2);
        // Ranges come in the order their closing tags appear, so the inner title precedes the
        // author that encloses it. Ranges may therefore overlap.
        QCOMPARE(closed.at(0).tag, QStringLiteral("title"));
        QCOMPARE(closed.at(1).tag, QStringLiteral("author"));
        QCOMPARE(closed.at(1).first, 0);
        QCOMPARE(closed.at(1).end, 2);
    }

    void tokenLineMid()
    {
        const QVector<TokenLine> lines
                = Tokenizer::tokenLines(tokenize(QStringLiteral("x\na b c d")));
        // The second line is used so that positions in the line differ from token indices: "b" is
        // at position 1 of the line but is token 2 of the text.
        const TokenLine line = lines.at(1);
        // The second argument counts the tokens after the first one: (1, 1) gives two tokens. A
        // count beyond the line is cut at its end, as (2, 10) shows.
        QCOMPARE(tokenLineToString(line.mid(1, 1)), QStringLiteral("b c"));
        QCOMPARE(tokenLineToString(line.mid(2, 10)), QStringLiteral("c d"));
        // A start behind the last token or before the first gives an empty line, whose
        // firstToken() is -1.
        QCOMPARE(line.mid(4, 0).firstToken(), -1);
        QCOMPARE(line.mid(-1, 0).tokens().size(), 0);
    }

    void tokenWindow()
    {
        // The window begins in front of the first token, so next() has to be called once before
        // current() is "a".
        TokenWindow window(tokenize(QStringLiteral("a b")), -1, 2);
        QCOMPARE(window.minimumOffset(), -1);
        QCOMPARE(window.maximumOffset(), 2);
        QVERIFY(window.hasNext());
        window.next();
        QCOMPARE(window.current().text, QStringLiteral("a"));
        QCOMPARE(window.peek(1).text, QStringLiteral("b"));
        // Seen from "a", offsets -1 and 2 are within the window's limits but outside the two
        // tokens. They give a blank token without flags, so callers can look around at the edges
        // of a text.
        QVERIFY(window.peek(-1).text.isEmpty());
        QCOMPARE(window.peek(2).flags, 0);
        QVERIFY(!TokenWindow(QVector<Token>(), 0, 0).hasNext());
    }
};

CORVANTA_TEST_CLASS(TokenizerTest)

#include "tst_Tokenizer.moc"
