/*
 * Runs short texts through the tokenizer and the feature detectors and checks what comes out for
 * tokens and for lines. annotate() carries the order that the line tests depend on: tokens, then
 * lines and token features, then the three line detectors, which read the token features and add
 * to one shared line map. Token features are looked up by token index and line features by line
 * index. The last tests use the feature map and the token filter directly.
 */
#include <QMetaEnum>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "new-metadata-extraction/BasicLineFeatureDetector.h"
#include "new-metadata-extraction/FeatureEnum.h"
#include "new-metadata-extraction/PercentageLineFeatureDetector.h"
#include "new-metadata-extraction/PositionLineFeatureDetector.h"
#include "new-metadata-extraction/TokenFeatureFilter.h"

#include "MetadataTestSupport.h"

using FeatureNames = QStringList;

class FeatureDetectorsTest : public QObject
{
    Q_OBJECT

    // The names of the token's features, in declaration order.
    static FeatureNames featureNames(const TokenFeatureMap &features, int token)
    {
        // The meta enum supplies both names and values, so a failed comparison prints readable
        // feature names, and a feature the row did not expect shows up as well.
        const QMetaEnum names = QMetaEnum::fromType<FeatureEnum::Feature>();
        FeatureNames result;
        for (int k = 0; k < names.keyCount(); ++k) {
            if (features.hasFeature(token, names.value(k)))
                result << QString::fromLatin1(names.key(k));
        }
        return result;
    }

    // What one text yields at each stage, kept together so that a test can check the number of
    // lines before it reads values by line index.
    struct Annotated
    {
        QVector<Token> tokens;
        QVector<TokenLine> lines;
        TokenFeatureMap tokenFeatures;
        LineFeatureMap lineFeatures;
    };

