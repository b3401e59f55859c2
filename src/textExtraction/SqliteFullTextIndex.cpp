/*
 * Keeps the text of document pages in an SQLite full-text index and searches it. Each page has a
 * text row in PageFullText and a Pages row that ties its docid to a file and page number; the two
 * are written together, and deleting the Pages row removes the text through a trigger. The methods
 * that need the database get it from one function, which opens it and creates the schema on first
 * use. A search hands out its rows in batches through an iterator. Snippets are made in a second
 * step that runs the expression again on the pages found.
 */
#include "SqliteFullTextIndex.h"

#include "shared/sqlite/SqlTransaction.h"
#include "shared/sqlite/SqliteQuery.h"
#include "textExtraction/Snippet.h"
#include "textExtraction/SqliteFtsUtils.h"
#include "textExtraction/SqliteIndexTermIterator.h"

#include <QDebug>
#include <QHash>

#include <algorithm>

namespace {

// The statement of the alternatives of a search: a page found by several
// comes once, in docid order.
QString pageSearchSql(const QVector<SqliteFtsUtils::MatchAlternative> &alternatives)
{
    // getResults reads the columns by position, so their order must stay fileId, pageNumber,
    // docid. UNION drops the repeated row of a page that two alternatives find, which works
    // because the rows hold nothing specific to an alternative.
    QString sql = SqliteFtsUtils::alternativesStatement(
            alternatives,
            QStringLiteral("SELECT fileId, pageNumber, pages.docid AS docid FROM Pages "
                           "JOIN PageFullText ON pages.docid = PageFullText.docid WHERE text MATCH "
                           ":query%1"),
            QStringLiteral(" AND pages.docid NOT IN (SELECT docid FROM PageFullText WHERE text "
                           "MATCH :excluded%1)"),
            QStringLiteral("UNION"));
    if (alternatives.size() > 1)
        sql += QLatin1String(" ORDER BY docid");
    return sql;
}

} // namespace

// The iterator owns the query, which may be null, but not the index: the index must outlive it, as
// snippets are made through it. The text kept is the search as it was given, since the snippet
// step parses it again.
SqliteFullTextIndex::SearchIterator::SearchIterator(SqliteFullTextIndex *index, SqliteQuery *query,
                                                    const QString &queryText)
    : m_index(index)
    , m_query(query)
    , m_queryText(queryText)
{ }

SqliteFullTextIndex::SearchIterator::~SearchIterator()
{
    delete m_query;
}

QVector<SqliteFullTextIndex::PageMatch> SqliteFullTextIndex::SearchIterator::getResults(int maximum)
{
    return SqliteFullTextIndex::getResults(m_query, maximum);
}

bool SqliteFullTextIndex::SearchIterator::isFinished() const
{
    // A search that failed before its query was created has no query and counts as finished, so a
    // loop over the results ends at once.
    return !m_query || !m_query->hasActiveQuery();
}

void SqliteFullTextIndex::SearchIterator::addSnippetsToMatches(QVector<PageMatch> *matches)
{
    m_index->addSnippetsToMatches(m_queryText, matches);
}

// Nothing is opened here; the first method that calls database() does that.
SqliteFullTextIndex::SqliteFullTextIndex(const QString &path, const SqlDatabaseKey &key)
    : m_path(path)
    , m_key(key)
    , m_database(SqliteDatabase::create())
{ }

SqliteFullTextIndex::~SqliteFullTextIndex()
{
    m_database.reset();
}

