/*
 * Checks the translation between LaTeX commands and Unicode text in both directions. A
 * LatexCommandParser knows only the mappings loaded into it, and whether the special characters
 * are among them depends on the mode passed to addStandardMappings and on the setting of the open
 * library. LoadedParser therefore sets up the library first and then loads the parser. Tables of
 * fixed cases cover decode and encode, a round trip covers each row of the mapping tables, and
 * very long inputs cover the depth of nesting.
 */
#include "common/TestRegistry.h"
#include "importExport/LatexCommandParser.h"
#include "importExport/OpenLibrary.h"

#include <QtTest>

// Which special-character setting a case runs under.
enum class LatexEscapeSetting { NoLibrary, NeverStored, StoredFalse, StoredTrue };
// Lets the enum be carried in a QVariant, which QTest::addColumn and QFETCH need for a column of
// this type.
Q_DECLARE_METATYPE(LatexEscapeSetting)

class LatexCommandParserTest : public QObject
{
    Q_OBJECT

    static QString str(const char *utf8) { return QString::fromUtf8(utf8); }

    // A parser loaded the way the BibTeX reader and writer load theirs,
    // under the given setting of the open library.
    struct LoadedParser
    {
        explicit LoadedParser(LatexEscapeSetting setting)
        {
            switch (setting) {
            // Leaves the pointer null, so no library is open while the mappings load.
            case LatexEscapeSetting::NoLibrary:
                break;
            case LatexEscapeSetting::NeverStored:
                // Differs from the two cases below in that no value was ever written, so the
                // default of the setting applies.
                library.reset(new OpenLibrary);
                break;
            case LatexEscapeSetting::StoredFalse:
                library.reset(new OpenLibrary(false));
                break;
            case LatexEscapeSetting::StoredTrue:
                library.reset(new OpenLibrary(true));
                break;
            }
            // Has to follow the switch: the mode takes the setting from the library that is open
            // at this moment.
            parser.addStandardMappings(LatexCommandParser::EscapeFromSettings);
        }
        // Declared before parser, so it is destroyed after it and the library stays open for the
        // parser's whole life.
        QScopedPointer<OpenLibrary> library;
        LatexCommandParser parser;
    };

private slots:
    void decodesCommands_data()
    {
        QTest::addColumn<QString>("latex");
        QTest::addColumn<QString>("text");
        QTest::newRow("acute") << str("\\'e") << str("é");
        QTest::newRow("acute, space before the letter") << str("\\' e") << str("é");
        QTest::newRow("acute, braced letter") << str("\\'{e}") << str("é");
        QTest::newRow("acute in braces") << str("{\\'e}") << str("é");
        QTest::newRow("fully braced, then text") << str("{\\'{e}}x") << str("éx");
        // The blank after a word command only ends its name and is dropped. In the braced form of
        // the next row the closing brace ends the name, so the blank there belongs to the text.
        QTest::newRow("word command eats the space") << str("Stra\\ss e") << str("Straße");
        QTest::newRow("braced word command keeps the space") << str("{\\ss} e") << str("ß e");
        QTest::newRow("empty argument stays") << str("\\ss{}") << str("\\ss{}");
        // The argument of an unknown command is left alone too: the accent inside it would be
        // decoded if it stood by itself.
        QTest::newRow("unknown command with argument stays")
                << str("\\textbf{\\'e}") << str("\\textbf{\\'e}");
        QTest::newRow("newline") << str("a\\newline b") << str("a\nb");
        QTest::newRow("line break stays") << str("a\\\\b") << str("a\\\\b");
        QTest::newRow("math letter alone") << str("\\alpha") << str("α");
        // Dollars are dropped when they enclose nothing but one math letter. With anything else
        // between them, as in the sum two rows below, the letters are decoded and the dollars
        // stay.
        QTest::newRow("math letter in dollars") << str("$\\alpha$") << str("α");
        QTest::newRow("two math letters in dollars") << str("$\\alpha$$\\beta$") << str("αβ");
        QTest::newRow("math expression keeps its dollars")
                << str("$\\alpha+\\beta$") << str("$α+β$");
        // An accent is not a math command, so decoding it gives no reason to drop the dollars.
        QTest::newRow("accent in dollars keeps them") << str("$\\'e$") << str("$é$");
        QTest::newRow("other dollar text") << str("$x$") << str("$x$");
        // This test opens no library, so the mappings for special characters are absent and their
        // commands pass through unchanged.
        QTest::newRow("specials not loaded") << str("\\& \\{") << str("\\& \\{");
        // Incomplete input, here and in the next row, comes back as written: nothing is dropped
        // and nothing is read past the end.
        QTest::newRow("lone backslash at the end") << str("a\\") << str("a\\");
        QTest::newRow("unclosed argument") << str("\\'{e") << str("\\'{e");
        QTest::newRow("accent on a dotless i stays") << str("\\'\\i") << str("\\'\\i");
    }

