/*
 * Checks the text helpers behind full-text search: UTF-8 and UTF-16 arithmetic, tokenizing,
 * turning a user's query into match expressions, walking the term vocabulary, and cutting marked
 * snippets. Most cases are table-driven: Qt Test calls the slot ending in _data first, then runs
 * the slot of the same name once per row, and QFETCH must name the column and type that addColumn
 * declared. The helpers are called directly on literals; a database is opened only for the
 * vocabulary walk, and it lives in memory. The tests share no state, so their order does not
 * matter.
 */
#include "common/TestRegistry.h"

#include "shared/sqlite/SqliteDatabase.h"
#include "shared/sqlite/SqliteQuery.h"
#include "textExtraction/Snippet.h"
#include "textExtraction/SqliteFtsUtils.h"
#include "textExtraction/SqliteIndexTermIterator.h"

#include <QtTest>

namespace {

// Builds one match per word, as length, start and term number. Only the first occurrence is taken
// and the term is 0 throughout. A word missing from the text would get start -1, so callers pass
// words that occur in it. The result follows the order of the words, not of their positions.
QVector<Snippet::Match> matchesOf(const QString &text, const QStringList &words)
{
    QVector<Snippet::Match> matches;
    for (const QString &word : words) {
        const int start = text.indexOf(word);
        matches.append({int(word.size()), start, 0});
    }
    return matches;
}

} // namespace

class SqliteFtsUtilsTest : public QObject
{
    Q_OBJECT

private slots:
    void utf8Bytes_data()
    {
        QTest::addColumn<uint>("codePoint");
        QTest::addColumn<int>("bytes");
        // The rows sit on the edges of the length classes: 0x7F is the last one-byte value and
        // 0x80 the first with two, 0xFFFF the last with three and 0x10000 the first with four.
        // Five and six bytes lie beyond Unicode but still get a length. With the top bit set, no
        // length fits and the answer is 0.
        QTest::newRow("ascii") << 0x7Fu << 1;
        QTest::newRow("two") << 0x80u << 2;
        QTest::newRow("three") << 0xFFFFu << 3;
        QTest::newRow("four") << 0x10000u << 4;
        QTest::newRow("five") << 0x200000u << 5;
        QTest::newRow("six") << (1u << 26) << 6;
        QTest::newRow("negative") << 0x80000000u << 0;
    }

    void utf8Bytes()
    {
        QFETCH(uint, codePoint);
        QFETCH(int, bytes);
        QCOMPARE(SqliteFtsUtils::utf8Bytes(codePoint), bytes);
    }