SqliteDatabase::Pointer SqliteFullTextIndex::database()
{
    // Every method comes through here, so an open connection is returned before any other work. On
    // failure the returned pointer is still set but the database is not open, and the next call
    // tries again.
    if (m_database->isReallyOpen())
        return m_database;
    // Asked before the file is touched: with another query syntax the searches would run but find
    // the wrong pages, so the index stays closed.
    if (!SqliteFtsUtils::hasStandardQuerySyntax()) {
        qWarning() << "Failed to open index" << m_path << SqliteFtsUtils::querySyntaxError();
        return m_database;
    }
    // Open but not usable: the old connection has to go before a new attempt.
    if (m_database->isOpen())
        m_database->close();
    if (!m_database->open(m_path, SqliteDatabase::ReadWrite | SqliteDatabase::Create, &m_key)) {
        qWarning() << "Failed to open index" << m_path;
        return m_database;
    }

    SqliteQuery query(m_database);
    // Snippets read the text of the pages found; kept decrypted in memory,
    // they are not decrypted again for the next query.
    query.exec(QStringLiteral("PRAGMA cache_size = %1").arg(SqliteFtsUtils::indexCacheSize));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS SchemaVersion (key VARCHAR PRIMARY KEY, "
                              "value INTEGER NOT NULL)"));
    // A version above 0 means that the tables exist. A new file has no such row, so the code goes
    // on to create them.
    if (query.exec(QStringLiteral("SELECT value FROM SchemaVersion WHERE key = 'version'"))
        && query.next() && query.value(0).toInt() > 0) {
        return m_database;
    }
    SqlTransaction transaction(m_database);
    // The Pages row is what leads to a text: its unique docid is the row number in PageFullText,
    // and the trigger removes that row with it. PageTerms stores nothing itself; fts4aux lists the
    // terms of the full-text table.
    const QStringList schema = {
            QStringLiteral("CREATE TABLE Files (id INTEGER PRIMARY KEY AUTOINCREMENT,path VARCHAR "
                           "NOT NULL,"
                           "timestamp INTEGER NULL,sha1 VARCHAR NULL)"),
            QStringLiteral(
                    "CREATE TABLE Pages (fileId INTEGER NOT NULL,pageNumber INTEGER NOT NULL,"
                    "docid INTEGER UNIQUE NOT NULL,PRIMARY KEY (fileId, pageNumber),"
                    "FOREIGN KEY (fileId) REFERENCES files(id) ON DELETE CASCADE)"),
            QStringLiteral("CREATE VIRTUAL TABLE PageFullText USING fts4(text, tokenize=%1)")
                    .arg(SqliteFtsUtils::STANDARD_TOKENIZER),
            QStringLiteral("CREATE TRIGGER Pages_Delete BEFORE DELETE ON Pages BEGIN "
                           "  DELETE FROM PageFullText WHERE docid = old.docid;END"),
            QStringLiteral("CREATE VIRTUAL TABLE PageTerms USING fts4aux(PageFullText)"),
    };
    for (const QString &statement : schema)
        query.exec(statement);
    // Written after the tables, because this row makes later openings skip the schema.
    query.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO SchemaVersion (key, value) VALUES ('version', :value)"));
    query.bindValue(":value", 1);
    query.exec();
    if (!transaction.end())
        qWarning() << "Could not create the schema of index" << m_path;
    return m_database;
}

// Returns the id of a path and adds the path when it is new. Files.path has no UNIQUE constraint,
// so looking first is what keeps one row per path. 0 means failure; SQLite numbers the rows from
// 1.
int SqliteFullTextIndex::fileId(const QString &path)
{
    SqliteQuery query(database());
    query.prepare(QStringLiteral("SELECT id FROM Files WHERE path = :path"));
    query.bindValue(":path", path);
    if (query.exec() && query.next())
        return query.value(0).toInt();
    query.prepare(QStringLiteral("INSERT INTO Files (id, path) VALUES (NULL, :path)"));
    query.bindValue(":path", path);
    if (!query.exec())
        return 0;
    // The connection remembers only its latest insert, so the id has to be read before anything
    // else is inserted.
    return int(m_database->lastInsertRowId());
}

QString SqliteFullTextIndex::path(int fileId)
{
    SqliteQuery query(database());
    query.prepare(QStringLiteral("SELECT path FROM Files WHERE id = :fileId"));
    query.bindValue(":fileId", fileId);
    if (query.exec() && query.next())
        return query.value(0).toString();
    return QString();
}

