/*
 * Tests the steps around the reference recogniser that work on plain text: cutting a reference
 * into coded tokens, splitting an author field into names, finding separators and cleaning single
 * fields. Most cases are table rows, and describe() writes a token list as one string so that a
 * row can state text and codes together. In the token rows the order of the tokenizer's rules
 * matters as much as the rules, since several of them could match at the same place.
 */
#include <QtTest>

#include "common/TestRegistry.h"
#include "old-metadata-extraction/HmmReferenceParser.h"
#include "old-metadata-extraction/Matcher.h"
#include "old-metadata-extraction/StringUtils.h"

// The reference tokenizer, the author splitting and the string helpers the
// reference recogniser cleans its fields with.
class HmmReferenceParserTest : public QObject
{
    Q_OBJECT

    // "text/code" per token, joined by " | ".
    static QString describe(const QVector<Hmm::Token> &tokens)
    {
        QStringList parts;
        // The code follows the last slash of a part, because the token text may contain slashes
        // itself: "a//2" is the text "a/" with code 2.
        for (const Hmm::Token &token : tokens)
            parts.append(QStringLiteral("%1/%2").arg(token.text).arg(token.code));
        return parts.join(QStringLiteral(" | "));
    }

private slots:
    void tokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tokens");
        QTest::newRow("year and letter") << "1999a"
                                         << "1999/8 | a/2";
        // Four digits that look like a year are taken first, even from a longer number, and the
        // rest becomes a number of its own.
        QTest::newRow("year and digit") << "20345"
                                        << "2034/8 | 5/9";
        QTest::newRow("digits and letter") << "12a"
                                           << "12/9 | a/2";
        QTest::newRow("capitals") << "ABC"
                                  << "ABC/1";
        // Two capitals count as initials, code 6, while three in the row above are a word in
        // capitals, code 1.
        QTest::newRow("initials") << "AB"
                                  << "AB/6";
        QTest::newRow("capitalised") << "Abc"
                                     << "Abc/3";
        QTest::newRow("lower case") << "abc"
                                    << "abc/2";
        QTest::newRow("capital and digits") << "B12"
                                            << "B12/1";
        // IN would also fit the rule for initials, but the venue words come first.
        QTest::newRow("venue word") << "IN"
                                    << "IN/21";
        QTest::newRow("hyphenated name") << "Smith-Jones"
                                         << "Smith-Jones/3";
        // A word may hold one hyphen; the second one ends it and becomes a token by itself.
        QTest::newRow("two hyphens") << "a-b-c"
                                     << "a-b/2 | -/11 | c/2";
        // Leading blanks are dropped, while a blank after a token stays in its text, as in ", "
        // here.
        QTest::newRow("leading blanks") << "   Smith, J."
                                        << "Smith/3 | , /13 | J/6 | ./12";
        QTest::newRow("blanks only") << "    "
                                     << "";
        QTest::newRow("lone slash") << "a/b"
                                    << "a//2 | b/2";
        QTest::newRow("slash and backslash") << "a/\\b"
                                             << "a/2 | /\\/19 | b/2";
        // Venue words match at the start of a longer word too, so the remainder "ternational"
        // becomes a separate token. The next row shows the same for "and".
        QTest::newRow("prefix without word boundary") << "International"
                                                      << "In/21 | ternational/2";
        QTest::newRow("and inside a name") << "Anderson"
                                           << "And/7 | erson/2";
        QTest::newRow("e-mail") << "j.smith@uni.edu x"
                                << "j.smith@uni.edu /20 | x/2";
        QTest::newRow("brackets and quote") << "(\"Proc\")"
                                            << "(/16 | \"/4 | Proc/21 | \"/4 | )/17";
        QTest::newRow("apostrophe and backquote") << "'`x"
                                                  << "'`/5 | x/2";
        // The character U+0096 is treated as a dash, code 11, like the hyphen. It is built from
        // its number because it has no visible form.
        QTest::newRow("dash U+0096")
                << QString(QChar(0x96)) + "1" << QString(QChar(0x96)) + "/11 | 1/9";
        QTest::newRow("upper-case letter beyond ASCII")
                << QStringLiteral("\u00c9mile") << QStringLiteral("\u00c9mile/3");
    }

    void tokens()
    {
        QFETCH(QString, text);
        QFETCH(QString, tokens);
        QCOMPARE(describe(HmmReferenceParser::GetTokens(text)), tokens);
    }

    void splitsAuthors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("surname and initial")
                << "Smith J, Jones K" << QStringList {"Smith J", "Jones K"};
        // The comma between surname and initial does not split, but the one after the initial
        // does; the stop in front of it goes with the separator.
        QTest::newRow("comma after surname")
                << "Smith, J., Jones, K." << QStringList {"Smith, J", "Jones, K"};
        QTest::newRow("and between names")
                << "J. Smith and K. Jones" << QStringList {"J. Smith", "K. Jones"};
        // "and" separates names only as a word of its own, so Ferdinand stays whole.
        QTest::newRow("and inside a given name")
                << "Ferdinand Smith" << QStringList {"Ferdinand Smith"};
        QTest::newRow("semicolons and et al")
                << "Smith J; Jones K et al" << QStringList {"Smith J", "Jones K"};
        QTest::newRow("empty") << "" << QStringList();
        // Empty pieces between separators are dropped, so the result is an empty list and not a
        // list of empty names.
        QTest::newRow("separators only") << ", ;" << QStringList();
    }

    void splitsAuthors()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QCOMPARE(StringUtils::SplitAuthors(text), names);
    }

    void findsSeparators()
    {
        const Matcher matcher;
        // The value -7 cannot be a position, so it shows whether the call has written to the
        // variable. With no separator found it must be left untouched.
        int position = -7;
        // " et al" and the blank start at the same place; the table decides.
        QCOMPARE(matcher.IndexOfSeparator(QStringLiteral("Smith et al"), 0, position), 5);
        // Smith fills the places 0 to 4, so the blank that starts " et al" is at 5.
        QCOMPARE(position, 5);
        position = -7;
        QCOMPARE(matcher.IndexOfSeparator(QStringLiteral("Smith"), 0, position), -1);
        QCOMPARE(position, -7);
    }

    void stringHelpers()
    {
        // 0 stands for no year found; if there are several years the first one counts, and a
        // letter right after the digits does no harm.
        QCOMPARE(StringUtils::ExtractYear(QStringLiteral("(in press)")), 0);
        QCOMPARE(StringUtils::ExtractYear(QStringLiteral("1989-1990")), 1989);
        QCOMPARE(StringUtils::ExtractYear(QStringLiteral("vol 2015a")), 2015);
        QCOMPARE(StringUtils::RemoveSymbols(QStringLiteral("pp. 12 (3)"),
                                            StringUtils::SpecialSymbols),
                 QStringLiteral("pp123"));
        // Case is ignored when removing: asking for "a" takes out "A" as well.
        QCOMPARE(StringUtils::RemoveSymbols(QStringLiteral("aAbB"), QStringLiteral("a")),
                 QStringLiteral("bB"));
        QCOMPARE(StringUtils::GetPartAfterSymbol(QStringLiteral("12:345"), QLatin1Char(':')),
                 QStringLiteral("345"));
        // Without the symbol there is no part after it, so the result is empty and not the whole
        // text.
        QVERIFY(StringUtils::GetPartAfterSymbol(QStringLiteral("12345"), QLatin1Char(':'))
                        .isEmpty());
        QCOMPARE(StringUtils::GetPartUntilSymbol(QStringLiteral("12:345"), QLatin1Char(':')),
                 QStringLiteral("12"));
        QCOMPARE(StringUtils::RemoveLeadingSymbol(QStringLiteral(": Smith "), QLatin1Char(':')),
                 QStringLiteral("Smith"));
        // The first character is looked at before blanks are trimmed. Here it is a blank, so the
        // semicolon stays and just the blank goes.
        QCOMPARE(StringUtils::RemoveLeadingSymbol(QStringLiteral(" ;Smith"), QLatin1Char(';')),
                 QStringLiteral(";Smith"));
        // The same order applies at the end: the last character is a blank, so the comma survives
        // and the blank is trimmed.
        QCOMPARE(StringUtils::RemoveTrailingSymbol(QStringLiteral("Smith, "), QLatin1Char(',')),
                 QStringLiteral("Smith,"));
    }
};

CORVANTA_TEST_CLASS(HmmReferenceParserTest)

#include "tst_HmmReferenceParser.moc"
