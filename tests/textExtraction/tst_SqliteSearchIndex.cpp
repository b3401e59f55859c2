/*
 * Checks the SQLite full-text index of documents, from the packing of fields into a row to
 * searching, paging, committing, encryption and the rebuilding of an older index file. Before a
 * test, init() opens the index on a file in a temporary directory and erases its rows; the test
 * indexes a few documents and queries them, and cleanup() closes the index. Queries are put
 * together with anyOf() and allOf() and go to search(), whose iterator hands out the matches page
 * by page. The tests of row packing and byte offsets call static functions and need no indexed
 * documents.
 */
#include "common/FirstFormSearchIndex.h"
#include "common/TestRegistry.h"

#include "libCorvanta/Uuid.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteQuery.h"
#include "textExtraction/IndexTermIterator.h"
#include "textExtraction/SqliteSearchIndex.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

// Lets a whole query travel in a QVariant, which the data columns of the table-driven tests need.
// It has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(SearchParser::OrQuery)

namespace {

using FieldQuery = SearchParser::FieldQuery;

// A fixed id, so that each connection the tests open with it gets the same key. A key made from
// another id must be refused, as fileIsEncryptedWithTheLibraryKey() shows.
SqlDatabaseKey libraryKey()
{
    return SqlDatabaseKey(
            Corvanta::Uuid::fromString(QStringLiteral("{6f1c2b0e-1111-4a4a-8b8b-0123456789ab}")));
}

// Lists the title before the abstract, and the tests of field matches rely on that order. Without
// an abstract the field is still listed, with a null text, and createRowContent() leaves it out of
// the row.
SqliteSearchIndex::IndexDocument document(const QString &id, const QString &title,
                                          const QString &abstract = {})
{
    SqliteSearchIndex::IndexDocument doc;
    doc.id = id;
    doc.fields = {{QStringLiteral("title"), title}, {QStringLiteral("abstract"), abstract}};
    return doc;
}

// A term is {field, text, wanted}. An empty field name searches whatever field holds the text, and
// false as the last value excludes documents: {title, neural, true} with {title, net, false} asks
// for titles that have "neural" but not the word "net".
SearchParser::AndQuery allOf(std::initializer_list<FieldQuery> terms)
{
    SearchParser::AndQuery query;
    for (const FieldQuery &term : terms)
        query.append(term);
    return query;
}

// A document has to satisfy just one of the alternatives; within an alternative its terms apply
// together.
SearchParser::OrQuery anyOf(std::initializer_list<SearchParser::AndQuery> alternatives)
{
    SearchParser::OrQuery query;
    for (const SearchParser::AndQuery &alternative : alternatives)
        query.append(alternative);
    return query;
}

// Sorted, so the tests do not depend on the order in which the index returns its matches; expected
// lists must therefore be written in sorted order. Duplicates are kept, so a document returned
// twice fails the comparison.
QStringList idsOf(const QVector<SqliteSearchIndex::DocumentMatch> &matches)
{
    QStringList ids;
    for (const SqliteSearchIndex::DocumentMatch &match : matches)
        ids.append(match.id);
    ids.sort();
    return ids;
}

// Gives the first column of the first row as a number. A failed statement or an empty result gives
// -1, which cannot be mistaken for a count of 0.
int countRows(SqliteDatabase::Pointer db, const QString &sql)
{
    SqliteQuery query(db);
    return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
}

} // namespace

class SqliteSearchIndexTest : public QObject
{
    Q_OBJECT

private:
    // Declared before the index, so it is destroyed after it: the index has closed its file by the
    // time the directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<SqliteSearchIndex> m_index;

    // Reads one page of up to 1000 matches, more than the tests using it ever index, so a second
    // page is not needed. The caller owns the iterator that search() returns.
    QStringList searchIds(const SearchParser::OrQuery &query)
    {
        std::unique_ptr<SqliteSearchIndex::SearchIterator> iterator(m_index->search(query));
        return idsOf(iterator->getResults(1000));
    }

private slots:
    // QtTest runs this before each test function and, for table-driven tests, before each row of
    // data, so rows can index the same ids again and start from an empty index.
    void init()
    {
        m_index.reset(new SqliteSearchIndex(m_dir.filePath(QStringLiteral("search-index.sqlite")),
                                            libraryKey()));
        // The file stays in the directory from one test to the next, so the earlier rows have to
        // go. The last index token is not cleared by this: tokensVocabularyAndCommit() expects it
        // to survive.
        m_index->erase();
    }

    // Closing here keeps two indexes from having the file open at once: the reset() in init()
    // builds the new object before it would delete an old one.
    void cleanup() { m_index.reset(); }

