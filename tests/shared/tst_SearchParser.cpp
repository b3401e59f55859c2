/*
 * Feeds query texts to the parser and checks both what it returns and the error state it is left
 * with. A query is an OR of clauses, and a clause is an AND of terms, so printing it as "(a, b)
 * (c)" lets one string comparison cover the whole structure. The data functions supply texts with
 * their expected prints, and the test of the same name parses each row with a new parser. Two
 * subclasses replace virtual hooks to refuse a field name or a finished query. ParseException is
 * also built directly, to check its messages without a parse.
 */
#include "common/TestRegistry.h"

#include "shared/text/SearchParser.h"

#include <QtTest>

namespace {

// Knows only the field "author".
class SearchParserTestAuthorOnly : public SearchParser
{
protected:
    // The comparison is case-sensitive, yet "Author:holt" is expected to be accepted, so the name
    // has to arrive here already in lower case.
    bool isValidFieldName(const QString &name) const override
    {
        return name == QLatin1String("author");
    }
};

// Rejects terms shorter than two characters.
class SearchParserTestMinimumLength : public SearchParser
{
protected:
    // Runs on the parsed query and throws at the first short term in clause order. The exception
    // does not leave parseQuery(): the caller gets an empty query and finds the offending value in
    // tokenError().
    void checkQuery(const OrQuery &query) override
    {
        for (const AndQuery &clause : query) {
            for (const FieldQuery &term : clause) {
                // The size counts UTF-16 units: "x" has one and is refused, "ab" has two and
                // passes.
                if (term.value.size() < 2)
                    throw ParseException(ParseException::TokenTooShort, term.value);
            }
        }
    }
};

// Each clause in parentheses, its terms separated by commas.
QString searchParserTestShow(const SearchParser::OrQuery &query)
{
    // The comma shows where one term ends, which a blank could not: a phrase prints as ("deep
    // learn"), two words as (deep, learn).
    QStringList clauses;
    for (const SearchParser::AndQuery &clause : query) {
        QStringList terms;
        for (const SearchParser::FieldQuery &term : clause)
            terms.append(term.toString());
        clauses.append(QLatin1Char('(') + terms.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    // A query without clauses gives an empty string, which is what the failing rows expect as
    // well.
    return clauses.join(QLatin1Char(' '));
}

} // namespace

class SearchParserTest : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        // parse() fetches the columns by these names and types. The error travels as an int, which
        // needs no metatype declaration for the enum.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("smartPrefix");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("error");
        const int ok = ParseException::NoError;
        const int bad = ParseException::UnexpectedInput;

        // Text that holds no term is valid and gives an empty query, not an error.
        QTest::newRow("empty") << "" << false << "" << ok;
        QTest::newRow("spaces") << "   " << false << "" << ok;
        QTest::newRow("asterisk") << "*" << false << "" << ok;
        // With prefix search on, no asterisk may be added here, since there is no term to carry
        // it.
        QTest::newRow("operators only") << " \"* \" " << true << "" << ok;
        QTest::newRow("implicit and") << "a b" << false << "(a, b)" << ok;
        QTest::newRow("and") << "a AND b" << false << "(a, b)" << ok;
        QTest::newRow("lower-case and") << "a and b" << false << "(a, b)" << ok;
        QTest::newRow("or") << "a OR b" << false << "(a) (b)" << ok;
        QTest::newRow("lower-case or") << "a oR b" << false << "(a) (b)" << ok;
        // At the start of the text OR has nothing to its left, so it is read as a word and keeps
        // its capitals.
        QTest::newRow("leading or is a word") << "OR a" << false << "(OR, a)" << ok;
        // The same text has two readings. Without prefix search OR is the operator and lacks its
        // right side; with it, OR is taken as a word still being typed and becomes OR* in the
        // clause of a.
        QTest::newRow("trailing or") << "a OR" << false << "" << bad;
        QTest::newRow("trailing or, prefix") << "a OR" << true << "(a, OR*)" << ok;
        // Unlike OR, a trailing AND is dropped without an error.
        QTest::newRow("trailing and") << "a AND" << false << "(a)" << ok;
        QTest::newRow("empty clause dropped") << "a OR OR b" << false << "(a) (b)" << ok;
        QTest::newRow("three clauses") << "a b OR c OR d e" << false << "(a, b) (c) (d, e)" << ok;
        // The asterisk goes on the last term alone, and in these rows only where the text ends in
        // a letter or digit: "19" becomes 19*, while "learn." and a closed phrase stay as they
        // are.
        QTest::newRow("prefix") << "deep learn" << true << "(deep, learn*)" << ok;
        QTest::newRow("prefix after digit") << "covid 19" << true << "(covid, 19*)" << ok;
        QTest::newRow("no prefix after punctuation") << "learn." << true << "(learn.)" << ok;
        QTest::newRow("closed phrase") << "\"deep learn\"" << true << "(\"deep learn\")" << ok;
        // The end of the text closes an open phrase, and the asterisk lands inside the quotes.
        QTest::newRow("open phrase") << "\"deep learn" << true << "(\"deep learn*\")" << ok;
        QTest::newRow("phrase keeps separators")
                << "\"a, b: c\" d" << false << "(\"a, b: c\", d)" << ok;
        // Outside quotes a comma starts a new term that inherits the field, so the list becomes
        // two author terms in one clause.
        QTest::newRow("field list")
                << "author:smith,jones" << false << "(author:smith, author:jones)" << ok;
        QTest::newRow("field lower-cased") << "AUTHOR:Smith" << false << "(author:Smith)" << ok;
        QTest::newRow("space after colon") << "author: smith" << false << "(author:smith)" << ok;
        QTest::newRow("field phrase")
                << "title:\"deep net\"" << false << "(title:\"deep net\")" << ok;
        // A hyphen may stand before the field or before the value, and each one flips the term:
        // one excludes it, two cancel out.
        QTest::newRow("excluded") << "a -b" << false << "(a, -b)" << ok;
        QTest::newRow("negated field") << "-author:smith" << false << "(-author:smith)" << ok;
        QTest::newRow("negated value") << "author:-smith" << false << "(-author:smith)" << ok;
        QTest::newRow("double negation") << "-author:-smith" << false << "(author:smith)" << ok;
        // The hyphen keeps the quote from opening a phrase. The quote marks stay in the values,
        // and the blank splits the text into two terms.
        QTest::newRow("no negated phrase")
                << "-\"deep learning\"" << false << "(-\"deep, learning\")" << ok;
        QTest::newRow("hyphen inside a word") << "e-mail" << false << "(e-mail)" << ok;
        // A hyphen followed by a blank is skipped, but one that ends the text is an error, as is a
        // field with nothing but blanks after its colon.
        QTest::newRow("lone hyphen then word") << "- a" << false << "(a)" << ok;
        QTest::newRow("field without value") << "author:" << false << "" << bad;
        QTest::newRow("field with blank") << "author: " << false << "" << bad;
        QTest::newRow("hyphen at the end") << "foo -" << false << "" << bad;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, smartPrefix);
        QFETCH(QString, expected);
        QFETCH(int, error);
        SearchParser parser;
        parser.setSmartPrefixSearch(smartPrefix);
        // Failures do not throw out of this call. For "a OR" the clause already read is discarded
        // too, so the expected print is empty.
        const SearchParser::OrQuery query = parser.parseQuery(text);
        QCOMPARE(searchParserTestShow(query), expected);
        QCOMPARE(int(parser.errorType()), error);
        // A syntax error names no token; the token is filled when checkQuery() refuses a term.
        QVERIFY(parser.tokenError().isEmpty());
        // Every failure here is the text ending where more must follow.
        if (error == ParseException::UnexpectedInput) {
            QCOMPARE(parser.errorMessage(),
                     QStringLiteral("Got:\t'EOF'\nExpected:\t'<character>'\nRemaining:\t''"));
        } else {
            QVERIFY(parser.errorMessage().isEmpty());
        }
    }

    void rejectedFieldNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("error");
        // The refused name becomes both field and value of one term, and the text after the colon
        // becomes a term of its own in the same clause.
        QTest::newRow("unknown field is a word")
                << "foo:bar"
                << "(foo:foo, bar)" << int(ParseException::NoError);
        // The hyphen stays with the first term; bar is not excluded.
        QTest::newRow("negated unknown field") << "-foo:bar"
                                               << "(-foo:foo, bar)" << int(ParseException::NoError);
        QTest::newRow("known field") << "Author:holt"
                                     << "(author:holt)" << int(ParseException::NoError);
        QTest::newRow("phrase swallows the colon") << "\"deep:learning\""
                                                   << "" << int(ParseException::UnexpectedInput);
    }

    void rejectedFieldNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(int, error);
        SearchParserTestAuthorOnly parser;
        QCOMPARE(searchParserTestShow(parser.parseQuery(text)), expected);
        QCOMPARE(int(parser.errorType()), error);
    }

    void rejectedTokens()
    {
        SearchParserTestMinimumLength parser;
        // One short term refuses the whole query, although its neighbours are long enough.
        QVERIFY(parser.parseQuery(QStringLiteral("deep x learning")).isEmpty());
        QCOMPARE(parser.errorType(), ParseException::TokenTooShort);
        QCOMPARE(parser.tokenError(), QStringLiteral("x"));
        // The next parse starts clean.
        QCOMPARE(parser.parseQuery(QStringLiteral("deep learning")).size(), 1);
        QCOMPARE(parser.errorType(), ParseException::NoError);
        QVERIFY(parser.tokenError().isEmpty());
    }

    void syntaxErrorMessage()
    {
        const QString text = QStringLiteral("a:b");
        // The two pointers bound the unread text, the second being one past its last character.
        // Starting at index 1 of "a:b" leaves ":b" as the remainder.
        const ParseException error(text.constData() + 1, text.constData() + text.size(),
                                   QStringLiteral("EOF"), QStringLiteral("<character>"));
        QCOMPARE(error.errorType(), ParseException::UnexpectedInput);
        QCOMPARE(error.got(), QStringLiteral("EOF"));
        QCOMPARE(error.expected(), QStringLiteral("<character>"));
        QCOMPARE(error.remaining(), QStringLiteral(":b"));
        QCOMPARE(error.error(),
                 QStringLiteral("Got:\t'EOF'\nExpected:\t'<character>'\nRemaining:\t':b'"));
        QCOMPARE(QString::fromUtf8(error.what()), error.error());
        QVERIFY(error.tokenError().isEmpty());

        // This constructor describes a refused term, so the fields of a syntax error stay empty.
        const ParseException tooShort(ParseException::TokenTooShort, QStringLiteral("x"));
        QCOMPARE(tooShort.error(), QStringLiteral("Token: 'x' is too short"));
        QVERIFY(tooShort.got().isEmpty());
        QVERIFY(tooShort.remaining().isEmpty());
    }

    void printing()
    {
        SearchParser::FieldQuery excluded;
        excluded.field = QStringLiteral("author");
        excluded.value = QStringLiteral("x");
        excluded.include = false;
        QCOMPARE(excluded.toString(), QStringLiteral("-author:x"));

        SearchParser parser;
        const SearchParser::OrQuery query
                = parser.parseQuery(QStringLiteral("a title:\"b c\" OR -d"));
        QCOMPARE(query.size(), 2);
        QCOMPARE(query.at(0).toString(), QStringLiteral("a title:\"b c\""));
        // Clauses are joined by a blank and the OR is lost, so parsing this text again would give
        // one clause of three terms instead of two clauses.
        QCOMPARE(query.toString(), QStringLiteral("a title:\"b c\" -d"));
    }

    void stripQueryOperators()
    {
        // The quotes and the asterisk go, while the hyphen and colon stay, although the parser can
        // read those as operators too.
        QCOMPARE(SearchParser::stripQueryOperators(QStringLiteral("\"ab*\" c-d:e")),
                 QStringLiteral("ab c-d:e"));
    }
};

CORVANTA_TEST_CLASS(SearchParserTest)
#include "tst_SearchParser.moc"