    static Annotated annotate(const QString &text, WordListFeatureDetector *wordLists = nullptr)
    {
        Annotated a;
        a.tokens = Tokenizer().tokenize(text, nullptr);
        a.lines = Tokenizer::tokenLines(a.tokens);
        a.tokenFeatures = MetadataTestSupport::findFeatures(a.tokens, wordLists);
        // The line detectors take the token features as input, so these must be complete by now.
        // All three write to the same map under different feature keys.
        PercentageLineFeatureDetector().detect(a.lines, a.tokenFeatures, &a.lineFeatures);
        PositionLineFeatureDetector().detect(a.lines, a.tokenFeatures, &a.lineFeatures);
        BasicLineFeatureDetector().detect(a.lines, a.tokenFeatures, &a.lineFeatures);
        return a;
    }

private slots:
    void charFeatures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<FeatureNames>("expected");
        // The digit count comes on top of the general feature: four digits set Char_AllDigits and
        // Char_4Digits, two digits set Char_AllDigits and Char_2Digits.
        QTest::newRow("1999") << "1999" << FeatureNames {"Char_AllDigits", "Char_4Digits"};
        QTest::newRow("99") << "99" << FeatureNames {"Char_AllDigits", "Char_2Digits"};
        QTest::newRow("J") << "J"
                           << FeatureNames {"Char_FirstUpper", "Char_AllUpper", "Char_AllLetters",
                                            "Char_SingleInitial"};
        // The digits cost this token both Char_AllUpper and Char_AllLetters, although each of its
        // letters is upper case.
        QTest::newRow("IEEE754") << "IEEE754"
                                 << FeatureNames {"Char_FirstUpper", "Char_LettersThenDigits"};
        // A letter after the digit rules out Char_LettersThenDigits, and nothing else fits.
        QTest::newRow("a1b") << "a1b" << FeatureNames {};
        QTest::newRow("Smith1") << "Smith1"
                                << FeatureNames {"Char_FirstUpper", "Char_LettersThenDigits"};
        // Upper case and letters are not limited to ASCII.
        QTest::newRow("Élan") << "Élan" << FeatureNames {"Char_FirstUpper", "Char_AllLetters"};
        QTest::newRow("question mark") << "?" << FeatureNames {"Char_QuestionMark"};
        QTest::newRow("colon") << ":" << FeatureNames {"Char_Colon"};
        QTest::newRow("full stop") << "." << FeatureNames {"Char_Period"};
        QTest::newRow("e-mail") << "a@b.org" << FeatureNames {"Char_Email"};
        // With a two-letter ending the address gets no feature at all, not even a character
        // feature, while the three-letter ending in the row before is recognised.
        QTest::newRow("short e-mail") << "a@b.or" << FeatureNames {};
        QTest::newRow("url") << "http://x.org" << FeatureNames {"Char_Url"};
        QTest::newRow("comma") << "," << FeatureNames {"List_Separator"};
        QTest::newRow("ampersand") << "&" << FeatureNames {"List_Separator"};
        QTest::newRow("and") << "and" << FeatureNames {"Char_AllLetters", "List_Separator"};
        // The separator feature is tied to the lower-case word. The author line parser still
        // splits at "AND", as its own test shows, so that cannot rest on this feature.
        QTest::newRow("AND") << "AND"
                             << FeatureNames {"Char_FirstUpper", "Char_AllUpper",
                                              "Char_AllLetters"};
        // The tags do not become tokens; they only set the format of the "x" that follows. Bold
        // and italic have features, underline has none.
        QTest::newRow("bold italic")
                << "<b><i>x" << FeatureNames {"Char_AllLetters", "Word_Bold", "Word_Italic"};
        QTest::newRow("underline only") << "<u>x" << FeatureNames {"Char_AllLetters"};
    }

    void charFeatures()
    {
        QFETCH(QString, text);
        QFETCH(FeatureNames, expected);
        const QVector<Token> tokens = Tokenizer().tokenize(text, nullptr);
        // Features are read for token 0 alone, so a text that was split into several tokens would
        // be judged by its first piece.
        QCOMPARE(tokens.size(), 1);
        QCOMPARE(featureNames(MetadataTestSupport::findFeatures(tokens, nullptr), 0), expected);
    }

    void wordListsFromFiles()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath("first-names.txt");
        const QString dictionary = dir.filePath("dictionary.txt");
        const QString crlf = dir.filePath("crlf.txt");
        QVERIFY(MetadataTestSupport::writeWordList(first, {"# a comment", "", "Mary", "John"}));
        // "mary" and "the" also stand in another list, to show which list wins. "#John" must not
        // interfere with the first name John.
        QVERIFY(MetadataTestSupport::writeWordList(dictionary, {"mary", "the", "deep", "#John"}));
        QVERIFY(MetadataTestSupport::writeFile(crlf, "Nets\r\nGraph\n"));

        // Created before the lists are read, since the message about the missing file is logged
        // during the read.
        LogCapture log;
        auto *detector = new WordListFeatureDetector;
        // The order of these calls matters: a word found in two lists gets the feature of the list
        // added first. MARY is thus a first name and not a dictionary word, and "The" is a
        // dictionary word and not an article. Case is ignored, as MARY and john both match.
        detector->addWordList(WordListReader::read(first), FeatureEnum::WordList_FirstName);
        // A missing file costs a log message but does not disturb the other lists; no token below
        // carries WordList_Surname.
        detector->addWordList(WordListReader::read(dir.filePath("missing.txt")),
                              FeatureEnum::WordList_Surname);
        detector->addWordList(WordListReader::read(dictionary), FeatureEnum::WordList_Dictionary);
        detector->addWordList(WordListReader::read(crlf), FeatureEnum::WordList_Month);
        detector->addWordList({"a", "an", "the"}, FeatureEnum::WordList_Article);

        const QString logText = log.text();
        QVERIFY2(logText.contains("Could not read word list " + dir.filePath("missing.txt")),
                 qPrintable(logText));

        // Nine words give ten tokens, because "John#" is split into "John" and "#".
        const QVector<Token> tokens = Tokenizer().tokenize(
                QStringLiteral("MARY john The An Deep Nets Graph John# a"), nullptr);
        const TokenFeatureMap features = MetadataTestSupport::findFeatures(tokens, detector);
        const QList<FeatureNames> expected {
                {"Char_FirstUpper", "Char_AllUpper", "Char_AllLetters", "WordList_FirstName"},
                {"Char_AllLetters", "WordList_FirstName"},
                {"Char_FirstUpper", "Char_AllLetters", "WordList_Dictionary"},
                {"Char_FirstUpper", "Char_AllLetters", "WordList_Article"},
                {"Char_FirstUpper", "Char_AllLetters", "WordList_Dictionary"},
                // The carriage return stays part of the entry and never matches.
                {"Char_FirstUpper", "Char_AllLetters"},
                {"Char_FirstUpper", "Char_AllLetters", "WordList_Month"},
                {"Char_FirstUpper", "Char_AllLetters", "WordList_FirstName"},
                {},
                {"Char_AllLetters", "WordList_Article"},
        };
        // The texts are compared first, because the loop below pairs tokens and expectations by
        // index and would mislead if the tokenizer had split differently.
        QCOMPARE(MetadataTestSupport::texts(tokens),
                 (QStringList {"MARY", "john", "The", "An", "Deep", "Nets", "Graph", "John", "#",
                               "a"}));
        for (int i = 0; i < tokens.size(); ++i)
            QCOMPARE(featureNames(features, i), expected.at(i));
    }

    void percentages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("feature");
        QTest::addColumn<double>("expected");
        QTest::newRow("all first upper")
                << "Mary John Smith" << int(FeatureEnum::Percentage_FirstUpper) << 1.0;
        // Two of three names give 0 and not 0.667, so the value is neither the plain share nor the
        // share rounded to the nearest whole number. Names throughout the line give 1.
        QTest::newRow("two of three first names")
                << "Mary John Smith" << int(FeatureEnum::Percentage_FirstNames) << 0.0;
        QTest::newRow("all first names")
                << "Mary John" << int(FeatureEnum::Percentage_FirstNames) << 1.0;
        // The comma counts as a token: one surname among two tokens gives 0, while the same
        // surname alone gives 1.
        QTest::newRow("surname and comma")
                << "Smith ," << int(FeatureEnum::Percentage_LastNames) << 0.0;
        QTest::newRow("surname alone") << "Smith" << int(FeatureEnum::Percentage_LastNames) << 1.0;
        // Mary and John are both on a list, hence 0; Deep and Nets are on none, hence 1.
        QTest::newRow("non-word-list of names")
                << "Mary John" << int(FeatureEnum::Percentage_Non_WordList) << 0.0;
        QTest::newRow("non-word-list of other words")
                << "Deep Nets" << int(FeatureEnum::Percentage_Non_WordList) << 1.0;
        QTest::newRow("initials") << "J R" << int(FeatureEnum::Percentage_Initials) << 1.0;
        // Both tokens carry List_Separator, yet the value is 0. The word "and", which has letters
        // as well, gives 1.
        QTest::newRow("separators need letters")
                << ", &" << int(FeatureEnum::Percentage_ListSeparator) << 0.0;
        QTest::newRow("and alone") << "and" << int(FeatureEnum::Percentage_ListSeparator) << 1.0;
        QTest::newRow("titles") << "Prof" << int(FeatureEnum::Percentage_Titles) << 1.0;
        QTest::newRow("institution")
                << "University" << int(FeatureEnum::Percentage_Cue_Institution) << 1.0;
        QTest::newRow("short line token count")
                << "a b c" << int(FeatureEnum::Line_RelativeTokenCount) << 0.0;
        // Text without size tags has one size throughout, which makes it the most common one, and
        // that maps to 0.5.
        QTest::newRow("font size of plain text")
                << "Deep Nets" << int(FeatureEnum::Line_RelativeFontSize) << 0.5;
    }

    void percentages()
    {
        QFETCH(QString, text);
        QFETCH(int, feature);
        QFETCH(double, expected);
        auto *wordLists = new WordListFeatureDetector;
        wordLists->addWordList({"Mary", "John"}, FeatureEnum::WordList_FirstName);
        wordLists->addWordList({"Smith"}, FeatureEnum::WordList_Surname);
        MetadataTestSupport::addAuthorWordLists(wordLists);
        const Annotated a = annotate(text, wordLists);
        QCOMPARE(a.lines.size(), 1);
        const QVariant value = a.lineFeatures.data(0, feature);
        // An invalid QVariant converts to 0.0, so without this check a missing value would pass in
        // the rows that expect 0.
        QVERIFY(value.isValid());
        QCOMPARE(value.toDouble(), expected);
    }

    // Token counts give 0 or 1 here and no fraction: 199 words yield 0.0, 399 yield 1.0, so the
    // step lies between the two. 450 words show that a still longer line stays at 1.0.
    void longLineTokenCount()
    {
        QStringList words;
        for (int i = 0; i < 450; ++i)
            words << "w";
        const Annotated a = annotate(words.join(' '));
        QCOMPARE(a.lineFeatures.data(0, FeatureEnum::Line_RelativeTokenCount).toDouble(), 1.0);
        const Annotated b = annotate(words.mid(0, 399).join(' '));
        QCOMPARE(b.lineFeatures.data(0, FeatureEnum::Line_RelativeTokenCount).toDouble(), 1.0);
        const Annotated c = annotate(words.mid(0, 199).join(' '));
        QCOMPARE(c.lineFeatures.data(0, FeatureEnum::Line_RelativeTokenCount).toDouble(), 0.0);
    }

    void positions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVector<double>>("expected");
        // The empty line does not count, so there are three lines and their indexes 0, 1 and 2 are
        // divided by the last index 2.
        QTest::newRow("three lines") << "a\nb\n\nc" << QVector<double> {0.0, 0.5, 1.0};
        // The last index is 0 here, and dividing by it would give NaN; the expected position is 0.
        QTest::newRow("one line") << "a b c" << QVector<double> {0.0};
    }

    void positions()
    {
        QFETCH(QString, text);
        QFETCH(QVector<double>, expected);
        const Annotated a = annotate(text);
        QCOMPARE(a.lines.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const QVariant value = a.lineFeatures.data(i, FeatureEnum::Line_RelativePosition);
            QVERIFY(value.isValid());
            QVERIFY(!std::isnan(value.toDouble()));
            QCOMPARE(value.toDouble(), expected.at(i));
        }
    }

    void relativeFontSizeIsWeightedByLength()
    {
        // "Deeper" at the mode (0.5), "x" at the largest size (1.0):
        // (6 * 0.5 + 1 * 1.0) / 7.
        const Annotated a
                = annotate(QStringLiteral("<size 10>Deeper<size 20>x</size>\n<size 10>y z"));
        // A plain mean of the two tokens would be 0.75. Weighting by characters gives (3 + 1) / 7,
        // about 0.571.
        QCOMPARE(a.lineFeatures.data(0, FeatureEnum::Line_RelativeFontSize).toDouble(), 4.0 / 7.0);
        // All at the smallest size: no value at all.
        const Annotated b = annotate(QStringLiteral("<size 8>a\n<size 12>b c"));
        QVERIFY(!b.lineFeatures.data(0, FeatureEnum::Line_RelativeFontSize).isValid());
        // Size 12 is the most common and also the largest size of this text. The expected 0.5
        // shows that the most common size takes precedence over the largest.
        QCOMPARE(b.lineFeatures.data(1, FeatureEnum::Line_RelativeFontSize).toDouble(), 0.5);
    }

    void featureMapKeepsLatestValue()
    {
        LineFeatureMap map;
        // The position is added between the two font sizes to show that replacing one feature
        // leaves the line's other features alone.
        map.addFeature(3, FeatureEnum::Line_RelativeFontSize, 0.25);
        map.addFeature(3, FeatureEnum::Line_RelativePosition, 1.0);
        map.addFeature(3, FeatureEnum::Line_RelativeFontSize, 0.75);
        // Adding a feature without a value marks it as present, but its data stays invalid.
        // Presence and value are therefore separate questions, and a reader of data() has to allow
        // for an invalid result.
        map.addFeature(4, FeatureEnum::Percentage_Titles);
        QCOMPARE(map.data(3, FeatureEnum::Line_RelativeFontSize).toDouble(), 0.75);
        QCOMPARE(map.data(3, FeatureEnum::Line_RelativePosition).toDouble(), 1.0);
        QVERIFY(map.hasFeature(4, FeatureEnum::Percentage_Titles));
        QVERIFY(!map.data(4, FeatureEnum::Percentage_Titles).isValid());
        QVERIFY(!map.hasFeature(5, FeatureEnum::Percentage_Titles));
    }

    void tokenFeatureFilter()
    {
        const QVector<Token> tokens
                = Tokenizer().tokenize(QStringLiteral("Deep nets AND 42"), nullptr);
        const TokenFeatureMap features = MetadataTestSupport::findFeatures(tokens, nullptr);
        TokenFeatureFilter filter;
        // A filter without requirements lets all four tokens pass.
        QCOMPARE(filter.filter(tokens, features).size(), 4);
        filter.addRequiredFeature(FeatureEnum::Char_FirstUpper);
        filter.addRequiredFeature(FeatureEnum::Char_AllLetters);
        // Requirements add up: "nets" has letters but no capital, and "42" has neither. "Deep" and
        // "AND" meet both and keep their order.
        QCOMPARE(MetadataTestSupport::texts(filter.filter(tokens, features)),
                 (QStringList {"Deep", "AND"}));
    }
};

CORVANTA_TEST_CLASS(FeatureDetectorsTest)

#include "tst_FeatureDetectors.moc"