    // A row keeps its field names in one string, separated by spaces, and its texts in a parallel
    // list: the nth name belongs to the nth text. Whatever is dropped must be dropped from both,
    // or the later fields would get the wrong texts.
    void rowPacking()
    {
        SqliteSearchIndex::IndexDocument doc;
        // The empty abstract is left out silently, the nameless field and the one with a space in
        // its name with a warning. If "bad name" were kept, splitting the names would give two
        // entries for one text, and "authors" would no longer line up with "Smith".
        doc.fields = {{QStringLiteral("title"), QStringLiteral("Deep nets")},
                      {QStringLiteral("abstract"), QString()},
                      {QString(), QStringLiteral("lost")},
                      {QStringLiteral("bad name"), QStringLiteral("lost")},
                      {QStringLiteral("authors"), QStringLiteral("Smith")}};
        // Expected messages have to be announced before the call that logs them. The test also
        // fails if one of them does not come, so these lines check the warnings too.
        QTest::ignoreMessage(QtWarningMsg, "Ignoring empty field name");
        QTest::ignoreMessage(QtWarningMsg, "Field names may not contain spaces: \"bad name\"");
        QString names;
        QStringList texts;
        SqliteSearchIndex::createRowContent(doc, &names, &texts);
        QCOMPARE(names, QStringLiteral("title authors"));
        QCOMPARE(texts, QStringList({"Deep nets", "Smith"}));

        // Splits the names the way a reader of the stored row has to, so packing and lookup are
        // checked against each other.
        const SqliteSearchIndex::DocumentContent row {names.split(QLatin1Char(' ')), texts};
        QCOMPARE(SqliteSearchIndex::getFieldContent(row, QStringLiteral("title")),
                 QStringLiteral("Deep nets"));
        QCOMPARE(SqliteSearchIndex::getFieldContent(row, QStringLiteral("authors")),
                 QStringLiteral("Smith"));
        // Field names are compared with their case, and an unknown one gives a null string.
        QVERIFY(SqliteSearchIndex::getFieldContent(row, QStringLiteral("Title")).isNull());

        // Each field has a column of its own; the columns run out only for
        // more fields than any document has.
        SqliteSearchIndex::IndexDocument many;
        // The loop includes its upper limit, so it makes one field more than there are columns.
        // The surplus one, whose number equals fieldColumns, is the one the warning names.
        for (int i = 0; i <= SqliteSearchIndex::fieldColumns; ++i)
            many.fields.append({QStringLiteral("field%1").arg(i), QStringLiteral("v")});
        QTest::ignoreMessage(
                QtWarningMsg,
                qPrintable(QStringLiteral("Too many fields to index; ignoring \"field%1\"")
                                   .arg(SqliteSearchIndex::fieldColumns)));
        names.clear();
        texts.clear();
        SqliteSearchIndex::createRowContent(many, &names, &texts);
        QCOMPARE(texts.size(), SqliteSearchIndex::fieldColumns);
    }

    // With no field named, a word is looked for in each column. The document still comes back
    // once, with one field match for each field that holds the word, title first.
    void matchesMapToTheirFields()
    {
        m_index->index(document(QStringLiteral("d1"), QStringLiteral("Deep nets"),
                                QStringLiteral("about nets")));
        std::unique_ptr<SqliteSearchIndex::SearchIterator> iterator(
                m_index->search(anyOf({allOf({{QString(), QStringLiteral("nets"), true}})})));
        const QVector<SqliteSearchIndex::DocumentMatch> matches = iterator->getResults(30);
        QCOMPARE(matches.size(), 1);
        QCOMPARE(matches.at(0).fieldMatches.size(), 2);
        QCOMPARE(matches.at(0).fieldMatches.at(0).field, QStringLiteral("title"));
        QCOMPARE(matches.at(0).fieldMatches.at(0).text, QStringLiteral("Deep nets"));
        QCOMPARE(matches.at(0).fieldMatches.at(0).snippet, QStringLiteral("Deep <b>nets</b>"));
        QCOMPARE(matches.at(0).fieldMatches.at(1).field, QStringLiteral("abstract"));
        QCOMPARE(matches.at(0).fieldMatches.at(1).snippet, QStringLiteral("about <b>nets</b>"));
    }

    // A phrase is a phrase of one field: the end of one field and the start
    // of the next do not make it.
    void phrasesStayInsideTheirField()
    {
        // Were the two fields searched as one text, "about protein" followed by "folding here"
        // would contain the phrase and this document would be found as well.
        m_index->index(document(QStringLiteral("across"), QStringLiteral("about protein"),
                                QStringLiteral("folding here")));
        m_index->index(document(QStringLiteral("inside"), QStringLiteral("x"),
                                QStringLiteral("protein folding")));
        QCOMPARE(searchIds(anyOf(
                         {allOf({{QString(), QStringLiteral("\"protein folding\""), true}})})),
                 QStringList {"inside"});
    }