    void decodesCommands()
    {
        QFETCH(QString, latex);
        QFETCH(QString, text);
        LatexCommandParser parser;
        parser.addStandardMappings(LatexCommandParser::EscapeFromSettings);
        QCOMPARE(parser.decode(latex), text);
    }

    void readAndExpandCommandReplacesInPlace()
    {
        LatexCommandParser parser;
        parser.addStandardMappings(LatexCommandParser::NeverEscape);
        QString text = str("ab{\\'e}cd");
        // Index 3 is the backslash in ab{\'e}cd, one past the opening brace. The call replaces the
        // surrounding braces as well, so the new letter lands at index 2 and the position, again
        // 3, points at the c that follows it.
        int position = 3;
        parser.readAndExpandCommand(&text, &position);
        QCOMPARE(text, str("abécd"));
        QCOMPARE(position, 3);
    }

    void encodesUnderTheSetting_data()
    {
        QTest::addColumn<LatexEscapeSetting>("setting");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("latex");

        // An explicit false must give the same output as having no library, so both run through
        // the same rows.
        const QList<QPair<const char *, LatexEscapeSetting>> withoutSpecials = {
                {"no library", LatexEscapeSetting::NoLibrary},
                {"stored false", LatexEscapeSetting::StoredFalse},
        };
        for (const auto &setting : withoutSpecials) {
            const QByteArray name = setting.first;
            QTest::newRow(name + ", e acute") << setting.second << str("é") << str("{\\'{e}}");
            // Without the special characters a tilde is still mapped, but to the math sign; with
            // them loaded it becomes the text accent with an empty argument, as in the loop below.
            QTest::newRow(name + ", tilde") << setting.second << str("~") << str("$\\sim$");
            QTest::newRow(name + ", less than") << setting.second << str("<") << str("<");
            QTest::newRow(name + ", ampersand entity")
                    << setting.second << str("&amp;") << str("&");
            QTest::newRow(name + ", backslash") << setting.second << str("\\") << str("\\");
        }
        // A library that never stored the setting has it on.
        for (const auto &setting : QList<QPair<const char *, LatexEscapeSetting>> {
                     {"never stored", LatexEscapeSetting::NeverStored},
                     {"stored true", LatexEscapeSetting::StoredTrue}}) {
            const QByteArray name = setting.first;
            QTest::newRow(name + ", tilde") << setting.second << str("~") << str("{\\~{}}");
            QTest::newRow(name + ", less than")
                    << setting.second << str("<") << str("{\\textless}");
            // The entity is resolved to a plain ampersand first and that is then escaped, so the
            // entity's own ampersand never reaches the output.
            QTest::newRow(name + ", ampersand entity")
                    << setting.second << str("&amp;") << str("{\\&}");
            QTest::newRow(name + ", backslash")
                    << setting.second << str("\\") << str("$\\backslash$");
        }
        const LatexEscapeSetting on = LatexEscapeSetting::StoredTrue;
        // The dollar is escaped and so opens no math, which means the letter after it needs
        // dollars of its own. The row "alpha inside math" is the opposite: there the dollars count
        // and no second pair is added.
        QTest::newRow("stored true, escaped dollar is no math")
                << on << str("$α") << str("{\\$}$\\alpha$");

        const LatexEscapeSetting off = LatexEscapeSetting::NoLibrary;
        QTest::newRow("ellipsis") << off << str("…") << str("{\\ldots}");
        QTest::newRow("sharp s") << off << str("ß") << str("{\\ss}");
        QTest::newRow("alpha") << off << str("α") << str("$\\alpha$");
        QTest::newRow("alpha inside math") << off << str("$α$") << str("$\\alpha$");
        // Decoding turns \newline into a line feed, but encoding does not go back: the line feed
        // is kept.
        QTest::newRow("line feed") << off << str("a\nb") << str("a\nb");
        QTest::newRow("right quotation mark stays") << off << str("it\u2019s") << str("it\u2019s");
        QTest::newRow("entities") << off << str("&lt;&gt;&quot;&nbsp;") << str("<>\" ");
    }

