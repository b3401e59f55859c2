/*
 * Exercises the page index on a real file in a temporary directory: storing files and pages,
 * searching, fetching snippets, replacing and removing text, and encryption on disk. Before each
 * test init opens the index, empties it and stores the same four pages of two files, and cleanup
 * closes it again, so the expected counts and page lists all start from that stock. Searches go
 * through an iterator that hands out matches in portions and adds snippets in a separate step.
 * Some tests also query the tables directly to see what the index leaves behind.
 */
#include "common/TestRegistry.h"

#include "libCorvanta/Uuid.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteQuery.h"
#include "textExtraction/IndexTermIterator.h"
#include "textExtraction/SqliteFtsUtils.h"
#include "textExtraction/SqliteFullTextIndex.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The key is the same at each call, because init reopens the file that an earlier test wrote with
// it.
SqlDatabaseKey indexKey()
{
    return SqlDatabaseKey(
            Corvanta::Uuid::fromString(QStringLiteral("{6f1c2b0e-2222-4a4a-8b8b-0123456789ab}")));
}

// Returns -1 when the query fails or has no row, so that a broken statement cannot pass for a
// count of 0.
int countOf(SqliteDatabase::Pointer db, const QString &sql)
{
    SqliteQuery query(db);
    return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
}

} // namespace

class SqliteFullTextIndexTest : public QObject
{
    Q_OBJECT

private:
    // Declared before the index, so it is destroyed after it: the database is closed before the
    // directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<SqliteFullTextIndex> m_index;

    // Lists hits as "path:page". They are sorted because the order of the results is not under
    // test, but duplicates are kept, so a page reported twice makes the comparison fail.
    QStringList pagesFound(const QString &expression)
    {
        std::unique_ptr<SqliteFullTextIndex::SearchIterator> iterator(
                m_index->searchPages(expression));
        QStringList pages;
        for (const SqliteFullTextIndex::PageMatch &match : iterator->getResults(1000))
            pages.append(
                    QStringLiteral("%1:%2").arg(m_index->path(match.fileId)).arg(match.pageNumber));
        pages.sort();
        return pages;
    }

private slots:
    void init()
    {
        m_index.reset(new SqliteFullTextIndex(m_dir.filePath(QStringLiteral("pages-index.sqlite")),
                                              indexKey()));
        // The directory outlives the single test, so the file still holds what the previous one
        // stored.
        m_index->erase();
        const int a = m_index->fileId(QStringLiteral("a.pdf"));
        m_index->indexPage(a, 0, QStringLiteral("heart attack in mice"));
        m_index->indexPage(a, 1, QStringLiteral("lung disease and a mouse model"));
        const int b = m_index->fileId(QStringLiteral("b.pdf"));
        m_index->indexPage(b, 0, QStringLiteral("heart and lung"));
        // A page without text gets a row as well, which is why the full-text table counts four.
        m_index->indexPage(b, 1, QString());
    }

    void cleanup() { m_index.reset(); }

    void files()
    {
        const int id = m_index->fileId(QStringLiteral("new.pdf"));
        // The first call registers the path, later ones return the same id.
        QCOMPARE(m_index->fileId(QStringLiteral("new.pdf")), id);
        QCOMPARE(m_index->path(id), QStringLiteral("new.pdf"));
        QCOMPARE(m_index->fileTimestamp(id), 0u);
        QVERIFY(m_index->fileSha1(id).isEmpty());
        // The value is above 2147483647, so it comes back intact only if it is not squeezed
        // through a signed 32-bit int.
        m_index->updateTimestamp(id, 4000000000u);
        m_index->updateSha1(id, QStringLiteral("3fa9"));
        QCOMPARE(m_index->fileTimestamp(id), 4000000000u);
        QCOMPARE(m_index->fileSha1(id), QStringLiteral("3fa9"));
        // For an unknown id the path and the hash are null, whereas a known file without a hash
        // merely has an empty one. The final count of three shows that these lookups register
        // nothing.
        QVERIFY(m_index->path(id + 100).isNull());
        QVERIFY(m_index->fileSha1(id + 100).isNull());
        QCOMPARE(m_index->fileTimestamp(id + 100), 0u);
        QCOMPARE(m_index->fileIds().size(), 3);
    }

