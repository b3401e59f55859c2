/*
 * Checks the DOI, volume, issue, page, year and keyword extractors mainly through one table, whose
 * rows carry a factory, input lines and expected candidates. For each row extract() builds a fresh
 * extractor and compares its result; a one-line row is run a second time on the same object
 * through the text overload, so both entry points must agree. Separate tests cover the hand-over
 * from lines to text, the phrase and pattern builders, and the string helpers.
 */
#include <QDate>
#include <QtTest>

#include "common/TestRegistry.h"
#include "old-metadata-extraction/DOIExtractor.h"
#include "old-metadata-extraction/IssueNumberExtractor.h"
#include "old-metadata-extraction/KeywordExtractor.h"
#include "old-metadata-extraction/PageNumbersExtractor.h"
#include "old-metadata-extraction/PageNumbersExtractor2.h"
#include "old-metadata-extraction/PublicationYearExtractor.h"
#include "old-metadata-extraction/StringUtils.h"
#include "old-metadata-extraction/VolumeNumberExtractor.h"
#include "old-metadata-extraction/Word.h"

using FieldExtractorFactory = std::function<Extractor *()>;
// Lets the std::function alias serve as a column type, since addColumn and QFETCH find types
// through Qt's meta-type system.
Q_DECLARE_METATYPE(FieldExtractorFactory)

// Records the text its working operation is given.
class FieldExtractorRecorder : public DOIExtractor
{
public:
    // Overriding this overload hides the inherited ones of the same name, so the using-declaration
    // below is needed to keep them callable on the recorder.
    QVector<QString> Extract(const QString &text) override
    {
        texts.append(text);
        return {};
    }
    using DOIExtractor::Extract;

    // One entry per call, in call order, empty texts included.
    QStringList texts;
};

// Adds no dash itself: it decodes the caller's literal as UTF-8, so this source must stay UTF-8
// encoded.
static QString fieldExtractorsEnDash(const char *text)
{
    return QString::fromUtf8(text);
}

class FieldExtractorsTest : public QObject
{
    Q_OBJECT

    static QStringList sorted(QVector<QString> values)
    {
        // Sorts the by-value copy, by code unit, so capitals come before small letters:
        // "Introduction" precedes "deep learning".
        std::sort(values.begin(), values.end());
        return values.toList();
    }

private slots:
    void linesPassTheirTextToTheWorkingOperation()
    {
        FieldExtractorRecorder recorder;
        // Calling through the base reference shows that the line overload reaches the text
        // override by virtual dispatch.
        Extractor &extractor = recorder;
        // An empty list must still lead to one call, with an empty text.
        extractor.Extract(QVector<QString>());
        extractor.Extract(
                QVector<QString> {QStringLiteral("doi:10.1000/abc-"), QStringLiteral("def")});
        // The outer parentheses keep the preprocessor from splitting the braced list at its comma
        // into extra macro arguments.
        QCOMPARE(recorder.texts, (QStringList {QString(), QStringLiteral("doi:10.1000/abc-def")}));
    }