    void encodesUnderTheSetting()
    {
        QFETCH(LatexEscapeSetting, setting);
        QFETCH(QString, text);
        QFETCH(QString, latex);
        LoadedParser loaded(setting);
        QCOMPARE(loaded.parser.encode(text), latex);
    }

    void specialsDecodeOnlyWhenLoaded()
    {
        {
            // The block limits the life of this library, so the parser made after it loads its
            // mappings with none open.
            LoadedParser loaded(LatexEscapeSetting::StoredTrue);
            QCOMPARE(loaded.parser.decode(str("\\& \\{")), str("& {"));
        }
        // Without an open library no mode loads them.
        LatexCommandParser parser;
        parser.addStandardMappings(LatexCommandParser::AlwaysEscape);
        QCOMPARE(parser.decode(str("\\& \\{")), str("\\& \\{"));
        QCOMPARE(parser.encode(str("&")), str("&"));
    }

    void decodeReversesEncodeForEveryMappedCharacter_data()
    {
        QTest::addColumn<LatexEscapeSetting>("setting");
        QTest::newRow("no library") << LatexEscapeSetting::NoLibrary;
        QTest::newRow("stored false") << LatexEscapeSetting::StoredFalse;
        QTest::newRow("stored true") << LatexEscapeSetting::StoredTrue;
    }

    void decodeReversesEncodeForEveryMappedCharacter()
    {
        QFETCH(LatexEscapeSetting, setting);
        LoadedParser loaded(setting);
        // Each table ends with a row whose latex pointer is null, which stops the inner loop. The
        // special-character tables are walked under each setting: a character without a loaded
        // mapping has to survive the round trip unchanged.
        const LatexCommandParser::Mapping *tables[]
                = {LatexCommandParser::standardCommands, LatexCommandParser::mathCommands,
                   LatexCommandParser::specialCharacters,
                   LatexCommandParser::specialCharacters_MathMode};
        int checked = 0;
        for (const LatexCommandParser::Mapping *table : tables) {
            for (const LatexCommandParser::Mapping *row = table; row->latex; ++row) {
                const QString character = QString::fromUcs4(row->unicode, 1);
                // Alone, and in running text before a word and a space.
                for (const QString &text : {character, character + str(" and more")}) {
                    // The text with words after the character catches a word command written
                    // without braces: decoding it would swallow the blank that follows.
                    const QString encoded = loaded.parser.encode(text);
                    const QString decoded = loaded.parser.decode(encoded);
                    QVERIFY2(decoded == text,
                             qPrintable(QStringLiteral("%1: %2 -> %3 -> %4")
                                                .arg(QLatin1String(row->latex), text, encoded,
                                                     decoded)));
                }
                ++checked;
            }
        }
        // The tables hold 144 rows together. A mapping added or removed changes the count, so this
        // sum has to be changed with it; it also shows that the loops really ran.
        QCOMPARE(checked, 97 + 35 + 11 + 1);
    }

    void deepAccentChainsAreBounded()
    {
        LatexCommandParser parser;
        parser.addStandardMappings(LatexCommandParser::NeverEscape);
        QString chain;
        // Builds 400,000 characters in which each accent takes the next one as its argument. One
        // level of recursion per accent would use up the stack.
        for (int i = 0; i < 200000; ++i)
            chain += str("\\'");
        chain += QLatin1Char('e');
        // Returns at all (no stack overflow); an accent on an accent is no
        // known command, so the text stays as written.
        QCOMPARE(parser.decode(chain), chain);
        // An argument that opens 100,000 braces and closes none: it counts as unclosed, and the
        // text has to come back untouched.
        QString braces(100000, QLatin1Char('{'));
        QCOMPARE(parser.decode(str("\\'") + braces), str("\\'") + braces);
    }
};

CORVANTA_TEST_CLASS(LatexCommandParserTest)

#include "tst_LatexCommandParser.moc"