    void search_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("and") << "heart lung" << QStringList {"b.pdf:0"};
        // Read as (heart AND attack) OR (lung AND disease). Page b.pdf:0 has "heart" and "lung"
        // but neither pair, so it is missing.
        QTest::newRow("or binds weaker than and")
                << "heart attack OR lung disease" << QStringList {"a.pdf:0", "a.pdf:1"};
        QTest::newRow("not prefix") << "heart NOT mice*" << QStringList {"b.pdf:0"};
        QTest::newRow("not phrase") << "lung NOT \"mouse model\"" << QStringList {"b.pdf:0"};
        QTest::newRow("phrase") << "\"mouse model\"" << QStringList {"a.pdf:1"};
        // b.pdf:0 holds both words and is found by each alternative, yet may be listed once.
        QTest::newRow("page found by two alternatives once")
                << "heart OR lung" << QStringList {"a.pdf:0", "a.pdf:1", "b.pdf:0"};
        QTest::newRow("alternatives of a phrase, a prefix and a word")
                << "\"mouse model\" OR hea* OR disease"
                << QStringList {"a.pdf:0", "a.pdf:1", "b.pdf:0"};
        // The exclusion covers "heart" alone: b.pdf:0 drops out because of "lung", while a.pdf:1
        // comes in through "model" although it contains "lung".
        QTest::newRow("exclusion in one alternative")
                << "heart NOT lung OR model" << QStringList {"a.pdf:0", "a.pdf:1"};
        // Were "NOT heart" run by itself, the empty page b.pdf:1 would qualify too.
        QTest::newRow("exclusion-only alternative left out")
                << "NOT heart OR mouse" << QStringList {"a.pdf:1"};
    }

    void search()
    {
        QFETCH(QString, expression);
        QFETCH(QStringList, pages);
        QCOMPARE(pagesFound(expression), pages);
    }

    void searchWithNothingToMatchReportsIt()
    {
        // An empty query and one with only exclusions end alike: finished at once, no results, and
        // an error that tells this apart from a search without hits.
        for (const QString &expression : {QString(), QStringLiteral("NOT heart")}) {
            std::unique_ptr<SqliteFullTextIndex::SearchIterator> iterator(
                    m_index->searchPages(expression));
            QVERIFY(iterator->isFinished());
            QVERIFY(iterator->getResults(30).isEmpty());
            QCOMPARE(iterator->error(), SqliteFtsUtils::noTermError());
        }
    }

    void snippets()
    {
        std::unique_ptr<SqliteFullTextIndex::SearchIterator> iterator(
                m_index->searchPages(QStringLiteral("heart OR lung")));
        // Three pages match. The first portion takes two, so the iterator is not finished; the
        // second asks for more than remain and ends it.
        QVector<SqliteFullTextIndex::PageMatch> matches = iterator->getResults(2);
        QCOMPARE(matches.size(), 2);
        QVERIFY(!iterator->isFinished());
        matches += iterator->getResults(30);
        QVERIFY(iterator->isFinished());
        for (const SqliteFullTextIndex::PageMatch &match : qAsConst(matches))
            QVERIFY(match.snippet.isNull());
        // Fills the snippets into the given matches in place; until then they are null. An empty
        // list is accepted and stays empty.
        iterator->addSnippetsToMatches(&matches);
        QStringList snippets;
        for (const SqliteFullTextIndex::PageMatch &match : qAsConst(matches))
            snippets.append(match.snippet);
        snippets.sort();
        QCOMPARE(snippets,
                 (QStringList {QStringLiteral("<b>heart</b> and <b>lung</b>"),
                               QStringLiteral("<b>heart</b> attack in mice"),
                               QStringLiteral("<b>lung</b> disease and a mouse model")}));

        QVector<SqliteFullTextIndex::PageMatch> none;
        iterator->addSnippetsToMatches(&none);
        QVERIFY(none.isEmpty());
    }

    void reindexedPageReplacesItsText()
    {
        const int a = m_index->fileId(QStringLiteral("a.pdf"));
        m_index->indexPage(a, 0, QStringLiteral("replacement text"));
        SqliteDatabase::Pointer db = m_index->database();
        // Still four rows: the new text takes the place of the old one. The term table must forget
        // "attack" as well, since no other page contains it.
        QCOMPARE(countOf(db, QStringLiteral("SELECT COUNT(*) FROM PageFullText")), 4);
        QCOMPARE(countOf(db,
                           QStringLiteral("SELECT COUNT(*) FROM PageTerms WHERE term = 'attack'")),
                 0);
        QCOMPARE(pagesFound(QStringLiteral("attack")), QStringList());
        QCOMPARE(pagesFound(QStringLiteral("replacement")), QStringList {"a.pdf:0"});

        std::unique_ptr<IndexTermIterator> terms(m_index->createTermIterator());
        terms->find(QStringLiteral("heart"));
        QVERIFY(terms->next());
        QCOMPARE(terms->currentTerm(), QStringLiteral("heart"));
        // "heart" was on two pages and is now only on b.pdf:0.
        QCOMPARE(terms->frequency(), 1);
    }

    void removeAndErase()
    {
        SqliteDatabase::Pointer db = m_index->database();
        const int a = m_index->fileId(QStringLiteral("a.pdf"));
        const int b = m_index->fileId(QStringLiteral("b.pdf"));
        // Removing a file takes its two pages out of both tables, leaving the two of b.pdf.
        m_index->removePath(a);
        QCOMPARE(countOf(db, QStringLiteral("SELECT COUNT(*) FROM Pages")), 2);
        QCOMPARE(countOf(db, QStringLiteral("SELECT COUNT(*) FROM PageFullText")), 2);
        QCOMPARE(pagesFound(QStringLiteral("mouse")), QStringList());

        // Clearing drops the texts but keeps the file and its id.
        m_index->clearPages(b);
        QCOMPARE(countOf(db, QStringLiteral("SELECT COUNT(*) FROM PageFullText")), 0);
        QCOMPARE(m_index->fileIds(), QList<int> {b});

        m_index->erase();
        QVERIFY(m_index->fileIds().isEmpty());
        // Ids are not counted from the start again after erasing: the path registered anew gets
        // one above b.
        QVERIFY(m_index->fileId(QStringLiteral("a.pdf")) > b);
    }

    void fileIsEncryptedWithTheLibraryKey()
    {
        // The index has to be closed first, so that the raw bytes are read from a finished file.
        m_index.reset();
        QFile file(m_dir.filePath(QStringLiteral("pages-index.sqlite")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // An unencrypted SQLite file begins with these 16 bytes. The length is given because the
        // last one is a null byte, at which a plain C string would end.
        QVERIFY(!bytes.startsWith(QByteArray("SQLite format 3\0", 16)));
        QVERIFY(!bytes.contains("attack"));
    }
};

CORVANTA_TEST_CLASS(SqliteFullTextIndexTest)
#include "tst_SqliteFullTextIndex.moc"