    // Every row: an extractor, its input as lines (one line is also given
    // as a text), and the candidates in order ("*" first: any order).
    void extract_data()
    {
        // Names and types here must match the QFETCH calls in extract(), and each row must stream
        // its values in this order.
        QTest::addColumn<FieldExtractorFactory>("factory");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("expected");

        // The explicit wrapper gives the value the exact column type, which a bare lambda lacks.
        // The pointer it returns belongs to the caller.
        const auto doi = FieldExtractorFactory([] { return new DOIExtractor; });
        QTest::newRow("doi") << doi << QStringList {"doi:10.1000/182 and more"}
                             << QStringList {"10.1000/182"};
        QTest::newRow("doi, any case") << doi << QStringList {"Doi: 10.1038/nphys1170"}
                                       << QStringList {"10.1038/nphys1170"};
        QTest::newRow("no doi word") << doi << QStringList {"10.1000/182"} << QStringList {};
        // "110.1000/182" contains "10.1000/182", but a match must not start in the middle of a
        // number.
        QTest::newRow("doi whose prefix is no 10.")
                << doi << QStringList {"doi:0.5281/zenodo.1234, doi: 110.1000/182"} << QStringList {};
        QTest::newRow("doi.org link") << doi << QStringList {"https://doi.org/10.1103/PhysRevD.99.012345"}
                                      << QStringList {"10.1103/PhysRevD.99.012345"};
        QTest::newRow("dx.doi.org link") << doi << QStringList {"see http://dx.doi.org/10.1145/3306.1_2 ."}
                                         << QStringList {"10.1145/3306.1_2"};
        QTest::newRow("doi.org link without scheme")
                << doi << QStringList {"DOI.ORG/10.1000/182"} << QStringList {"10.1000/182"};
        QTest::newRow("Digital Object Identifier words")
                << doi << QStringList {"Digital Object Identifier 10.1109/TSP.2019.123"}
                << QStringList {"10.1109/TSP.2019.123"};
        // A closing parenthesis without an opening one ends the DOI, so the stop behind it goes
        // too; a stop directly after the DOI is kept, as a later row shows.
        QTest::newRow("doi, closing parenthesis cut")
                << doi << QStringList {"DOI 10.1000/abc.def)."} << QStringList {"10.1000/abc.def"};
        QTest::newRow("doi, balanced parentheses")
                << doi << QStringList {"doi 10.1000/x(y)z next"} << QStringList {"10.1000/x(y)z"};
        // The cut falls before the parenthesis that never closes, while the balanced "(y)" stays.
        QTest::newRow("doi, unclosed parenthesis")
                << doi << QStringList {"doi 10.1000/x(y)z(12"} << QStringList {"10.1000/x(y)z"};
        QTest::newRow("doi, trailing stop kept")
                << doi << QStringList {"doi:10.1000/abc."} << QStringList {"10.1000/abc."};
        QTest::newRow("two dois, in the order printed")
                << doi << QStringList {"DOI:10.1000/aaaa ... doi:10.1/b"}
                << QStringList {"10.1000/aaaa", "10.1/b"};
        QTest::newRow("doi broken after a hyphen") << doi << QStringList {"doi:10.1000/abc-", "def"}
                                                   << QStringList {"10.1000/abc-def"};
        // Unlike the break after a hyphen, this one ends the DOI: gluing the lines would give the
        // wrong "10.1000/abcdef".
        QTest::newRow("doi broken after a letter")
                << doi << QStringList {"doi:10.1000/abc", "def"} << QStringList {"10.1000/abc"};

        const auto volume = FieldExtractorFactory(
                [] { return new VolumeNumberExtractor({QStringLiteral("Vol.")}); });
        QTest::newRow("volume") << volume << QStringList {"Vol. 12"} << QStringList {"12"};
        QTest::newRow("volume, no space") << volume << QStringList {"vol.12"} << QStringList {"12"};
        QTest::newRow("volume, roman") << volume << QStringList {"Vol. XII"} << QStringList {"XII"};
        QTest::newRow("volume, small roman")
                << volume << QStringList {"Vol. iii"} << QStringList {"iii"};
        // The stop in "Vol." must match only a stop; as a regular expression wildcard it would
        // accept the x.
        QTest::newRow("volume word is literal")
                << volume << QStringList {"Volx 12"} << QStringList {};
        QTest::newRow("volume lines") << volume << QStringList {"Vol.", "12"} << QStringList {"12"};
        // A number right before a parenthesis is a candidate even when no volume words are
        // configured.
        QTest::newRow("volume before parenthesis, no words")
                << FieldExtractorFactory([] { return new VolumeNumberExtractor; })
                << QStringList {"Nature 411(6833)"} << QStringList {"411"};
        // Both rules contribute: 3 follows the volume word, and 411 stands before the parenthesis,
        // here with a space between.
        QTest::newRow("volume, words then parenthesis")
                << volume << QStringList {"Vol. 3 Nature 411 (6833)"} << QStringList {"3", "411"};

        const auto issue = FieldExtractorFactory(
                [] { return new IssueNumberExtractor({QStringLiteral("No.")}); });
        QTest::newRow("issue") << issue << QStringList {"No. 5"} << QStringList {"5"};
        QTest::newRow("issue, no space") << issue << QStringList {"No.5"} << QStringList {"5"};
        // A number in parentheses counts as an issue candidate too, so the year is expected after
        // the 5.
        QTest::newRow("issue and year in parentheses")
                << issue << QStringList {"Vol. 3, No. 5 (2004)"} << QStringList {"5", "2004"};
        QTest::newRow("issue as month and year")
                << issue << QStringList {"Published March 2004"} << QStringList {"March 2004"};
        QTest::newRow("month of an early year")
                << issue << QStringList {"March 1700"} << QStringList {};
        // Built from the current date so that the row keeps testing next year's issues as time
        // passes.
        QTest::newRow("issue of next year")
                << issue
                << QStringList {QStringLiteral("May %1").arg(QDate::currentDate().year() + 1)}
                << QStringList {QStringLiteral("May %1").arg(QDate::currentDate().year() + 1)};
        QTest::newRow("supplement in parentheses")
                << issue << QStringList {"(Suppl 2)"} << QStringList {"Suppl 2"};
        QTest::newRow("roman in parentheses")
                << issue << QStringList {"(IV)"} << QStringList {"IV"};
        QTest::newRow("issue word is literal") << issue << QStringList {"Nox 5"} << QStringList {};

        // With -1 even the widest range in these rows, 1-20, comes through; the rows built with 10
        // show a limit at work.
        const auto pages = FieldExtractorFactory([] {
            return new PageNumbersExtractor({QStringLiteral("pp."), QStringLiteral("pages")}, -1);
        });
        QTest::newRow("pages") << pages << QStringList {"pp. 123-130"} << QStringList {"123-130"};
        // A colon before the range serves in place of a page word, and the candidate keeps the
        // dash as printed.
        QTest::newRow("pages, en dash after colon")
                << pages << QStringList {fieldExtractorsEnDash("Vol 3: 45–52")}
                << QStringList {fieldExtractorsEnDash("45–52")};
        QTest::newRow("range with nothing before it")
                << pages << QStringList {"123-130"} << QStringList {};
        // The first page must be lower than the last: this row and the next rule out falling and
        // equal ranges.
        QTest::newRow("falling range") << pages << QStringList {"pp. 130-123"} << QStringList {};
        QTest::newRow("equal range") << pages << QStringList {"pp. 5-5"} << QStringList {};
        QTest::newRow("range in an opening parenthesis")
                << pages << QStringList {"(4-5)"} << QStringList {};
        // Order follows the span, not the position: 20 - 1 = 19 beats 8 - 3 = 5.
        QTest::newRow("wider range first")
                << pages << QStringList {": 3-8, 1-20"} << QStringList {"1-20", "3-8"};
        // Both spans are 1, so the tie goes to the higher first page, 7 before 3.
        QTest::newRow("equal spans by first page")
                << pages << QStringList {": 3-4 , 7-8"} << QStringList {"7-8", "3-4"};
        QTest::newRow("lettered range")
                << pages << QStringList {"pp. S12-S15"} << QStringList {"S12-S15"};
        QTest::newRow("page word is literal") << pages << QStringList {"ppx 3-5"} << QStringList {};
        // The span is last minus first and must stay below the limit: 109 - 100 = 9 passes, while
        // 110 - 100 = 10 in the next row does not.
        QTest::newRow("span 9 within 10") << FieldExtractorFactory([] {
            return new PageNumbersExtractor({QStringLiteral("pp.")}, 10);
        }) << QStringList {"pp. 100-109"} << QStringList {"100-109"};
        QTest::newRow("span 10 not within 10") << FieldExtractorFactory([] {
            return new PageNumbersExtractor({QStringLiteral("pp.")}, 10);
        }) << QStringList {"pp. 100-110"} << QStringList {};

        // For this extractor each list entry acts as one page, and numbers are followed from entry
        // to entry.
        const auto numbering = FieldExtractorFactory([] { return new PageNumbersExtractor2(3); });
        QTest::newRow("page chain")
                << numbering << QStringList {"Journal 12 (2004) 345", "346", "347"}
                << QStringList {"345-347"};
        // The last page follows from the entry count: 345 + 3 - 1 = 347.
        QTest::newRow("unnumbered last page")
                << numbering << QStringList {"345", "346", "no number"} << QStringList {"345-347"};
        // Numbers on every other page also form a chain, and the count again gives the end: 345 +
        // 4 - 1 = 348.
        QTest::newRow("steps of two")
                << numbering << QStringList {"345", "", "347", ""} << QStringList {"345-348"};
        // The gap at "x" spoils the chain, although 15 would fit 12 + 3.
        QTest::newRow("broken chain")
                << numbering << QStringList {"12", "13", "x", "15"} << QStringList {};
        QTest::newRow("one page") << numbering << QStringList {"3 and 17"} << QStringList {"17-17"};
        // The two numbers are consecutive, so it is their length that rules them out.
        QTest::newRow("nine digits")
                << numbering << QStringList {"123456789", "123456790"} << QStringList {};
        QTest::newRow("no pages") << numbering << QStringList {} << QStringList {};

        const int thisYear = QDate::currentDate().year();
        const auto years = FieldExtractorFactory([] { return new PublicationYearExtractor; });
        const auto downloaded = FieldExtractorFactory(
                [] { return new PublicationYearExtractor({QStringLiteral("Downloaded")}); });
        // Repeated years appear once, and candidates run from newest to oldest.
        QTest::newRow("years") << years
                               << QStringList {"Printed 2012. First published 1999; reprinted 2012"}
                               << QStringList {"2012", "1999"};
        // 2011 falls in the stretch that starts at "Downloaded", so it is dropped; 2004 stands
        // before that stretch and stays.
        QTest::newRow("year before the context")
                << downloaded
                << QStringList {"Vol 7 (2004). Downloaded on 12 June 2011 from the archive"}
                << QStringList {"2004"};
        QTest::newRow("context ends at the first year")
                << downloaded << QStringList {"Downloaded 2011 2012"} << QStringList {"2012"};
        // The gap counts both spaces: 1 + 63 + 1 = 65 characters still tie the year to the word,
        // and one more x in the next row frees it.
        QTest::newRow("year 65 characters on")
                << downloaded
                << QStringList {"Downloaded " + QString(63, QLatin1Char('x')) + " 2011"}
                << QStringList {};
        QTest::newRow("year 66 characters on")
                << downloaded
                << QStringList {"Downloaded " + QString(64, QLatin1Char('x')) + " 2011"}
                << QStringList {"2011"};
        // Both limits are inclusive: 1800 and next year pass, 1799 and the year after next do not.
        QTest::newRow("year limits") << years
                                     << QStringList {QStringLiteral("1799 1800 %1 %2")
                                                             .arg(thisYear + 1)
                                                             .arg(thisYear + 2)}
                                     << QStringList {QString::number(thisYear + 1), "1800"};
        QTest::newRow("a decade is no year")
                << years << QStringList {"the tables published in the 1990's and in 2004"}
                << QStringList {"2004"};
        QTest::newRow("a decade with a curly apostrophe")
                << years << QStringList {"the 1980\u2019s tables"} << QStringList {};
        QTest::newRow("no year in numbers")
                << years << QStringList {"12345 2004a"} << QStringList {};
        QTest::newRow("years in punctuation")
                << years << QStringList {"(2004) 2005."} << QStringList {"2005", "2004"};
        QTest::newRow("empty text") << downloaded << QStringList {""} << QStringList {};
        QTest::newRow("year lines joined")
                << years << QStringList {"pp. 1-", "2004"} << QStringList {"2004"};
        // Read as a regular expression, C+D would match "CCD" and drop 2001. Taken literally it
        // matches only the second word, so 2002 is dropped.
        QTest::newRow("year word is literal") << FieldExtractorFactory([] {
            return new PublicationYearExtractor({QStringLiteral("C+D")});
        }) << QStringList {"CCD 2001 C+D 2002"}
                                              << QStringList {"2001"};

        const auto keywords = FieldExtractorFactory([] {
            return new KeywordExtractor(3, 10,
                                        {QStringLiteral("Keywords"), QStringLiteral("Key words")},
                                        {QStringLiteral("image analysis")});
        });
        // The line after the heading line is read as well, hence "Introduction"; "image analysis"
        // is on the exclusion list given to the factory.
        QTest::newRow("keywords")
                << keywords
                << QStringList {"Abstract",
                                "Keywords: deep learning; neural networks, image analysis",
                                "Introduction"}
                << QStringList {"*", "Introduction", "deep learning", "neural networks"};
        QTest::newRow("excluded only in its case")
                << keywords << QStringList {"Keywords: Image analysis"}
                << QStringList {"*", "Image analysis"};
        // With nothing after the heading, the phrases come from the next line, and the lines after
        // that add none.
        QTest::newRow("key words heading alone")
                << keywords
                << QStringList {"KEY WORDS", "protein folding, kinetics", "short",
                                "more words here"}
                << QStringList {"*", "kinetics", "protein folding"};
        // "1. " is three characters, the most that may stand before the heading word; "The " in a
        // later row is four and fails.
        QTest::newRow("numbered heading")
                << keywords << QStringList {"1. Keywords: cells"} << QStringList {"*", "cells"};
        // The rest starts right after the heading word, so ": ab" has four characters and is
        // enough, while ": a" in the next row has three and is not.
        QTest::newRow("rest of four characters")
                << keywords << QStringList {"Keywords: ab"} << QStringList {"*", "ab"};
        QTest::newRow("rest of three characters")
                << keywords << QStringList {"Keywords: a"} << QStringList {"*"};
        QTest::newRow("repeated phrase once")
                << keywords << QStringList {"Keywords: cells, genes", "cells; proteins and more"}
                << QStringList {"*", "cells", "genes", "proteins and more"};
        QTest::newRow("heading word too far in")
                << keywords << QStringList {"The keywords are x"} << QStringList {"*"};
        QTest::newRow("heading word is literal") << FieldExtractorFactory([] {
            return new KeywordExtractor(3, 10, {QStringLiteral("K.w.")}, {});
        }) << QStringList {"Kxwx: alpha beta", "K.w.: gamma"}
                                                 << QStringList {"*", "gamma"};
    }