    void utf8ToUtf16Pos_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("position");
        // The text takes 1 + 4 + 1 bytes in UTF-8 but 1 + 2 + 1 units in UTF-16, because the emoji
        // is a surrogate pair. Byte 5 is therefore unit 3.
        const QString emoji
                = QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b");
        QTest::newRow("start") << emoji << 0 << 0;
        QTest::newRow("before emoji") << emoji << 1 << 1;
        QTest::newRow("after emoji moves two units") << emoji << 5 << 3;
        // An offset within a character moves on to its end, so a surrogate pair is not split; an
        // offset past the text stops at its length, 4.
        QTest::newRow("inside emoji") << emoji << 2 << 3;
        QTest::newRow("beyond") << emoji << 100 << 4;
        QTest::newRow("umlaut") << QStringLiteral("Über x") << 3 << 2;
    }

    void utf8ToUtf16Pos()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QFETCH(int, position);
        QCOMPARE(SqliteFtsUtils::utf8ToUtf16Pos(text, bytes), position);
    }

    void splitNumberList()
    {
        // A run of blanks counts as one separator and yields no extra 0. An entry that is no
        // number does become 0, which keeps the later entries at their index.
        QCOMPARE(SqliteFtsUtils::splitNumberList(QStringLiteral("0 12  40")),
                 (QVector<int> {0, 12, 40}));
        QCOMPARE(SqliteFtsUtils::splitNumberList(QString()), QVector<int>());
        QCOMPARE(SqliteFtsUtils::splitNumberList(QStringLiteral("7 x")), (QVector<int> {7, 0}));
        // Blanks at the ends, and a number too large for an int (0, as
        // toInt gives it) before one that is not.
        QCOMPARE(SqliteFtsUtils::splitNumberList(QStringLiteral(" 3 5 ")), (QVector<int> {3, 5}));
        QCOMPARE(SqliteFtsUtils::splitNumberList(QStringLiteral("2147483647 2147483648 9")),
                 (QVector<int> {2147483647, 0, 9}));
    }

    void tokenizeString()
    {
        const QString text = QStringLiteral("Über-Zeit");
        // SourceText returns the words as they are spelled in the text, Tokens the folded forms
        // that the index compares: lower case and without the umlaut dots. The hyphen separates
        // words in both modes.
        QCOMPARE(SqliteFtsUtils::tokenizeString({}, SqliteFtsUtils::STANDARD_TOKENIZER, text,
                                                SqliteFtsUtils::SourceText),
                 (QStringList {QStringLiteral("Über"), QStringLiteral("Zeit")}));
        QCOMPARE(SqliteFtsUtils::tokenizeString({}, SqliteFtsUtils::STANDARD_TOKENIZER, text,
                                                SqliteFtsUtils::Tokens),
                 (QStringList {QStringLiteral("uber"), QStringLiteral("zeit")}));
    }

    void tokenizeStringRefusesUnknownAndUnsafeNames()
    {
        // ignoreMessage has to come before the call that warns, and the test fails if the warning
        // does not appear. The two patterns differ, so they also tell which check turned the name
        // down.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Unable to create tokenizer")));
        QVERIFY(SqliteFtsUtils::tokenizeString({}, QStringLiteral("nosuchtokenizer"),
                                               QStringLiteral("a b"), SqliteFtsUtils::Tokens)
                        .isEmpty());
        QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(QStringLiteral("^Unable to find SQLite tokenizer")));
        QVERIFY(SqliteFtsUtils::tokenizeString({}, QStringLiteral("simple); DROP TABLE x; --"),
                                               QStringLiteral("a b"), SqliteFtsUtils::Tokens)
                        .isEmpty());
    }

    void linkedSqliteSpeaksTheStandardSyntax()
    {
        // The expected expressions below write an exclusion as a leading minus, as in "heart
        // -mouse*". SQLite reads it that way only in the standard query syntax; a library built
        // with the enhanced syntax uses a NOT operator instead.
        QVERIFY(SqliteFtsUtils::hasStandardQuerySyntax());
    }

    void matchAlternative_data()
    {
        QTest::addColumn<QStringList>("included");
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("phrases");
        QTest::newRow("terms") << QStringList {"heart", "attack*"} << QStringList()
                               << "heart attack*" << QStringList();
        QTest::newRow("excluded prefix") << QStringList {"heart"} << QStringList {"mouse*"}
                                         << "heart -mouse*" << QStringList();
        // An excluded phrase cannot follow a minus, which applies to a single term. It is handed
        // back in excludedPhrases, apart from the expression, while an excluded prefix stays
        // inside it.
        QTest::newRow("excluded phrase") << QStringList {"heart"} << QStringList {"\"mouse model\""}
                                         << "heart" << QStringList {"\"mouse model\""};
        // Hyphens within a word turn into blanks, so that "heart-attack" asks for both words and
        // its second half is not taken for an exclusion.
        QTest::newRow("hyphen is no exclusion")
                << QStringList {"heart-attack"} << QStringList {"mouse-model"} << "heart attack"
                << QStringList {"mouse model"};
        // Without an included term there is nothing to match, so both results stay empty and the
        // exclusion is dropped.
        QTest::newRow("only exclusions")
                << QStringList() << QStringList {"mouse"} << QString() << QStringList();
    }

    void matchAlternative()
    {
        QFETCH(QStringList, included);
        QFETCH(QStringList, excluded);
        QFETCH(QString, expression);
        QFETCH(QStringList, phrases);
        const SqliteFtsUtils::MatchAlternative alternative
                = SqliteFtsUtils::matchAlternative(included, excluded, 0);
        QCOMPARE(alternative.expression, expression);
        QCOMPARE(alternative.excludedPhrases, phrases);
    }

    void parseMatchExpression()
    {
        // OR splits the input into three alternatives, but the OR between the quotes belongs to
        // the phrase. NOT applies within its own alternative.
        const QVector<SqliteFtsUtils::MatchAlternative> alternatives
                = SqliteFtsUtils::parseMatchExpression(QStringLiteral(
                        "heart NOT mouse* OR NOT rat OR \"lung OR liver\" NOT \"big cat\""));
        QCOMPARE(alternatives.size(), 2);
        QCOMPARE(alternatives.at(0).expression, QStringLiteral("heart -mouse*"));
        QCOMPARE(alternatives.at(0).alternative, 0);
        // The alternative with only an exclusion is never run.
        QCOMPARE(alternatives.at(1).expression, QStringLiteral("\"lung OR liver\""));
        // The number is the position in the input, counted from 0, and not the index in the
        // result: the dropped "NOT rat" was 1, so the phrase keeps 2.
        QCOMPARE(alternatives.at(1).alternative, 2);
        QCOMPARE(alternatives.at(1).exclusionExpression(), QStringLiteral("\"big cat\""));
        QVERIFY(SqliteFtsUtils::parseMatchExpression(QString()).isEmpty());
    }

    void termIteratorWalksTheVocabularyFromATerm()
    {
        SqliteDatabase::Pointer db = SqliteDatabase::create(
                SqliteDatabase::MEMORY_DATABASE_FILE_NAME,
                SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr);
        SqliteQuery query(db);
        QVERIFY(query.exec(
                QStringLiteral("CREATE VIRTUAL TABLE t USING fts4(content, tokenize=unicode61)")));
        // An fts4aux table stores nothing itself; it shows the terms of t, so rows inserted into t
        // afterwards appear in it.
        QVERIFY(query.exec(QStringLiteral("CREATE VIRTUAL TABLE terms USING fts4aux(t)")));
        for (const char *row : {"net network", "net nets", "net", "alpha", "zulu"})
            QVERIFY(query.exec(QStringLiteral("INSERT INTO t (content) VALUES ('%1')")
                                       .arg(QLatin1String(row))));

        SqliteIndexTermIterator iterator(db, QStringLiteral("terms"));
        QVERIFY(iterator.currentTerm().isNull());
        // find sets the starting term and next loads the first row, so "alpha", which sorts before
        // "net", is not seen. Before that the current term is null.
        iterator.find(QStringLiteral("net"));
        QVector<QPair<QString, int>> seen;
        // The loop ends on "zulu", which next has already read but which is not recorded. The next
        // call therefore runs off the end and resets the term to null and the frequency to 0.
        while (iterator.next() && iterator.currentTerm() < QLatin1String("z"))
            seen.append({iterator.currentTerm(), iterator.frequency()});
        QCOMPARE(seen, (QVector<QPair<QString, int>> {{"net", 3}, {"nets", 1}, {"network", 1}}));
        QVERIFY(!iterator.next());
        QVERIFY(iterator.currentTerm().isNull());
        QCOMPARE(iterator.frequency(), 0);
    }

    void wordStepping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("back2");
        QTest::addColumn<int>("forward2");
        // The word at the position is not counted. From 8, the start of "three", two words on is
        // the end of "five" at 23, and two words back is the start of "one" at 0. Starting inside
        // "three", at 10, gives the same.
        QTest::newRow("middle") << QStringLiteral("one two three four five six") << 8 << 0 << 23;
        QTest::newRow("end") << QStringLiteral("one two three four five") << 19 << 8 << 23;
        QTest::newRow("inside word")
                << QStringLiteral("one two three four five six") << 10 << 0 << 23;
        // Two words back from "c" is the "a" at 5, so the underscore separates too: with "a_b" as
        // one word, the second step would land in "it's". Forwards, the text ends at 10.
        QTest::newRow("apostrophe splits") << QStringLiteral("it's a_b c") << 9 << 5 << 10;
        // With no text, going back ends at 0 and going forwards returns the position unchanged,
        // even though it lies past the end.
        QTest::newRow("empty") << QString() << 3 << 0 << 3;
    }

    void wordStepping()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, back2);
        QFETCH(int, forward2);
        QCOMPARE(Snippet::goBackNWords(text, position, 2), back2);
        QCOMPARE(Snippet::goForwardsNWords(text, position, 2), forward2);
    }

    void anchorIsTheStartOfTheDensestChain()
    {
        // The matches at 10 and 14 are one character apart and form a chain of 6 matched
        // characters; the one at 200 stands alone with 3. In the second call the lone match has 12
        // and wins.
        const QVector<Snippet::Match> matches {{3, 10, 1}, {3, 14, 2}, {3, 200, 3}};
        const Snippet::Match anchor = Snippet::chooseSnippetAnchor(matches);
        QCOMPARE(anchor.start, 10);
        QCOMPARE(anchor.term, 1);
        // A later, longer match wins over the chain.
        const Snippet::Match longer
                = Snippet::chooseSnippetAnchor({{3, 10, 1}, {3, 14, 2}, {12, 200, 3}});
        QCOMPARE(longer.start, 200);
        // Equal scores: the earliest.
        QCOMPARE(Snippet::chooseSnippetAnchor({{4, 10, 1}, {4, 50, 2}}).start, 10);
    }

    void snippet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("snippet");
        const QString ellipsis(QChar(0x2026));
        QTest::newRow("short text whole")
                << QStringLiteral("a b c match d e") << QStringList {"match"}
                << QStringLiteral("a b c <b>match</b> d e");
        // Five words stay before the match, so "one two" is replaced by an ellipsis that touches
        // the next word.
        QTest::newRow("six words before")
                << QStringLiteral("one two three four five six seven match")
                << QStringList {"match"}
                << ellipsis + QStringLiteral("three four five six seven <b>match</b>");
        const QString tail = QStringLiteral(
                "w1 w2 w3 w4 w5 match w6 w7 w8 w9 w10 w11 w12 w13 w14 w15 w16 w17 w18 "
                "w19 w20 w21 w22 w23 w24 w25 w26 w27 w28 w29 w30");
        // Nothing is cut in front, as just five words precede the match. From "w1" to the end of
        // "w21" the plain text is exactly 80 characters long, which is where the snippet stops.
        QTest::newRow("tail cut only: ellipsis after the word")
                << tail << QStringList {"match"}
                << QStringLiteral("w1 w2 w3 w4 w5 <b>match</b> w6 w7 w8 w9 w10 w11 w12 w13 w14 w15 "
                                  "w16 w17 w18 w19 w20 "
                                  "w21")
                        + ellipsis;
        const QString both = QStringLiteral("x0 ") + tail;
        QTest::newRow("both cut: the separator stays") << both << QStringList {"match"}
                                                       << ellipsis
                        + QStringLiteral("w1 w2 w3 w4 w5 <b>match</b> w6 w7 w8 w9 w10 w11 w12 w13 "
                                         "w14 w15 w16 w17 w18 "
                                         "w19 w20 w21 ")
                        + ellipsis;
        // Match positions refer to the raw text, so escaping has to come after cutting and marking
        // out the pieces. Tags found in the text turn into entities, and only the marks added by
        // the snippet remain as markup.
        QTest::newRow("text and matches escaped")
                << QStringLiteral("x < y & <b>z</b> a&b") << QStringList {"a&b"}
                << QStringLiteral("x &lt; y &amp; &lt;b&gt;z&lt;/b&gt; <b>a&amp;b</b>");
        // Both matches start at 3, and marking each would nest the tags.
        QTest::newRow("overlapping marked once")
                << QStringLiteral("aa network bb") << QStringList {"network", "net"}
                << QStringLiteral("aa <b>network</b> bb");
    }

    void snippet()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QFETCH(QString, snippet);
        QVector<Snippet::Match> matches = matchesOf(text, words);
        // createSnippet gets its matches in text order, which matchesOf does not ensure. std::sort
        // leaves the order of equal starts open, so the overlapping case must come out the same
        // either way.
        std::sort(
                matches.begin(), matches.end(),
                [](const Snippet::Match &a, const Snippet::Match &b) { return a.start < b.start; });
        QCOMPARE(Snippet::createSnippet(text, matches), snippet);
    }

    void snippetGrowsToEightyCharactersAroundAMiddleMatch()
    {
        QStringList words;
        // The padded number makes each word 6 characters long, like "target", so lengths can be
        // reckoned as 7 per word with its blank.
        for (int i = 0; i < 60; ++i)
            words.append(QStringLiteral("word%1").arg(i, 2, 10, QLatin1Char('0')));
        words[30] = QStringLiteral("target");
        const QString text = words.join(QLatin1Char(' '));
        const QString snippet
                = Snippet::createSnippet(text, matchesOf(text, {QStringLiteral("target")}));
        // Five words before the match, then whole words up to 80 characters.
        QVERIFY(snippet.startsWith(
                QChar(0x2026)
                + QStringLiteral("word25 word26 word27 word28 word29 <b>target</b>")));
        QVERIFY(snippet.endsWith(QStringLiteral(" ") + QChar(0x2026)));
        QString plain = snippet;
        plain.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>")).remove(QChar(0x2026));
        // Twelve words with their blanks make 84 characters, the first whole-word length to reach
        // 80; the upper bound leaves room for part of one more step.
        QVERIFY2(plain.size() >= 80 && plain.size() <= 80 + 7, qPrintable(plain));
        // Once marks and ellipses are gone, the rest must be one unbroken piece of the text.
        QVERIFY(text.contains(plain.trimmed()));
    }

    void matchOutsideTheWindowIsNotMarked()
    {
        QString text = QStringLiteral("aaa bbb ccc ");
        while (text.size() < 300)
            text += QStringLiteral("filler ");
        text += QStringLiteral("zzz end");
        // The two matches at the start lie close together and decide the window; "zzz" comes after
        // at least 300 characters and falls outside it, so its match has to be skipped without
        // stretching the snippet.
        const QVector<Snippet::Match> matches {
                {3, 0, 0}, {3, 4, 0}, {3, int(text.indexOf(QStringLiteral("zzz"))), 0}};
        const QString snippet = Snippet::createSnippet(text, matches);
        QVERIFY(snippet.startsWith(QStringLiteral("<b>aaa</b> <b>bbb</b> ccc")));
        QVERIFY(!snippet.contains(QStringLiteral("zzz")));
    }
};

// The class carries Q_OBJECT in a source file, so the moc output has to be included below it or
// linking fails.
CORVANTA_TEST_CLASS(SqliteFtsUtilsTest)
#include "tst_SqliteFtsUtils.moc"