    // Without snippets the search tells the same fields of the same
    // documents, and the texts a field term is checked in.
    void searchWithoutSnippetsFindsTheSameFields_data()
    {
        // The names given here must equal the variable names in the QFETCH lines of the test
        // function, which looks the columns up by them.
        QTest::addColumn<SearchParser::OrQuery>("query");
        // Against the three documents indexed below, "nets" is in both fields of d1 and in the
        // abstract of d2.
        QTest::newRow("word") << anyOf({allOf({{QString(), QStringLiteral("nets"), true}})});
        // The prefix also reaches "networks" in the title of d3, which the whole word above does
        // not.
        QTest::newRow("prefix") << anyOf({allOf({{QString(), QStringLiteral("net*"), true}})});
        // The quotes are part of the term and make it a phrase. The title of d1 has it; d2 has
        // "deep about nets", where the words are not adjacent.
        QTest::newRow("phrase") << anyOf(
                {allOf({{QString(), QStringLiteral("\"deep nets\""), true}})});
        // The two words can hit different fields: "deep" is in the title of d1 and "about" in its
        // abstract, while d2 has both in the abstract and d3 has "about" alone.
        QTest::newRow("two alternatives")
                << anyOf({allOf({{QString(), QStringLiteral("deep"), true}}),
                          allOf({{QString(), QStringLiteral("about"), true}})});
        // Read in one MATCH: a term a row lacks adds no field of another row.
        QTest::newRow("alternatives of a word, a phrase and a prefix")
                << anyOf({allOf({{QString(), QStringLiteral("none"), true}}),
                          allOf({{QString(), QStringLiteral("\"deep nets\""), true}}),
                          allOf({{QString(), QStringLiteral("oth*"), true}})});
        // Each alternative adds the fields of its own terms, and only where
        // they are all found.
        QTest::newRow("alternatives of two terms")
                << anyOf({allOf({{QString(), QStringLiteral("deep"), true},
                                 {QString(), QStringLiteral("about"), true}}),
                          allOf({{QString(), QStringLiteral("networks"), true}})});
        // Only d1 qualifies, because d2 has "nets" in its abstract and not in its title.
        QTest::newRow("field term")
                << anyOf({allOf({{QStringLiteral("title"), QStringLiteral("nets"), true}})});
    }