    void extract()
    {
        QFETCH(FieldExtractorFactory, factory);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, expected);
        // Takes ownership of the factory's new object, so it is deleted even when a comparison
        // returns early.
        QScopedPointer<Extractor> extractor(factory());
        // The emptiness test must come first, because first() needs a non-empty list. A row
        // holding only "*" ends up expecting no candidates.
        const bool anyOrder = !expected.isEmpty() && expected.first() == QLatin1String("*");
        if (anyOrder)
            expected.removeFirst();
        // Only the result is sorted, so rows marked "*" must list their candidates in sorted order
        // already.
        const auto check = [&](const QVector<QString> &result) {
            return anyOrder ? sorted(result) : result.toList();
        };
        QCOMPARE(check(extractor->Extract(lines.toVector())), expected);
        if (lines.size() == 1)
            QCOMPARE(check(extractor->Extract(lines.first())), expected);
    }

    void keywordPhrases()
    {
        KeywordExtractor extractor(3, 10, {QStringLiteral("Keywords")}, {});
        // Without a comma or semicolon this text is cut after its fourth word, leaving "five" as a
        // phrase of its own.
        const QSet<QString> phrases
                = extractor.ExtractKeyWords(QStringLiteral("one two three four five"));
        QCOMPARE(phrases,
                 (QSet<QString> {QStringLiteral("one two three four"), QStringLiteral("five")}));
        KeywordExtractor two(3, 10, {QStringLiteral("Keywords"), QStringLiteral("Key words")}, {});
        // Heading words become alternatives, and the trailing \\s* takes the white space after
        // them out of the rest.
        QCOMPARE(two.InitializePattern(), QStringLiteral("^.{0,3}(Keywords|Key words)\\s*"));
        PublicationYearExtractor years;
        QCOMPARE(years.BuildPattern({QStringLiteral("Downloaded")}),
                 QStringLiteral("(\\b(Downloaded)\\b.{,65}\\b\\d{4}\\b)"));
        // With no context words the pattern matches only an empty text, so no year in a real text
        // is tied to a context.
        QCOMPARE(years.BuildPattern({}), QStringLiteral("^$"));
    }

    void stringUtilities()
    {
        // Both dash lengths become a hyphen and curly quotes become straight ones, but accented
        // letters stay.
        QCOMPARE(StringUtils::ConvertSpecialSymbols(QString::fromUtf8("a—b “c” d–e é")),
                 QStringLiteral("a-b \"c\" d-e é"));
        QVERIFY(StringUtils::TextStartsWithNumber(QStringLiteral("[12] Smith")));
        QVERIFY(StringUtils::TextStartsWithNumber(QStringLiteral("3. Smith")));
        // Four digits are too many for a list number, and in the next check a leading space is
        // enough to fail.
        QVERIFY(!StringUtils::TextStartsWithNumber(QStringLiteral("1234. Smith")));
        QVERIFY(!StringUtils::TextStartsWithNumber(QStringLiteral(" 3. Smith")));
        QVERIFY(!StringUtils::TextStartsWithNumber(QStringLiteral("Smith 3.")));
        // More lenient than TextStartsWithNumber: leading spaces and four-digit numbers are
        // stripped as well.
        QCOMPARE(StringUtils::RemoveLeadingNumbers(QStringLiteral(" [12]. Smith J.")),
                 QStringLiteral("Smith J."));
        QCOMPARE(StringUtils::RemoveLeadingNumbers(QStringLiteral("1999 results")),
                 QStringLiteral("results"));
        bool removed = false;
        QCOMPARE(StringUtils::RemoveHyphen(QStringLiteral("electro-"), removed),
                 QStringLiteral("electro"));
        QVERIFY(removed);
        // A hyphen after a digit may belong to a page range, so it stays. The flag is still true
        // from the call above, which shows that it gets reset.
        QCOMPARE(StringUtils::RemoveHyphen(QStringLiteral("pp. 12-"), removed),
                 QStringLiteral("pp. 12-"));
        QVERIFY(!removed);
        // Set to true beforehand so the check below proves that the call writes false for a lone
        // hyphen.
        removed = true;
        QCOMPARE(StringUtils::RemoveHyphen(QStringLiteral("-"), removed), QStringLiteral("-"));
        QVERIFY(!removed);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp, not in
// a header.
CORVANTA_TEST_CLASS(FieldExtractorsTest)

#include "tst_FieldExtractors.moc"