unsigned int SqliteFullTextIndex::fileTimestamp(int fileId)
{
    SqliteQuery query(database());
    query.prepare(QStringLiteral("SELECT timestamp FROM Files WHERE id = :fileId"));
    query.bindValue(":fileId", fileId);
    // Read as 64 bits because an unsigned value such as 3000000000 does not fit an int. An unknown
    // file gives 0, and so does a new one, whose timestamp is still NULL.
    if (query.exec() && query.next())
        return static_cast<unsigned int>(query.value(0).toLongLong());
    return 0;
}

void SqliteFullTextIndex::updateTimestamp(int fileId, unsigned int timestamp)
{
    SqliteQuery query(database());
    query.prepare(QStringLiteral("UPDATE Files SET timestamp = :timestamp WHERE id = :fileId"));
    query.bindValue(":timestamp", timestamp);
    query.bindValue(":fileId", fileId);
    query.exec();
}

QString SqliteFullTextIndex::fileSha1(int fileId)
{
    SqliteQuery query(database());
    query.prepare(QStringLiteral("SELECT sha1 FROM Files WHERE id = :fileId"));
    query.bindValue(":fileId", fileId);
    // An empty string stands for an unknown id or a failed query.
    if (query.exec() && query.next())
        return query.value(0).toString();
    return QString();
}

void SqliteFullTextIndex::updateSha1(int fileId, const QString &sha1)
{
    SqliteQuery query(database());
    query.prepare(QStringLiteral("UPDATE Files SET sha1 = :sha1 WHERE id = :fileId"));
    query.bindValue(":sha1", sha1);
    query.bindValue(":fileId", fileId);
    query.exec();
}

void SqliteFullTextIndex::clearPages(int fileId)
{
    SqliteQuery query(database());
    // The trigger on Pages deletes the texts as well. The Files row stays with its id, timestamp
    // and sha1.
    query.prepare(QStringLiteral("DELETE FROM Pages WHERE fileId = :fileId"));
    query.bindValue(":fileId", fileId);
    query.exec();
}

void SqliteFullTextIndex::removePath(int fileId)
{
    SqliteQuery query(database());
    // Only the Files row is named here. Its pages follow through ON DELETE CASCADE and their texts
    // through the trigger; SQLite obeys the cascade only while foreign keys are enabled on the
    // connection.
    query.prepare(QStringLiteral("DELETE FROM Files WHERE id = :fileId"));
    query.bindValue(":fileId", fileId);
    query.exec();
}

void SqliteFullTextIndex::indexPage(int fileId, int pageNumber, const QString &text)
{
    SqliteQuery query(database());
    // The old page goes first, through the trigger that also deletes its
    // full-text row; a replacing insert would skip the trigger.
    query.prepare(QStringLiteral(
            "DELETE FROM Pages WHERE fileId = :fileId AND pageNumber = :pageNumber"));
    query.bindValue(":fileId", fileId);
    query.bindValue(":pageNumber", pageNumber);
    query.exec();

    // The text goes in first because SQLite picks the docid here and the Pages row needs it. If
    // this insert fails, the page is not in the index, as its old rows are already gone.
    query.prepare(QStringLiteral("INSERT INTO PageFullText (text) VALUES (:text)"));
    query.bindValue(":text", text);
    if (!query.exec())
        return;
    // Must be read before the insert into Pages, which replaces the connection's last row id.
    const qint64 docId = m_database->lastInsertRowId();

    query.prepare(QStringLiteral(
            "INSERT INTO Pages (fileId, pageNumber, docId) VALUES (:fileId, :pageNumber, :docId)"));
    query.bindValue(":fileId", fileId);
    query.bindValue(":pageNumber", pageNumber);
    query.bindValue(":docId", docId);
    if (!query.exec()) {
        // A text without its Pages row could never be found or removed.
        query.prepare(QStringLiteral("DELETE FROM PageFullText WHERE docid = :docId"));
        query.bindValue(":docId", docId);
        query.exec();
    }
}