    // Runs the same query with and without snippets and compares the results position by position,
    // so both searches must also give their documents and fields in the same order.
    void searchWithoutSnippetsFindsTheSameFields()
    {
        QFETCH(SearchParser::OrQuery, query);
        m_index->index(document(QStringLiteral("d1"), QStringLiteral("Deep nets"),
                                QStringLiteral("about nets")));
        m_index->index(document(QStringLiteral("d2"), QStringLiteral("other"),
                                QStringLiteral("deep about nets")));
        m_index->index(document(QStringLiteral("d3"), QStringLiteral("networks about"),
                                QStringLiteral("none")));
        std::unique_ptr<SqliteSearchIndex::SearchIterator> complete(m_index->search(query));
        std::unique_ptr<SqliteSearchIndex::SearchIterator> bare(
                m_index->search(query, SqliteSearchIndex::WithoutSnippets));
        const QVector<SqliteSearchIndex::DocumentMatch> expected = complete->getResults(30);
        const QVector<SqliteSearchIndex::DocumentMatch> actual = bare->getResults(30);
        // Two empty results would be equal as well and prove nothing, so a query that finds no
        // document fails here.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(actual.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(actual.at(i).id, expected.at(i).id);
            QCOMPARE(actual.at(i).docId, expected.at(i).docId);
            QCOMPARE(actual.at(i).fieldMatches.size(), expected.at(i).fieldMatches.size());
            for (int field = 0; field < expected.at(i).fieldMatches.size(); ++field) {
                const SqliteSearchIndex::FieldMatch &match = actual.at(i).fieldMatches.at(field);
                QCOMPARE(match.field, expected.at(i).fieldMatches.at(field).field);
                // A search without snippets gives no match positions either, so a snippet cannot
                // be made from its result. A caller that needs one has to search again for the
                // row, as is done below with docId.
                QVERIFY(match.snippet.isNull());
                QVERIFY(match.matches.isEmpty());
            }
        }
        // Asked for its rows, the index gives them with their snippets.
        std::unique_ptr<SqliteSearchIndex::SearchIterator> again(
                m_index->search(query, SqliteSearchIndex::WithSnippets, {expected.last().docId}));
        // The third argument of search() limits it to the given row ids. The query may match
        // several documents, but just the one asked for may come back, with the same fields and
        // snippets as in the complete search.
        const QVector<SqliteSearchIndex::DocumentMatch> one = again->getResults(30);
        QCOMPARE(one.size(), 1);
        QCOMPARE(one.at(0).id, expected.last().id);
        QCOMPARE(one.at(0).fieldMatches.size(), expected.last().fieldMatches.size());
        for (int field = 0; field < one.at(0).fieldMatches.size(); ++field)
            QCOMPARE(one.at(0).fieldMatches.at(field).snippet,
                     expected.last().fieldMatches.at(field).snippet);
    }

    // An index file of the first form (one text column, field offsets
    // beside it) is made again: its old rows and its token go, so the
    // engine indexes every document anew.
    void anIndexOfTheOldFormIsMadeAgain()
    {
        // Closes the index that init() opened; this test works on a file of its own.
        m_index.reset();
        const QString path = m_dir.filePath(QStringLiteral("old-index.sqlite"));
        QVERIFY(writeFirstFormSearchIndex(path, libraryKey()));
        m_index.reset(new SqliteSearchIndex(path, libraryKey()));
        // The token has to go along with the rows. If it stayed, the index would look up to date
        // while holding no documents.
        QVERIFY(m_index->lastIndexToken().isNull());
        QCOMPARE(m_index->count(), 0);
        // Reads the version through the index's own connection, to see that the file now records
        // the current form and will not be made again at the next opening.
        QCOMPARE(countRows(m_index->database(),
                           QStringLiteral("SELECT value FROM SchemaVersion WHERE key = 'version'")),
                 SqliteSearchIndex::schemaVersion);
        QCOMPARE(searchIds(anyOf({allOf({{QString(), QStringLiteral("stale"), true}})})),
                 QStringList());
        m_index->index(document(QStringLiteral("new"), QStringLiteral("Deep nets"),
                                QStringLiteral("about nets")));
        QCOMPARE(searchIds(anyOf({allOf({{QString(), QStringLiteral("nets"), true}})})),
                 QStringList {"new"});
        // The vocabulary is the new rows'.
        std::unique_ptr<IndexTermIterator> terms(m_index->createTermIterator());
        // find() sets a position and is no lookup: for a term that is missing, next() may still
        // succeed with a different one. Hence both outcomes are accepted here, as long as the term
        // is not "glacier".
        terms->find(QStringLiteral("glacier"));
        QVERIFY(!terms->next() || terms->currentTerm() != QLatin1String("glacier"));
        terms->find(QStringLiteral("nets"));
        QVERIFY(terms->next());
        QCOMPARE(terms->currentTerm(), QStringLiteral("nets"));

        // Opened again, the new form stays as it is.
        m_index.reset(new SqliteSearchIndex(path, libraryKey()));
        // Creating the term iterator above waited for the pending commit, so the document was
        // already in the file when the second object opened it. A count of 0 would mean that the
        // current form had been rebuilt too.
        QCOMPARE(m_index->count(), 1);
    }

    // OFFSETS counts UTF-8 bytes from the start of its column; the matches
    // land on the same characters whatever the characters before them and
    // in whatever order the offsets come (the lists of several alternatives
    // follow each other).
    void byteOffsetsMapToCharacters_data()
    {
        // Each row gives the two texts and the words to look for; the byte offsets are worked out
        // in the test itself.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("abstract");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("ascii") << QStringLiteral("protein folding")
                               << QStringLiteral("more protein") << QStringList {"protein"};
        // In the title, "protein" starts at byte 13 but at character 8: the accented letter takes
        // two bytes and the two ideographs three each, while all of them are one UTF-16 unit.
        QTest::newRow("two-byte and three-byte characters")
                << QString::fromUtf8("Caf\u00e9 \u65e5\u672c protein")
                << QString::fromUtf8("na\u00efve protein end") << QStringList {"protein"};
        // The first character takes four bytes and two UTF-16 units, so "protein" is at byte 5 and
        // at position 3. Counting it as one unit would place the match one too early.
        QTest::newRow("surrogate pair before the match")
                << QString::fromUtf8("\U0001F600 protein") << QStringLiteral("x")
                << QStringList {"protein"};
        // In the title, "sediment" at byte 15 is listed before "glacier" at byte 3. A conversion
        // that just walks forward from the last offset would miss the second one.
        QTest::newRow("offsets in falling order")
                << QString::fromUtf8("\u00e9 glacier and sediment")
                << QString::fromUtf8("\u65e5 sediment") << QStringList {"sediment", "glacier"};
    }

    // Makes the offsets by hand and passes them to toFieldMatches() directly, so their order can
    // be chosen freely. The result is checked against positions converted one at a time.
    void byteOffsetsMapToCharacters()
    {
        QFETCH(QString, title);
        QFETCH(QString, abstract);
        QFETCH(QStringList, words);
        QString names;
        QStringList texts;
        SqliteSearchIndex::createRowContent(document(QStringLiteral("d"), title, abstract), &names,
                                            &texts);
        const SqliteSearchIndex::DocumentContent row {names.split(QLatin1Char(' ')), texts};
        // Each word's hits in the order of the words, as OFFSETS lists them
        // after a second alternative's.
        QVector<int> offsets;
        QVector<QPair<int, QPair<int, int>>> expected; // field, start and length
        for (int term = 0; term < words.size(); ++term) {
            const QByteArray word = words.at(term).toUtf8();
            // The columns are walked from last to first, so that field order in the result has to
            // be the work of toFieldMatches() and cannot simply come from the input.
            for (int column = texts.size() - 1; column >= 0; --column) {
                const QString &text = texts.at(column);
                const QByteArray bytes = text.toUtf8();
                for (int at = bytes.indexOf(word); at >= 0; at = bytes.indexOf(word, at + 1)) {
                    // Four numbers describe a hit, as in the output of SQLite's offsets(): column,
                    // term, first byte and length in bytes.
                    offsets += {column, term, at, int(word.size())};
                    // The length is the difference of two converted positions, since byte and
                    // character counts can differ: bytes 13 to 20 become characters 8 to 15, a
                    // length of 7.
                    const int start = SqliteFtsUtils::utf8ToUtf16Pos(text, at);
                    expected.append(
                            {column,
                             {start,
                              SqliteFtsUtils::utf8ToUtf16Pos(text, at + word.size()) - start}});
                }
            }
        }
        QVERIFY(!expected.isEmpty());

        const QVector<SqliteSearchIndex::FieldMatch> made
                = SqliteSearchIndex::toFieldMatches(row, offsets);
        // With false as the last argument the snippet is left out, but unlike in a search without
        // snippets the match positions stay, and fieldSnippet() works from them.
        const QVector<SqliteSearchIndex::FieldMatch> left
                = SqliteSearchIndex::toFieldMatches(row, offsets, false);
        QCOMPARE(left.size(), made.size());
        int found = 0;
        for (int i = 0; i < made.size(); ++i) {
            // Finds the column by its text, which works because the title and the abstract differ
            // in each data row. A new row must keep them different.
            const int column = texts.indexOf(made.at(i).text);
            QCOMPARE(made.at(i).field, row.fieldNames.at(column));
            // In field order.
            QVERIFY(i == 0 || texts.indexOf(made.at(i - 1).text) < column);
            for (const Snippet::Match &match : made.at(i).matches) {
                QVERIFY(expected.contains({column, {match.start, match.length}}));
                QVERIFY(words.contains(made.at(i).text.mid(match.start, match.length)));
                ++found;
            }
            // A match left without its snippet makes the same one later.
            QVERIFY(left.at(i).snippet.isNull());
            QCOMPARE(left.at(i).text, made.at(i).text);
            QCOMPARE(SqliteSearchIndex::fieldSnippet(left.at(i)), made.at(i).snippet);
        }
        // The loop shows that each reported match was expected; the equal count shows that none
        // was lost.
        QCOMPARE(found, expected.size());
    }

    // The rows refer to the two documents indexed in fieldQueries(): "upper" with the title
    // "Neural NET models" and no abstract, and "networks" with the title "Neural networks" and the
    // abstract "mouse study".
    void fieldQueries_data()
    {
        QTest::addColumn<SearchParser::OrQuery>("query");
        QTest::addColumn<QStringList>("ids");
        const QString title = QStringLiteral("title");
        QTest::newRow("whole word, any case")
                << anyOf({allOf({{title, QStringLiteral("net"), true}})}) << QStringList {"upper"};
        QTest::newRow("prefix") << anyOf({allOf({{title, QStringLiteral("net*"), true}})})
                                << QStringList {"networks", "upper"};
        // "net" is a word of the title of "upper", which is dropped. In "networks" it is just the
        // start of a longer word, so that document stays.
        QTest::newRow("field exclusion drops whole words") << anyOf({allOf(
                {{title, QStringLiteral("neural"), true}, {title, QStringLiteral("net"), false}})})
                                                           << QStringList {"networks"};
        // The word is in the abstract of "networks", which does not satisfy a title term.
        QTest::newRow("other field does not count")
                << anyOf({allOf({{title, QStringLiteral("mouse"), true}})}) << QStringList();
        // "upper" comes in by its title through the first alternative and "networks" by its
        // abstract through the second.
        QTest::newRow("alternatives give the union")
                << anyOf({allOf({{title, QStringLiteral("net"), true}}),
                          allOf({{QString(), QStringLiteral("mouse"), true}})})
                << QStringList {"networks", "upper"};
        QTest::newRow("term exclusion")
                << anyOf({allOf({{QString(), QStringLiteral("neural"), true},
                                 {QString(), QStringLiteral("mouse*"), false}})})
                << QStringList {"upper"};
        // Both titles contain "neural", but the excluded phrase needs "networks" right after it,
        // so "upper" remains.
        QTest::newRow("phrase exclusion")
                << anyOf({allOf({{QString(), QStringLiteral("neural"), true},
                                 {QString(), QStringLiteral("\"neural networks\""), false}})})
                << QStringList {"upper"};
        // A hyphen inside a value separates words and does not negate the second one. Read as an
        // exclusion, it would give "upper" instead.
        QTest::newRow("hyphenated value is no exclusion")
                << anyOf({allOf({{QString(), QStringLiteral("neural-networks"), true}})})
                << QStringList {"networks"};
        // The alternative with a title term that SQLite found elsewhere does
        // not let the document through.
        QTest::newRow("field term found only elsewhere")
                << anyOf({allOf({{title, QStringLiteral("mouse"), true}}),
                          allOf({{QString(), QStringLiteral("zebra"), true}})})
                << QStringList();
    }

    void fieldQueries()
    {
        QFETCH(SearchParser::OrQuery, query);
        QFETCH(QStringList, ids);
        m_index->index(document(QStringLiteral("upper"), QStringLiteral("Neural NET models")));
        m_index->index(document(QStringLiteral("networks"), QStringLiteral("Neural networks"),
                                QStringLiteral("mouse study")));
        QCOMPARE(searchIds(query), ids);
    }

    // A page must be filled with documents that satisfy the field condition, not with rows in
    // which the word merely occurs.
    void pagesOfResultsSkipFilteredRows()
    {
        // "common" is in all hundred abstracts but in just the ten titles where i is 0, 10, and so
        // on up to 90.
        for (int i = 0; i < 100; ++i) {
            const QString title
                    = i % 10 == 0 ? QStringLiteral("common title") : QStringLiteral("other title");
            m_index->index(document(QStringLiteral("doc%1").arg(i, 3, 10, QLatin1Char('0')), title,
                                    QStringLiteral("common words")));
        }
        std::unique_ptr<SqliteSearchIndex::SearchIterator> iterator(m_index->search(
                anyOf({allOf({{QStringLiteral("title"), QStringLiteral("common"), true}})})));
        QVERIFY(!iterator->isFinished());
        // Ten matches are fewer than the 30 asked for, so this page has used up the search and the
        // iterator reports its end at once.
        QCOMPARE(iterator->getResults(30).size(), 10);
        QVERIFY(iterator->isFinished());
        QVERIFY(iterator->getResults(30).isEmpty());
        QVERIFY(iterator->error().isEmpty());

        // Pages stop at the maximum and go on where they stopped.
        std::unique_ptr<SqliteSearchIndex::SearchIterator> all(
                m_index->search(anyOf({allOf({{QString(), QStringLiteral("words"), true}})})));
        QCOMPARE(all->getResults(30).size(), 30);
        QVERIFY(!all->isFinished());
        // Asking for no results neither ends the search nor uses up a match; otherwise the total
        // below would fall short of 100.
        QVERIFY(all->getResults(0).isEmpty());
        // Starts with the page already read above; the loop then adds 30, 30 and 10.
        int total = 30;
        while (!all->isFinished())
            total += all->getResults(30).size();
        QCOMPARE(total, 100);
    }

    void documentFoundByTwoAlternativesComesOnceWithAllMatches()
    {
        m_index->index(document(QStringLiteral("both"), QStringLiteral("heart and lung")));
        m_index->index(document(QStringLiteral("heart"), QStringLiteral("heart only")));
        std::unique_ptr<SqliteSearchIndex::SearchIterator> iterator(
                m_index->search(anyOf({allOf({{QString(), QStringLiteral("heart"), true}}),
                                       allOf({{QString(), QStringLiteral("lung"), true}})})));
        const QVector<SqliteSearchIndex::DocumentMatch> matches = iterator->getResults(30);
        // idsOf() keeps duplicates, so a second "both" would show up here.
        QCOMPARE(idsOf(matches), (QStringList {"both", "heart"}));
        for (const SqliteSearchIndex::DocumentMatch &match : matches) {
            // The order of the two matches is left open, so the document is picked by its id. Its
            // one snippet must mark the words of both alternatives.
            if (match.id == QLatin1String("both"))
                QCOMPARE(match.fieldMatches.at(0).snippet,
                         QStringLiteral("<b>heart</b> and <b>lung</b>"));
        }
    }

    // Exclusions say what to leave out of a result but give nothing to look up. Such a query is
    // finished before the first page is read, and it has an error text instead of just finding
    // nothing.
    void queryWithNothingToMatchReportsIt()
    {
        m_index->index(document(QStringLiteral("d1"), QStringLiteral("mouse")));
        const QString title = QStringLiteral("title");
        for (const SearchParser::OrQuery &query :
             {anyOf({allOf({{QString(), QStringLiteral("mouse"), false}})}),
              anyOf({allOf({{title, QStringLiteral("mouse"), false}})}), SearchParser::OrQuery()}) {
            std::unique_ptr<SqliteSearchIndex::SearchIterator> iterator(m_index->search(query));
            QVERIFY(iterator->isFinished());
            QVERIFY(iterator->getResults(30).isEmpty());
            QCOMPARE(iterator->error(), SqliteFtsUtils::noTermError());
        }
        // An exclusion-only alternative beside a good one is left out.
        QCOMPARE(searchIds(anyOf({allOf({{QString(), QStringLiteral("cat"), false}}),
                                  allOf({{QString(), QStringLiteral("mouse"), true}})})),
                 QStringList {"d1"});
    }

    // Indexing a known id again must replace its entry in both tables and in the vocabulary.
    // Leftover text would make d1 turn up for words it no longer has.
    void reindexingReplacesTheFullTextRow()
    {
        m_index->index(document(QStringLiteral("d1"), QStringLiteral("first words")));
        m_index->index(document(QStringLiteral("d2"), QStringLiteral("other")));
        m_index->index(document(QStringLiteral("d1"), QStringLiteral("second words")));
        SqliteDatabase::Pointer db = m_index->database();
        QCOMPARE(m_index->count(), 2);
        QCOMPARE(countRows(db, QStringLiteral("SELECT COUNT(*) FROM DocumentFullText")), 2);
        // The vocabulary (read after the pending commit) no longer holds the old text.
        std::unique_ptr<IndexTermIterator> terms(m_index->createTermIterator());
        terms->find(QStringLiteral("first"));
        // The remaining words include "other" and "second", so next() succeeds from the place
        // where "first" would be, but with another term.
        QVERIFY(terms->next());
        QVERIFY(terms->currentTerm() != QLatin1String("first"));
        // The tables are tied together by docid. Equal counts alone would not show a replaced row
        // that had lost its partner; the join does.
        QCOMPARE(countRows(db,
                           QStringLiteral("SELECT COUNT(*) FROM Documents JOIN DocumentFullText "
                                          "ON Documents.docid = DocumentFullText.docid")),
                 2);
        QCOMPARE(searchIds(anyOf({allOf({{QString(), QStringLiteral("first"), true}})})),
                 QStringList());
        QCOMPARE(searchIds(anyOf({allOf({{QString(), QStringLiteral("second"), true}})})),
                 QStringList {"d1"});

        m_index->remove(QStringLiteral("d1"));
        // Removing an id that is not in the index changes nothing, so the count falls by one for
        // the two calls.
        m_index->remove(QStringLiteral("unknown"));
        QCOMPARE(m_index->count(), 1);
        QCOMPARE(countRows(db, QStringLiteral("SELECT COUNT(*) FROM DocumentFullText")), 1);
    }

    // A document without text is still counted as indexed. Searching for "title" shows that the
    // names of fields are not part of the searchable text.
    void emptyDocumentNeverMatches()
    {
        SqliteSearchIndex::IndexDocument empty;
        empty.id = QStringLiteral("empty");
        empty.fields = {{QStringLiteral("title"), QString()}};
        m_index->index(empty);
        QCOMPARE(m_index->count(), 1);
        QCOMPARE(searchIds(anyOf({allOf({{QString(), QStringLiteral("title"), true}})})),
                 QStringList());
    }

    // The index's writes are committed by its own thread: while the thread
    // that indexed is busy and runs no events, another connection still sees
    // them within the commit delay.
    void commitsWhileTheIndexingThreadIsBusy()
    {
        const QString path = m_dir.filePath(QStringLiteral("search-index.sqlite"));
        m_index->index(document(QStringLiteral("a"), QStringLiteral("theory of nets")));
        m_index->index(document(QStringLiteral("b"), QStringLiteral("network theory")));
        const SqlDatabaseKey key = libraryKey();
        // A connection of its own sees just what has been committed, unlike m_index->database(),
        // which is the index's own connection.
        SqliteDatabase::Pointer reader = SqliteDatabase::create(path, SqliteDatabase::ReadOnly, &key);
        QVERIFY(reader && reader->isReallyOpen());
        QElapsedTimer waited;
        waited.start();
        int seen = 0;
        // Sleeping instead of waiting in an event loop keeps this thread from running events, so a
        // commit that depended on them would not come. A failed read gives -1 and is simply tried
        // again until three seconds have passed.
        while (waited.elapsed() < 3000) {
            seen = countRows(reader, QStringLiteral("SELECT COUNT(*) FROM Documents"));
            if (seen == 2)
                break;
            QThread::msleep(20);
        }
        QCOMPARE(seen, 2);
        // The writes stay the index's own.
        QCOMPARE(searchIds(anyOf({allOf({{QString(), QStringLiteral("theory"), true}})})),
                 (QStringList {"a", "b"}));
    }

    // Each document takes the row id of its full-text row, while the commit
    // thread is busy writing the segments of the documents before it: every
    // one indexed under that load is found by its own word.
    void documentsIndexedWhileCommitsRunAreFound()
    {
        // The fixed seed gives the same words in each run.
        QRandomGenerator words(5);
        // Written by this thread and read by the other, hence atomic.
        std::atomic<bool> indexing {true};
        // Each term iterator waits for a commit of what is pending.
        std::thread committer([&] {
            while (indexing) {
                // The iterator is dropped at once; creating it is what matters, as that forces the
                // commit.
                std::unique_ptr<IndexTermIterator>(m_index->createTermIterator());
                QThread::msleep(10);
            }
        });
        const int documents = 600;
        for (int i = 0; i < documents; ++i) {
            QStringList text {QStringLiteral("own%1").arg(i)};
            // Each document has its own word and 100 drawn from 20000, so the index has many
            // segments' worth of terms to write while further documents arrive.
            for (int word = 0; word < 100; ++word)
                text.append(QStringLiteral("w%1").arg(words.bounded(20000)));
            m_index->index(document(QStringLiteral("d%1").arg(i), text.join(QLatin1Char(' '))));
        }
        indexing = false;
        // Has to be reached once the thread has started. A failing QVERIFY or QCOMPARE returns
        // from the function, and destroying a thread that was not joined ends the program, so the
        // checks come after this line.
        committer.join();

        QCOMPARE(m_index->count(), documents);
        QStringList missing;
        for (int i = 0; i < documents; ++i) {
            const QStringList found = searchIds(anyOf({allOf({{QString(), QStringLiteral("own%1").arg(i), true}})}));
            // The search must give exactly this one document. Terms are whole words, so "own1"
            // does not also find "own10". Failures are collected, so the final comparison lists
            // them together.
            if (found != QStringList {QStringLiteral("d%1").arg(i)})
                missing.append(QStringLiteral("d%1").arg(i));
        }
        QCOMPARE(missing, QStringList());
    }

    void tokensVocabularyAndCommit()
    {
        // The token is binary data, so its length is given: two control bytes and five letters.
        m_index->setLastIndexToken(QByteArray("\x01\x02token", 7));
        m_index->index(document(QStringLiteral("a"), QStringLiteral("theory of nets")));
        m_index->index(document(QStringLiteral("b"), QStringLiteral("network theory")));
        std::unique_ptr<IndexTermIterator> terms(m_index->createTermIterator());
        terms->find(QStringLiteral("theory"));
        QVERIFY(terms->next());
        QCOMPARE(terms->currentTerm(), QStringLiteral("theory"));
        // The number of documents with the term: "theory" is in both.
        QCOMPARE(terms->frequency(), 2);
        // The tokenizer lowers the case, drops the accent and splits at the hyphen.
        QCOMPARE(m_index->tokenize(QStringLiteral("Über-Zeit"), SqliteFtsUtils::Tokens),
                 (QStringList {QStringLiteral("uber"), QStringLiteral("zeit")}));
        terms.reset();

        // Erasing removes the documents but keeps the token, which is still there after the file
        // has been closed and opened again.
        m_index->erase();
        QCOMPARE(m_index->count(), 0);
        m_index.reset();
        SqliteSearchIndex reopened(m_dir.filePath(QStringLiteral("search-index.sqlite")),
                                   libraryKey());
        QCOMPARE(reopened.lastIndexToken(), QByteArray("\x01\x02token", 7));
    }

    void fileIsEncryptedWithTheLibraryKey()
    {
        m_index->index(document(QStringLiteral("secret"), QStringLiteral("confidential note")));
        // Closed first, so that no connection is working on the file while its raw bytes are read.
        m_index.reset();
        const QString path = m_dir.filePath(QStringLiteral("search-index.sqlite"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An unencrypted SQLite file starts with a fixed text of 16 bytes, including the closing
        // zero, which is why the length is passed below. The later readAll() goes on after these
        // bytes.
        const QByteArray head = file.read(16);
        QVERIFY(!head.startsWith(QByteArray("SQLite format 3\0", 16)));
        QVERIFY(!file.readAll().contains("confidential"));
        file.close();

        SqliteDatabase::Pointer wrongKey = SqliteDatabase::create();
        const SqlDatabaseKey otherKey(Corvanta::Uuid::fromString(
                QStringLiteral("{00000000-1111-4a4a-8b8b-0123456789ab}")));
        // Opening must already fail with the wrong key, even though the two ids differ in their
        // first group alone.
        QVERIFY(!wrongKey->open(path, SqliteDatabase::ReadWrite, &otherKey));
    }
};

CORVANTA_TEST_CLASS(SqliteSearchIndexTest)
#include "tst_SqliteSearchIndex.moc"
