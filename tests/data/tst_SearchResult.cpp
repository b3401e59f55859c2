/*
 * Checks how a search result gathers what is known about a document, keyed by its id. A later
 * positive score overwrites the earlier one, while field matches are appended, and a missing score
 * reads as -1. Lookups leave the result unchanged; adding a result or a snippet is what creates an
 * entry. The order of the ids comes from the scores, with unscored entries at the end.
 */
#include "common/TestRegistry.h"

#include "data/search/SearchResult.h"

#include <QtTest>

class SearchResultTest : public QObject
{
    Q_OBJECT

private slots:
    void scoresReplaceAndMatchesAccumulate()
    {
        const QString id = QStringLiteral("doc");
        const SearchResult::FieldMatch title {DocumentEnums::TitleField,
                                              QStringLiteral("<b>a</b>")};
        const SearchResult::FieldMatch note {DocumentEnums::NoteField, QStringLiteral("<b>b</b>")};
        SearchResult result;

        // A score of 0 creates the entry, so the count becomes 1, but the score still reads as the
        // -1 of a document without one.
        result.addResult(id, {}, 0);
        QCOMPARE(result.count(), 1);
        QCOMPARE(result.score(id), -1);
        QVERIFY(result.fieldMatches(id).isEmpty());

        result.addResult(id, {title}, 3);
        QCOMPARE(result.score(id), 3);
        QCOMPARE(result.fieldMatches(id).size(), 1);

        // A score of -1 does not overwrite the 3 already held, yet the note match still goes in
        // behind the title match.
        result.addResult(id, {note}, -1);
        QCOMPARE(result.score(id), 3);
        const QList<SearchResult::FieldMatch> matches = result.fieldMatches(id);
        QCOMPARE(matches.size(), 2);
        QCOMPARE(matches.at(0).field, DocumentEnums::TitleField);
        QCOMPARE(matches.at(1).text, QStringLiteral("<b>b</b>"));

        // A later, lower score replaces; it does not add up.
        result.addResult(id, {}, 2);
        QCOMPARE(result.score(id), 2);
    }

    void readingAnUnknownDocumentCreatesNothing()
    {
        SearchResult result;
        QCOMPARE(result.score(QStringLiteral("unknown")), -1);
        QVERIFY(result.fullTextSnippet(QStringLiteral("unknown")).isEmpty());
        QVERIFY(result.fieldMatches(QStringLiteral("unknown")).isEmpty());
        QCOMPARE(result.count(), 0);
        QVERIFY(!result.contains(QStringLiteral("unknown")));

        result.setFullTextSnippet(QStringLiteral("unknown"), QStringLiteral("x"));
        QCOMPARE(result.count(), 1);
        QCOMPARE(result.score(QStringLiteral("unknown")), -1);
        QCOMPARE(result.fullTextSnippet(QStringLiteral("unknown")), QStringLiteral("x"));
    }

    void sortedByScoreWithFileHitsLast()
    {
        SearchResult result;
        // Added first and without a score, so insertion order cannot produce the expected list,
        // which runs 5, 2, 1 and then -1.
        result.setFullTextSnippet(QStringLiteral("file-only"), QStringLiteral("..."));
        result.addResult(QStringLiteral("note"), {}, 2);
        result.addResult(QStringLiteral("title"), {}, 5);
        result.addResult(QStringLiteral("city"), {}, 1);
        const QStringList expected {QStringLiteral("title"), QStringLiteral("note"),
                                    QStringLiteral("city"), QStringLiteral("file-only")};
        QCOMPARE(result.sortedResults(), expected);
        QCOMPARE(result.results(), expected);
    }
};

CORVANTA_TEST_CLASS(SearchResultTest)

#include "tst_SearchResult.moc"