// Starts a search and returns an iterator in every case, never null; the caller has to delete it.
// A failure is reported in its m_error, so that must be checked to tell a failed search from one
// without results.
SqliteFullTextIndex::SearchIterator *SqliteFullTextIndex::searchPages(const QString &expression)
{
    auto *iterator = new SearchIterator(this, nullptr, expression);
    SqliteDatabase::Pointer db = database();
    if (!db->isReallyOpen()) {
        iterator->m_error = SqliteFtsUtils::hasStandardQuerySyntax()
                ? QStringLiteral("Failed to open index")
                : SqliteFtsUtils::querySyntaxError();
        return iterator;
    }
    const QVector<SqliteFtsUtils::MatchAlternative> alternatives
            = SqliteFtsUtils::parseMatchExpression(expression);
    // This happens for an empty text and for one that only excludes, such as "NOT heart".
    if (alternatives.isEmpty()) {
        iterator->m_error = SqliteFtsUtils::noTermError();
        return iterator;
    }
    // A page found by several alternatives comes once either way.
    const QVector<SqliteFtsUtils::MatchAlternative> matched
            = SqliteFtsUtils::joinAlternatives(alternatives);
    // The statement and the bound values must come from the same list, the joined one. "heart OR
    // stroke" runs as one MATCH on :query0, while "heart attack OR stroke" stays two SELECTs on
    // :query0 and :query1.
    iterator->m_query = new SqliteQuery(db);
    if (!iterator->m_query->prepare(pageSearchSql(matched))
        || !SqliteFtsUtils::bindAlternatives(iterator->m_query, matched)
        || !iterator->m_query->exec()) {
        iterator->m_error = db->errorText();
    }
    return iterator;
}

QVector<SqliteFullTextIndex::PageMatch> SqliteFullTextIndex::getResults(SqliteQuery *query,
                                                                        int maximum)
{
    QVector<PageMatch> matches;
    if (maximum <= 0 || !query)
        return matches;
    // The size is tested before next(), since next() moves to a new row: in the other order the
    // first row after a full batch would be fetched and lost. With a maximum of 2, three rows come
    // as 2 and then 1.
    while (matches.size() < maximum && query->hasActiveQuery() && query->next()) {
        PageMatch match;
        match.fileId = query->value(0).toInt();
        match.pageNumber = query->value(1).toInt();
        match.docId = query->value(2).toInt();
        matches.append(match);
    }
    return matches;
}

// Fills in docId from file and page number, replacing any old value. addSnippetsToMatches finds
// pages by docId alone, so matches built without one need this first.
void SqliteFullTextIndex::findPageRows(QVector<PageMatch> *matches)
{
    SqliteQuery query(database());
    query.prepare(QStringLiteral(
            "SELECT docid FROM Pages WHERE fileId = :fileId AND pageNumber = :pageNumber"));
    for (PageMatch &match : *matches) {
        query.bindValue(":fileId", match.fileId);
        query.bindValue(":pageNumber", match.pageNumber);
        // A page that is not in the index gets 0, which is no docid SQLite assigns here, so it
        // later gets no snippet.
        match.docId = query.exec() && query.next() ? query.value(0).toInt() : 0;
    }
}

