/*
 * Checks the filters that clean what the old extractor found: titles, author names, issue numbers
 * and whole references. The filters return cleaned values and leave out entries that do not
 * qualify, so most tests compare a result with the text or list that should remain. The list
 * filters keep the order of their input, which the comparisons rely on.
 */
#include <QtTest>

#include "common/TestRegistry.h"
#include "old-metadata-extraction/DataFilter.h"

class DataFilterTest : public QObject
{
    Q_OBJECT

    static Metadata reference(const QString &title, const QStringList &authors, int year)
    {
        Metadata record;
        record.SetTitle(title);
        record.SetAuthors(authors);
        record.SetYear(year);
        return record;
    }

private slots:
    void titles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        // The bracketed year in front and the loose comma at the end go, but the full stop belongs
        // to the title and stays.
        QTest::newRow("year in brackets, trailing junk") << "(2010) Deep learning for text. ,"
                                                         << "Deep learning for text.";
        QTest::newRow("leading year") << "2010 Deep learning"
                                      << "Deep learning";
        QTest::newRow("one word") << "Deep"
                                  << "";
        QTest::newRow("five numbers") << "On 1 2 3 4 5"
                                      << "";
        // Together with the row before, this fixes the limit: four numbers pass, five reject the
        // title.
        QTest::newRow("four numbers") << "Part 1 2 3 4 notes"
                                      << "Part 1 2 3 4 notes";
        // Two words are enough, so it is the length of four characters that rejects this title.
        QTest::newRow("four characters") << "A to"
                                         << "";
        QTest::newRow("leading and") << ", and some title words"
                                     << "some title words";
        QTest::newRow("leading et al.") << "et al. Some title words"
                                        << "Some title words";
        // The conjunction is cut only as a whole word; otherwise this title would lose its first
        // three letters.
        QTest::newRow("word starting with and") << "Andromeda galaxies"
                                                << "Andromeda galaxies";
        QTest::newRow("word starting with und") << "Under the sea"
                                                << "Under the sea";
        // Runs of spaces shrink to one and the closing bracket goes, while the question mark keeps
        // the space before it.
        QTest::newRow("question kept") << "  Why  do   cells die ?)"
                                       << "Why do cells die ?";
        QTest::newRow("numbering in brackets") << "1.2) Results and methods"
                                               << "Results and methods";
    }

    void titles()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(DataFilter::FilterTitle(title), expected);
    }

    void titleLists()
    {
        // Titles that the filter rejects are left out of the list, so four go in and two come out,
        // cleaned.
        QCOMPARE(DataFilter::FilterTitles({QStringLiteral("Deep"),
                                           QStringLiteral("2010 Deep learning"),
                                           QStringLiteral("A to"), QStringLiteral("Cell death. ")}),
                 (QVector<QString> {QStringLiteral("Deep learning"),
                                    QStringLiteral("Cell death.")}));
        // The second argument is an expression whose matches are cut out. Both "JUNK" go, and the
        // spaces left behind are tidied as in any title.
        QCOMPARE(DataFilter::FilterTitle(QStringLiteral("Deep JUNK learning JUNK"),
                                         QRegExp(QStringLiteral("junk"), Qt::CaseInsensitive)),
                 QStringLiteral("Deep learning"));
    }

    void authorNames_data()
    {
        QTest::addColumn<QStringList>("skipWords");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        // A name made only of separators is dropped like an empty one.
        QTest::newRow("no skip words")
                << QStringList() << QStringList {"", "Smith", " ,; ", "J. Roe"}
                << QStringList {"Smith", "J. Roe"};
        QTest::newRow("in and or inside words")
                << QStringList() << QStringList {"Martin", "Ortiz", "Landor"}
                << QStringList {"Martin", "Ortiz", "Landor"};
        // Conjunctions are cut at either end of a name. The last entry is nothing but a
        // conjunction, so nothing is left of it and it is dropped.
        QTest::newRow("stand-alone conjunctions")
                << QStringList() << QStringList {"Smith and", "Y Ortiz", "et Martin", "and"}
                << QStringList {"Smith", "Ortiz", "Martin"};
        // A skip word drops the whole name, in any letter case, but only where it stands as a
        // word: "Universityson" and "Depth" merely begin like one.
        QTest::newRow("skip word as a whole word")
                << QStringList {"University", "Dept."}
                << QStringList {"Oxford university", "Dept. of Physics", "Universityson", "Depth"}
                << QStringList {"Universityson", "Depth"};
        // The skip word is taken literally. Read as a pattern, "a+b" would match "aab" and miss
        // "A+B", which is the opposite of what is expected.
        QTest::newRow("skip word with pattern characters")
                << QStringList {"a+b"} << QStringList {"A+B Jones", "aab Jones"}
                << QStringList {"aab Jones"};
    }

    void authorNames()
    {
        QFETCH(QStringList, skipWords);
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        const QVector<QString> result
                = DataFilter::FilterAuthorsNames(names.toVector(), skipWords.toVector());
        QCOMPARE(QStringList(result.toList()), expected);
    }

    void invalidSkipExpressionKeepsNames()
    {
        // "(" is not a valid expression. The names then come back untouched, even the empty one
        // and the trailing "and" that the filter removes otherwise.
        const QVector<QString> names {QString(), QStringLiteral("Smith and")};
        QCOMPARE(DataFilter::FilterAuthorsNames(names, QRegExp(QStringLiteral("("))), names);
    }

    void issues_data()
    {
        QTest::addColumn<QString>("issue");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("year cut") << "3 2010"
                                  << "2010"
                                  << "3";
        // The issue ends in ")" and not in the year, so there is no suffix to cut.
        QTest::newRow("year in brackets") << "3 (2010)"
                                          << "2010"
                                          << "3 (2010)";
        // Spaces are trimmed only together with a cut; an issue that does not match comes back
        // exactly as it was.
        QTest::newRow("no match, not trimmed") << " 3 "
                                               << "2010"
                                               << " 3 ";
        QTest::newRow("empty suffix trims") << " 3 "
                                            << ""
                                            << "3";
        QTest::newRow("case-sensitive") << "3 Suppl"
                                        << "suppl"
                                        << "3 Suppl";
    }

    void issues()
    {
        QFETCH(QString, issue);
        QFETCH(QString, suffix);
        QFETCH(QString, expected);
        QCOMPARE(DataFilter::FilterIssue(issue, suffix), expected);
    }

    void references()
    {
        const QStringList authors {QStringLiteral("Smith, J")};
        // Each rejected record breaks one rule: "Cell" is one character shorter than the accepted
        // "Cells", "Genes" has no authors and "Genomes" has year 0. A single word is enough for a
        // title here, unlike in FilterTitle().
        const QVector<Metadata> input {reference(QStringLiteral("Cells"), authors, 2001),
                                       reference(QStringLiteral("Cell"), authors, 2001),
                                       reference(QStringLiteral("Genes"), {}, 2001),
                                       reference(QStringLiteral("Genomes"), authors, 0),
                                       reference(QStringLiteral("Proteins"), authors, 1999)};
        QVector<QString> titles;
        for (const Metadata &kept : DataFilter::FilterReferences(input))
            titles.append(kept.GetTitle());
        QCOMPARE(titles, (QVector<QString> {QStringLiteral("Cells"), QStringLiteral("Proteins")}));

        QVector<JournalArticleMetadata> articles;
        for (const Metadata &record : input)
            articles.append(JournalArticleMetadata(record));
        // The volume exists only in the article type. Finding it in the second article kept, which
        // was the fifth put in, shows that the filter returns the articles with their own fields.
        articles[4].SetVolumeNumber(QStringLiteral("12"));
        const QVector<JournalArticleMetadata> keptArticles = DataFilter::FilterReferences(articles);
        QCOMPARE(keptArticles.size(), 2);
        QCOMPARE(keptArticles.at(1).GetVolumeNumber(), QStringLiteral("12"));
    }
};

CORVANTA_TEST_CLASS(DataFilterTest)

#include "tst_DataFilter.moc"