void SqliteFullTextIndex::addSnippetsToMatches(const QString &expression,
                                               QVector<PageMatch> *matches)
{
    if (!matches || matches->isEmpty())
        return;
    // The alternatives are not joined here: each runs its own MATCH, and the lists of positions
    // are merged below.
    const QVector<SqliteFtsUtils::MatchAlternative> alternatives
            = SqliteFtsUtils::parseMatchExpression(expression);
    if (alternatives.isEmpty())
        return;

    // The docids are numbers this function writes, never outside text.
    QStringList docIds;
    for (const PageMatch &match : qAsConst(*matches))
        docIds.append(QString::number(match.docId));
    // The second argument puts "%1" back for alternativesStatement to fill. For the docids 4 and 9
    // the template reads "docid IN (4, 9) AND text MATCH :query%1". The MATCH is repeated because
    // OFFSETS reports the positions of a MATCH.
    const QString select
            = QStringLiteral("SELECT docid, text, OFFSETS(PageFullText) FROM PageFullText "
                             "WHERE docid IN (%1) AND text MATCH :query%2")
                      .arg(docIds.join(QLatin1String(", ")), QStringLiteral("%1"));
    SqliteQuery query(database());
    const QString exclusion = QStringLiteral(
            " AND docid NOT IN (SELECT docid FROM PageFullText WHERE text MATCH :excluded%1)");
    // UNION ALL, since each alternative's offsets are wanted; a plain UNION would also compare
    // whole page texts. If the statement fails, the matches keep the snippets they had.
    if (!query.prepare(SqliteFtsUtils::alternativesStatement(alternatives, select, exclusion,
                                                             QStringLiteral("UNION ALL")))
        || !SqliteFtsUtils::bindAlternatives(&query, alternatives) || !query.exec()) {
        return;
    }

    // A page that several alternatives found gets the matches of all of them.
    QHash<int, QString> texts;
    QHash<int, QVector<int>> offsets;
    while (query.next()) {
        const int docId = query.value(0).toInt();
        texts.insert(docId, query.value(1).toString());
        // A page comes once per alternative that matches it. The text is the same each time, but
        // the offsets are appended, so they are no longer in order of position.
        offsets[docId] += SqliteFtsUtils::splitNumberList(query.value(2).toString());
    }
    for (PageMatch &match : *matches) {
        // A page whose text no longer matches or was removed since the search keeps its snippet as
        // it was.
        if (texts.contains(match.docId))
            match.snippet = createSnippet(texts.value(match.docId), offsets.value(match.docId));
    }
}

QString SqliteFullTextIndex::createSnippet(const QString &text, const QVector<int> &offsets)
{
    QVector<Snippet::Match> matches;
    // OFFSETS gives four numbers per match: column, term, byte offset and byte length. An
    // incomplete group at the end is left out.
    for (int i = 0; i + 3 < offsets.size(); i += 4) {
        const int start = SqliteFtsUtils::utf8ToUtf16Pos(text, offsets.at(i + 2));
        // The end is converted on its own because a length in bytes is not a length in UTF-16
        // units. In "é heart" the group 0 0 3 5 covers bytes 3 to 8, which are positions 2 to 7.
        const int end = SqliteFtsUtils::utf8ToUtf16Pos(text, offsets.at(i + 2) + offsets.at(i + 3));
        // The values follow the field order of Snippet::Match, length before start. All are ints,
        // so a swap would compile.
        matches.append({end - start, start, offsets.at(i + 1)});
    }
    // The matches of several alternatives arrive one list after the other.
    std::stable_sort(
            matches.begin(), matches.end(),
            [](const Snippet::Match &a, const Snippet::Match &b) { return a.start < b.start; });
    // Needs the sorted list: the anchor's chains and the marks both go through the matches from
    // left to right.
    return Snippet::createSnippet(text, matches);
}

IndexTermIterator *SqliteFullTextIndex::createTermIterator()
{
    // The caller receives the new iterator and has to delete it.
    return new SqliteIndexTermIterator(database(), QStringLiteral("PageTerms"));
}

void SqliteFullTextIndex::erase()
{
    SqliteQuery query(database());
    // Empties the index but keeps the file, its tables and the version row. Pages and texts go the
    // same way as in removePath, through the cascade and the trigger.
    query.exec(QStringLiteral("DELETE FROM Files"));
}

QHash<int, QString> SqliteFullTextIndex::fileSha1s()
{
    QHash<int, QString> sha1s;
    SqliteQuery query(database());
    // Reads all checksums in one query instead of one per file. A failure gives an empty result,
    // just like an index without files.
    if (!query.exec(QStringLiteral("SELECT id, sha1 FROM Files")))
        return sha1s;
    while (query.next())
        sha1s.insert(query.value(0).toInt(), query.value(1).toString());
    return sha1s;
}

QList<int> SqliteFullTextIndex::fileIds()
{
    QList<int> ids;
    SqliteQuery query(database());
    // The statement has no ORDER BY, so callers must not rely on the order of the ids. A failure
    // gives an empty list.
    if (!query.exec(QStringLiteral("SELECT id FROM Files")))
        return ids;
    while (query.next())
        ids.append(query.value(0).toInt());
    return ids;
}
