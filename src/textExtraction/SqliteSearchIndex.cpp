/*
 * Keeps a full-text index of documents in an SQLite file and answers searches from it. A document
 * is a DocumentFullText row, with a column per field, and a Documents row of the same docid with
 * its id and field names. search() turns a parsed query into one statement behind an iterator;
 * getResults() merges the rows of each document and checks the terms that name a field against
 * that field's text. The file opens on first use through initIndex(), and a timer on a thread of
 * its own commits the writes.
 */
#include "SqliteSearchIndex.h"

#include "shared/eventloop/UpdateTimer.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqlQueryCache.h"
#include "shared/sqlite/SqliteQuery.h"
#include "shared/sqlite/SqliteUtils.h"
#include "textExtraction/Snippet.h"
#include "textExtraction/SqliteIndexTermIterator.h"

#include <QDebug>
#include <QThread>
#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace {

const char updateTokenKey[] = "documents";

// SqliteFtsUtils::utf8ToUtf16Pos for many offsets into one text: it walks on
// from the last position while the offsets grow, instead of from the start
// for each one.
class SearchIndexUtf16Cursor
{
public:
    explicit SearchIndexUtf16Cursor(const QString &text)
        : m_text(text)
    { }

    // Gives the UTF-16 index of the first character that starts at or after the byte offset. In
    // "aéb" the characters take 1, 2 and 1 bytes, so position(3) counts 1, then 3, and returns 2.
    // Past the end it gives the text's size.
    int position(int bytes)
    {
        // A smaller offset is counted from the start again, as when a match begins before the
        // previous one ended.
        if (bytes < m_lastBytes) {
            m_index = 0;
            m_count = 0;
        }
        m_lastBytes = bytes;
        const int size = m_text.size();
        while (m_index < size) {
            if (m_count >= bytes)
                return m_index;
            unsigned int codePoint = m_text.at(m_index).unicode();
            // A surrogate pair is one code point in UTF-8, so both halves are passed and counted
            // together.
            if (m_text.at(m_index).isHighSurrogate() && m_index + 1 < size) {
                codePoint = QChar::surrogateToUcs4(m_text.at(m_index), m_text.at(m_index + 1));
                ++m_index;
            }
            ++m_index;
            m_count += codePoint < 0x80 ? 1 : SqliteFtsUtils::utf8Bytes(codePoint);
        }
        return size;
    }

private:
    // Held by reference, so the text has to outlive the cursor.
    const QString &m_text;
    int m_index = 0;
    int m_count = 0;
    int m_lastBytes = 0;
};

// One OFFSETS entry: column, term, byte offset and byte length.
struct ByteOffset
{
    int column = 0;
    int term = 0;
    int start = 0;
    int length = 0;
};

// The term is not compared, so entries at one position may come in either order.
bool byteOffsetLessThan(const ByteOffset &a, const ByteOffset &b)
{
    return a.column != b.column ? a.column < b.column : a.start < b.start;
}

// The table, the insert and the select all take their column names from here; existing files keep
// the old names until schemaVersion changes.
QString fieldColumnName(int column)
{
    return QStringLiteral("f%1").arg(column);
}

// The field columns as a select list or a column list: ", f0, f1, ...".
QString fieldColumnList()
{
    QString list;
    for (int column = 0; column < SqliteSearchIndex::fieldColumns; ++column)
        list += QLatin1String(", ") + fieldColumnName(column);
    return list;
}

// The words of a column bit set: bit c of word c / 32 stands for column c.
const int matchedColumnWords = (SqliteSearchIndex::fieldColumns + 31) / 32;
using MatchedColumns = std::array<quint32, matchedColumnWords>;

// Adds the columns whose bit MATCHINFO 'b' sets for any phrase of the row:
// its phrases' bit sets, one after the other, ORed word by word.
void addMatchedColumns(const QByteArray &bits, MatchedColumns *columns)
{
    // Rounds down, so an empty blob adds nothing. With 40 columns a phrase takes 2 words or 8
    // bytes, and 24 bytes hold 3 phrases.
    const int phrases = bits.size() / int(sizeof(quint32) * matchedColumnWords);
    const auto *data = reinterpret_cast<const quint32 *>(bits.constData());
    for (int phrase = 0; phrase < phrases; ++phrase) {
        for (int word = 0; word < matchedColumnWords; ++word)
            (*columns)[word] |= data[phrase * matchedColumnWords + word];
    }
}

bool hasFieldTerm(const SearchParser::OrQuery &query)
{
    for (const SearchParser::AndQuery &alternative : query) {
        for (const SearchParser::FieldQuery &term : alternative) {
            if (!term.field.isEmpty())
                return true;
        }
    }
    return false;
}

// Finds the phrase at word boundaries, ignoring case. For "art" in "heart art" the hit at 2
// follows a letter and is passed over; the hit at 6 is taken. With prefix set the word may run on,
// so "card" is found in "cardiac".
bool phraseMatch(const QString &text, const QString &phrase, bool prefix)
{
    for (int hit = text.indexOf(phrase, 0, Qt::CaseInsensitive); hit >= 0;
         hit = text.indexOf(phrase, hit + 1, Qt::CaseInsensitive)) {
        const int end = hit + phrase.size();
        const bool startsWord = hit == 0 || !Snippet::isWordCharacter(text.at(hit - 1));
        const bool endsWord
                = end == text.size() || !Snippet::isWordCharacter(text.at(end)) || prefix;
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

} // namespace

// The iterator owns the query and deletes it. search() starts with a null query and sets one only
// when there is something to run.
SqliteSearchIndex::SearchIterator::SearchIterator(SqliteQuery *query, SqliteSearchIndex *index,
                                                  const SearchParser::OrQuery &orQuery,
                                                  SearchMode mode)
    : m_query(query)
    , m_index(index)
    , m_orQuery(orQuery)
    , m_mode(mode)
{ }

SqliteSearchIndex::SearchIterator::~SearchIterator()
{
    delete m_query;
}

QVector<SqliteSearchIndex::DocumentMatch> SqliteSearchIndex::SearchIterator::getResults(int maximum)
{
    return SqliteSearchIndex::getResults(m_query, maximum, m_orQuery, m_mode);
}

bool SqliteSearchIndex::SearchIterator::isFinished() const
{
    // A search that failed before it made a query counts as finished, so reading its results ends
    // at once.
    return !m_query || !m_query->hasActiveQuery();
}

// Only sets up the objects; the file is opened by the first method that calls initIndex(). The
// timer gets no parent, because Qt cannot move an object with a parent to another thread.
SqliteSearchIndex::SqliteSearchIndex(const QString &path, const SqlDatabaseKey &key,
                                     QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_key(key)
    , m_database(SqliteDatabase::create())
    , m_queryCache(new SqlQueryCache(m_database, nullptr))
    , m_commitThread(new QThread(this))
    , m_autoCommitTimer(new UpdateTimer)
{
    m_autoCommitTimer->setMinimumDelay(200);
    m_autoCommitTimer->setMaximumDelay(1000);
    // Direct: the transaction begins and commits on the timer's thread, not
    // on the thread that owns the index.
    connect(m_autoCommitTimer, &UpdateTimer::updateScheduled, this,
            &SqliteSearchIndex::beginAutoCommit, Qt::DirectConnection);
    connect(m_autoCommitTimer, &UpdateTimer::update, this, &SqliteSearchIndex::autocommit,
            Qt::DirectConnection);
    // Emitted on another thread, this is queued, so scheduleUpdate() runs where the timer lives.
    connect(this, &SqliteSearchIndex::scheduleAutoCommit, m_autoCommitTimer,
            &UpdateTimer::scheduleUpdate);
    m_commitThread->setObjectName(QStringLiteral("SearchIndexCommit"));
    m_autoCommitTimer->moveToThread(m_commitThread);
    m_commitThread->start();
}

// Must not run on the commit thread: the blocking call below would then wait for itself.
SqliteSearchIndex::~SqliteSearchIndex()
{
    // No transaction is left open: the pending commit runs, and the timer
    // goes with the thread it lives on.
    UpdateTimer *timer = m_autoCommitTimer;
    HandOverOrder::post(timer, [this, timer] {
        QMetaObject::invokeMethod(
                timer,
                [this, timer] {
                    timer->emitPendingUpdate();
                    // Its connections to this index go with it.
                    delete timer;
                    HandOverOrder::sent(this);
                },
                Qt::BlockingQueuedConnection);
        HandOverOrder::received(this);
    });
    // Once the thread has ended, no commit can reach the database. The cached statements go before
    // the pointer they were made with; a term iterator still alive holds its own.
    m_commitThread->quit();
    m_commitThread->wait();
    m_queryCache.reset();
    m_database.reset();
}

void SqliteSearchIndex::commitPending()
{
    // A blocking queued call to the current thread would deadlock, so here the timer is called
    // directly.
    if (QThread::currentThread() == m_commitThread) {
        m_autoCommitTimer->emitPendingUpdate();
        return;
    }
    // The commit thread waits for nobody, so any thread may wait for it.
    HandOverOrder::post(m_autoCommitTimer, [this] {
        QMetaObject::invokeMethod(m_autoCommitTimer, &UpdateTimer::emitPendingUpdate,
                                  Qt::BlockingQueuedConnection);
    });
}

// Opens the file on first use and creates or renews its tables; later calls end at the first
// check. On false, methods such as index() and count() give up with nothing done or an empty
// result.
bool SqliteSearchIndex::initIndex() const
{
    if (m_database->isReallyOpen())
        return true;
    // The MATCH expressions are written for the standard syntax; an SQLite built with the enhanced
    // one would read them differently.
    if (!SqliteFtsUtils::hasStandardQuerySyntax()) {
        qWarning() << "Failed to open search index:" << SqliteFtsUtils::querySyntaxError();
        return false;
    }
    if (m_database->isOpen())
        m_database->close();
    if (!m_database->open(m_path, SqliteDatabase::ReadWrite | SqliteDatabase::Create, &m_key)) {
        qWarning() << "Failed to open search index";
        return false;
    }

    SqliteQuery query(m_database);
    // Every search reads the rows of its hits; kept decrypted in memory,
    // they are not decrypted again for the next query.
    query.exec(QStringLiteral("PRAGMA cache_size = %1").arg(SqliteFtsUtils::indexCacheSize));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS SchemaVersion (key VARCHAR PRIMARY KEY, "
                              "value INTEGER NOT NULL)"));
    // A new file has no such row and gives 0, so its tables are made without dropping any.
    const int version
            = query.exec(QStringLiteral("SELECT value FROM SchemaVersion WHERE key = 'version'"))
                    && query.next()
            ? query.value(0).toInt()
            : 0;
    if (version == schemaVersion)
        return true;
    if (version > 0) {
        // An index of an earlier form is derived data: it is made again, and
        // without its token the engine indexes every document anew.
        const QStringList drop = {
                QStringLiteral("DROP TRIGGER IF EXISTS Documents_Delete"),
                QStringLiteral("DROP TABLE IF EXISTS DocumentTerms"),
                QStringLiteral("DROP TABLE IF EXISTS DocumentFullText"),
                QStringLiteral("DROP TABLE IF EXISTS Documents"),
                QStringLiteral("DELETE FROM UpdateTokens"),
        };
        for (const QString &statement : drop)
            query.exec(statement);
    }
    const QStringList schema = {
            // The docid is the row's key: a hit finds its row in one lookup.
            QStringLiteral("CREATE TABLE Documents (docid INTEGER PRIMARY KEY,"
                           "id VARCHAR NOT NULL UNIQUE,fieldNames VARCHAR)"),
            // A column per field, so a search learns which fields hold a match
            // from MATCHINFO, without OFFSETS tokenizing every row found.
            QStringLiteral("CREATE VIRTUAL TABLE DocumentFullText USING fts4(%1, tokenize=%2)")
                    .arg(fieldColumnList().mid(2), SqliteFtsUtils::STANDARD_TOKENIZER),
            QStringLiteral("CREATE TRIGGER Documents_Delete BEFORE DELETE ON Documents BEGIN "
                           "  DELETE FROM DocumentFullText WHERE docid = old.docid; END"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS UpdateTokens "
                           "(key VARCHAR PRIMARY KEY NOT NULL,value BLOB)"),
            QStringLiteral("CREATE VIRTUAL TABLE DocumentTerms USING fts4aux(DocumentFullText)"),
    };
    // The order counts: the trigger needs Documents, and DocumentTerms reads DocumentFullText.
    // UpdateTokens may have survived the drop, emptied, hence its IF NOT EXISTS.
    for (const QString &statement : schema)
        query.exec(statement);
    query.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO SchemaVersion (key, value) VALUES ('version', :value)"));
    query.bindValue(":value", schemaVersion);
    query.exec();
    return true;
}

// The pointer comes back even when opening fails, so it is no proof of an open connection.
SqliteDatabase::Pointer SqliteSearchIndex::database() const
{
    initIndex();
    return m_database;
}

// Pairs names and texts by position: the first name kept belongs to f0, the next to f1. A title
// "Heart", an empty author and a year "1999" give the names "title year" with two texts, as an
// empty value takes no column.
void SqliteSearchIndex::createRowContent(const IndexDocument &document, QString *fieldNames,
                                         QStringList *fieldTexts)
{
    for (const Field &field : document.fields) {
        if (field.name.isEmpty()) {
            qWarning() << "Ignoring empty field name";
            continue;
        }
        // getResults() splits the stored names at spaces, so a name with a space would shift the
        // later ones against their columns.
        if (field.name.contains(QLatin1Char(' '))) {
            qWarning() << "Field names may not contain spaces:" << field.name;
            continue;
        }
        if (field.value.isEmpty())
            continue;
        if (fieldTexts->size() == fieldColumns) {
            qWarning() << "Too many fields to index; ignoring" << field.name;
            continue;
        }
        if (!fieldNames->isEmpty())
            fieldNames->append(QLatin1Char(' '));
        fieldNames->append(field.name);
        fieldTexts->append(field.value);
    }
}

// Replaces both rows of the document. The text row is inserted before the Documents row, because
// its docid is what links the two.
void SqliteSearchIndex::index(const SqliteSearchIndex::IndexDocument &document)
{
    // Open first: the commit thread then finds the connection open.
    if (!initIndex())
        return;
    // On the commit thread updateScheduled begins a transaction and update later ends it, so
    // documents indexed in quick succession can share one commit.
    HandOverOrder::post(m_autoCommitTimer, [this] { emit scheduleAutoCommit(); });

    QString fieldNames;
    QStringList fieldTexts;
    createRowContent(document, &fieldNames, &fieldTexts);

    // The old row goes first, through the trigger that also deletes its
    // full-text row; a replacing insert would skip the trigger and leave the
    // old text in the index.
    SqlQuery *removeOld
            = m_queryCache->cachedQuery(QStringLiteral("DELETE FROM Documents WHERE id = :id"));
    removeOld->bindValue(":id", document.id);
    removeOld->exec();

    static const QString insertTextStatement = [] {
        QString values;
        for (int column = 0; column < fieldColumns; ++column)
            values += QStringLiteral(", :") + fieldColumnName(column);
        return QStringLiteral("INSERT INTO DocumentFullText (%1) VALUES (%2)")
                .arg(fieldColumnList().mid(2), values.mid(2));
    }();
    SqlQuery *insertText = m_queryCache->cachedQuery(insertTextStatement);
    for (int column = 0; column < fieldColumns; ++column) {
        // A reused statement can still hold the previous document's values, so columns without a
        // field are bound to null.
        insertText->bindValue(QLatin1Char(':') + fieldColumnName(column),
                              column < fieldTexts.size() ? QVariant(fieldTexts.at(column))
                                                         : QVariant());
    }
    if (!insertText->exec())
        return;
    // Read before the next insert, which sets this value anew.
    const qint64 docId = m_database->lastInsertRowId();

    SqlQuery *insertDocument = m_queryCache->cachedQuery(
            QStringLiteral("INSERT INTO Documents (id, docid, fieldNames) "
                           "VALUES (:id, :docId, :fieldNames)"));
    insertDocument->bindValue(":id", document.id);
    insertDocument->bindValue(":docId", docId);
    insertDocument->bindValue(":fieldNames", fieldNames);
    insertDocument->exec();
}

void SqliteSearchIndex::remove(const QString &docId)
{
    if (!initIndex())
        return;
    SqliteQuery query(m_database);
    query.prepare(QStringLiteral("DELETE FROM Documents WHERE id = :id"));
    query.bindValue(":id", docId);
    query.exec();
}

// The trigger runs for each deleted row and so empties DocumentFullText too. The update token
// stays as it is.
void SqliteSearchIndex::erase()
{
    if (!initIndex())
        return;
    SqliteQuery query(m_database);
    query.exec(QStringLiteral("DELETE FROM Documents"));
}

int SqliteSearchIndex::count() const
{
    if (!initIndex())
        return 0;
    SqliteQuery query(m_database);
    if (query.exec(QStringLiteral("SELECT COUNT(*) FROM Documents")) && query.next())
        return query.value(0).toInt();
    return 0;
}

void SqliteSearchIndex::setLastIndexToken(const QByteArray &token)
{
    if (!initIndex())
        return;
    SqliteQuery query(m_database);
    query.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO UpdateTokens (key, value) VALUES (:key, :value)"));
    query.bindValue(":key", QString::fromLatin1(updateTokenKey));
    query.bindValue(":value", token);
    query.exec();
}

// An empty array means no token: none was stored, or the index could not be opened.
QByteArray SqliteSearchIndex::lastIndexToken() const
{
    if (!initIndex())
        return QByteArray();
    SqliteQuery query(m_database);
    query.prepare(QStringLiteral("SELECT value FROM UpdateTokens WHERE key = :key"));
    query.bindValue(":key", QString::fromLatin1(updateTokenKey));
    if (query.exec() && query.next())
        return query.value(0).toByteArray();
    return QByteArray();
}

IndexTermIterator *SqliteSearchIndex::createTermIterator()
{
    // The vocabulary should include the documents indexed just before:
    // fts4aux lists only committed rows.
    commitPending();
    initIndex();
    return new SqliteIndexTermIterator(m_database, QStringLiteral("DocumentTerms"));
}

// Uses the tokenizer the full-text table was made with, so the words come out as the index holds
// them.
QStringList SqliteSearchIndex::tokenize(const QString &text,
                                        SqliteFtsUtils::TokenizeResult mode) const
{
    return SqliteFtsUtils::tokenizeString(m_database, SqliteFtsUtils::STANDARD_TOKENIZER, text,
                                          mode);
}

void SqliteSearchIndex::beginAutoCommit()
{
    // A failure only warns: outside a transaction SQLite commits each statement by itself, so rows
    // can still be written.
    if (initIndex() && !SqliteUtils::beginTransaction(m_database))
        qWarning() << "Could not begin a transaction of the search index";
}

void SqliteSearchIndex::autocommit()
{
    if (initIndex() && !SqliteUtils::commitTransaction(m_database))
        qWarning() << "Could not commit the search index";
}

// Builds the MATCH side of each alternative, without the field names. An excluded term with a
// field is left out, because NOT would also drop documents that have the word in another field.
// For heart in title and an excluded mouse in author, MATCH gets heart alone; matchFieldQuery()
// does the rest.
QVector<SqliteFtsUtils::MatchAlternative>
SqliteSearchIndex::ftsSearchQuery(const SearchParser::OrQuery &query)
{
    QVector<SqliteFtsUtils::MatchAlternative> alternatives;
    for (int i = 0; i < query.size(); ++i) {
        QStringList included;
        QStringList excluded;
        for (const SearchParser::FieldQuery &term : query.at(i)) {
            if (term.include)
                included.append(term.value);
            else if (term.field.isEmpty())
                excluded.append(term.value);
        }
        // An empty expression is skipped, yet the others keep their i: with the second of three
        // left out, the numbers are 0 and 2, still positions in the query.
        const SqliteFtsUtils::MatchAlternative alternative
                = SqliteFtsUtils::matchAlternative(included, excluded, i);
        if (!alternative.expression.isEmpty())
            alternatives.append(alternative);
    }
    return alternatives;
}

// Returns an iterator in every case, never null; a failure shows in its error(). A list of docIds
// limits the search to those rows, and the caller owns the iterator.
SqliteSearchIndex::SearchIterator *SqliteSearchIndex::search(const SearchParser::OrQuery &query,
                                                             SearchMode mode,
                                                             const QVector<qint64> &docIds)
{
    auto *iterator = new SearchIterator(nullptr, this, query, mode);
    if (!initIndex()) {
        iterator->m_error = SqliteFtsUtils::hasStandardQuerySyntax()
                ? QStringLiteral("Failed to open search index")
                : SqliteFtsUtils::querySyntaxError();
        return iterator;
    }
    const QVector<SqliteFtsUtils::MatchAlternative> alternatives = ftsSearchQuery(query);
    if (alternatives.isEmpty()) {
        iterator->m_error = SqliteFtsUtils::noTermError();
        return iterator;
    }

    // Without snippets, the texts are read only for a term that is checked
    // in its field.
    const bool readTexts = mode == WithSnippets || hasFieldTerm(query);
    // getResults() reads these columns by number: 0 id, 1 field names, 2 hit data, 3 docid, 4 the
    // alternative's number, and from 5 the texts. The three-argument arg() replaces in one pass,
    // so the "%1" put in for %2 stays in the string, for alternativesStatement() to fill per
    // alternative.
    QString select = QStringLiteral("SELECT id, fieldNames, %1, Documents.docid, %2%3 "
                                    "FROM Documents JOIN DocumentFullText ON Documents.docid = "
                                    "DocumentFullText.docid "
                                    "WHERE DocumentFullText MATCH :query%2")
                             .arg(mode == WithSnippets
                                          ? QStringLiteral("OFFSETS(DocumentFullText)")
                                          : QStringLiteral("MATCHINFO(DocumentFullText, 'b')"),
                                  QStringLiteral("%1"), readTexts ? fieldColumnList() : QString());
    // An empty list means no restriction, not no results.
    if (!docIds.isEmpty()) {
        QStringList ids;
        ids.reserve(docIds.size());
        for (qint64 docId : docIds)
            ids.append(QString::number(docId));
        // Filled in before it is appended: arg() on the whole select would also replace the %1
        // kept there.
        select += QStringLiteral(" AND Documents.docid IN (%1)").arg(ids.join(QLatin1String(", ")));
    }
    // Without snippets, alternatives of a single term each are read in one
    // MATCH: a document passes through any of them, and MATCHINFO gives no
    // bit for a term the row lacks, so the fields found are those of the
    // alternatives that found it. The search with snippets keeps the union.
    const QVector<SqliteFtsUtils::MatchAlternative> matched = mode == WithoutSnippets && !readTexts
            ? SqliteFtsUtils::joinAlternatives(alternatives)
            : alternatives;
    // One MATCH per alternative; a document found by several comes in
    // consecutive rows, which getResults merges.
    QString sql = SqliteFtsUtils::alternativesStatement(
            matched, select,
            QStringLiteral(" AND Documents.docid NOT IN (SELECT docid FROM DocumentFullText "
                           "WHERE DocumentFullText MATCH :excluded%1)"),
            QStringLiteral("UNION ALL"));
    // Column 4, counted from 1, is the docid. UNION ALL alone would not bring the rows of one
    // document together, and getResults() merges only neighbours.
    if (matched.size() > 1)
        sql += QLatin1String(" ORDER BY 4");

    iterator->m_query = new SqliteQuery(m_database);
    const bool ok = iterator->m_query->prepare(sql)
            && SqliteFtsUtils::bindAlternatives(iterator->m_query, matched);
    if (!ok || !iterator->m_query->exec())
        iterator->m_error = m_database->errorText();
    return iterator;
}

// Reads until it has maximum accepted documents or the query ends; rejected ones do not count. For
// rows with docids 7, 7, 9 the inner loop merges both 7s and stops on 9. That row stays current,
// so the next round, or the next call, starts from it through hasResult() without calling next(),
// which would lose it.
QVector<SqliteSearchIndex::DocumentMatch>
SqliteSearchIndex::getResults(SqliteQuery *query, int maximum, const SearchParser::OrQuery &orQuery,
                              SearchMode mode)
{
    QVector<DocumentMatch> results;
    if (maximum <= 0 || !query)
        return results;
    const bool makeSnippets = mode == WithSnippets;
    // The field texts follow the five columns every search reads.
    const int textColumn = 5;
    const bool readTexts = query->columnCount() > textColumn;
    // Most documents have the same fields: their names are split once.
    QString lastFieldNames;
    QStringList lastFieldNameList;
    while (results.size() < maximum && query->hasActiveQuery()) {
        // The query may already stand on the first row of the next document.
        if (!query->hasResult() && !query->next())
            break;
        const qint64 docId = query->value(3).toLongLong();
        const QString id = query->value(0).toString();
        DocumentContent content;
        const QString fieldNames = query->value(1).toString();
        // The second test is for a first document with no field names: its string equals the
        // initial one, but the list has not been filled yet.
        if (fieldNames != lastFieldNames || lastFieldNameList.isEmpty()) {
            lastFieldNames = fieldNames;
            lastFieldNameList = fieldNames.split(QLatin1Char(' '));
        }
        content.fieldNames = lastFieldNameList;
        if (readTexts) {
            const int fields = qMin(int(content.fieldNames.size()), fieldColumns);
            content.fieldTexts.reserve(fields);
            for (int field = 0; field < fields; ++field)
                content.fieldTexts.append(query->value(textColumn + field).toString());
        }
        QVector<int> offsets;
        MatchedColumns matchedColumns {};
        const auto addMatches = [&] {
            if (makeSnippets)
                offsets += SqliteFtsUtils::splitNumberList(query->value(2).toString());
            else
                addMatchedColumns(query->value(2).toByteArray(), &matchedColumns);
        };
        addMatches();
        QVarLengthArray<int, 4> alternatives {query->value(4).toInt()};
        // next() leaves the document's row, so its id and texts were read above.
        while (query->next() && query->value(3).toLongLong() == docId) {
            addMatches();
            const int alternative = query->value(4).toInt();
            if (!alternatives.contains(alternative))
                alternatives.append(alternative);
        }

        QVector<FieldMatch> fieldMatches;
        if (makeSnippets) {
            fieldMatches = toFieldMatches(content, offsets);
        } else {
            for (int column = 0; column < content.fieldNames.size() && column < fieldColumns;
                 ++column) {
                // For column 35 this tests bit 3 of word 1.
                if (!(matchedColumns[column / 32] & (1u << (column % 32))))
                    continue;
                FieldMatch fieldMatch;
                fieldMatch.field = content.fieldNames.at(column);
                fieldMatch.text = content.fieldTexts.value(column);
                fieldMatches.append(fieldMatch);
            }
        }
        // A document passes through an alternative that found it.
        bool accepted = false;
        // MATCH finds a word in any column, even when its term names another field, so
        // matchAndQuery() checks the fields. The number from the row indexes orQuery, hence the
        // range check.
        for (int alternative : qAsConst(alternatives)) {
            if (alternative >= 0 && alternative < orQuery.size()
                && matchAndQuery(orQuery.at(alternative), fieldMatches, content)) {
                accepted = true;
                break;
            }
        }
        if (accepted)
            results.append({id, fieldMatches, docId});
    }
    return results;
}

// Turns OFFSETS entries, four numbers each, into matches in QString positions, grouped by field.
// In "café art" the é takes 2 bytes, so the entry 0 0 6 3 gives start 5 and end 8, a match of
// length 3 in column 0.
QVector<SqliteSearchIndex::FieldMatch>
SqliteSearchIndex::toFieldMatches(const DocumentContent &content, const QVector<int> &offsets,
                                  bool makeSnippets)
{
    QVector<ByteOffset> byteOffsets;
    byteOffsets.reserve(offsets.size() / 4);
    for (int i = 0; i + 3 < offsets.size(); i += 4) {
        if (offsets.at(i) >= 0 && offsets.at(i) < content.fieldTexts.size())
            byteOffsets.append(
                    {offsets.at(i), offsets.at(i + 1), offsets.at(i + 2), offsets.at(i + 3)});
    }
    // By field and within a field by position, so each field's text is
    // walked once for its positions.
    std::sort(byteOffsets.begin(), byteOffsets.end(), byteOffsetLessThan);

    QVector<FieldMatch> fieldMatches;
    for (int i = 0; i < byteOffsets.size();) {
        const int column = byteOffsets.at(i).column;
        const QString &text = content.fieldTexts.at(column);
        SearchIndexUtf16Cursor cursor(text);
        QVector<Snippet::Match> matches;
        // Moves the outer loop's i on, past the entries of this column.
        for (; i < byteOffsets.size() && byteOffsets.at(i).column == column; ++i) {
            const ByteOffset &offset = byteOffsets.at(i);
            const int start = cursor.position(offset.start);
            const int end = cursor.position(offset.start + offset.length);
            matches.append({end - start, start, 0});
        }
        FieldMatch fieldMatch;
        fieldMatch.field = content.fieldNames.value(column);
        fieldMatch.text = text;
        fieldMatch.matches = matches;
        if (makeSnippets)
            fieldMatch.snippet = fieldSnippet(fieldMatch);
        fieldMatches.append(fieldMatch);
    }
    return fieldMatches;
}

// Makes the snippet only when none is kept, so it can also be called for matches collected without
// one.
QString SqliteSearchIndex::fieldSnippet(const FieldMatch &match)
{
    return match.snippet.isNull() ? Snippet::createSnippet(match.text, match.matches)
                                  : match.snippet;
}

// The name has to match exactly, and of two equal names the first counts. An absent field gives a
// null string.
QString SqliteSearchIndex::getFieldContent(const DocumentContent &content, const QString &field)
{
    const int index = content.fieldNames.indexOf(field);
    if (index < 0 || index >= content.fieldTexts.size())
        return QString();
    return content.fieldTexts.at(index);
}

// A term without a field passes, since the SQL has already included or excluded it. With a field,
// the text is compared here; if the document lacks that field, an included term fails and an
// excluded one passes.
bool SqliteSearchIndex::matchFieldQuery(const SearchParser::FieldQuery &query,
                                        const QVector<FieldMatch> &matches,
                                        const DocumentContent &content)
{
    Q_UNUSED(matches)
    if (query.field.isEmpty())
        return true;
    // Read from the raw value, before the operators are stripped from it.
    const bool prefix = query.value.endsWith(QLatin1Char('*'));
    const QString value = SearchParser::stripQueryOperators(query.value);
    // A query term cannot hold a quote, so the field's own quotes are left
    // out of the comparison too.
    const QString text = getFieldContent(content, query.field).remove(QLatin1Char('"'));
    const bool found = phraseMatch(text, value, prefix);
    return query.include ? found : !found;
}

bool SqliteSearchIndex::matchAndQuery(const SearchParser::AndQuery &query,
                                      const QVector<FieldMatch> &matches,
                                      const DocumentContent &content)
{
    return std::all_of(query.begin(), query.end(), [&](const SearchParser::FieldQuery &term) {
        return matchFieldQuery(term, matches, content);
    });
}

// An empty query matches no document, while an alternative without terms matches every one.
bool SqliteSearchIndex::matchOrQuery(const SearchParser::OrQuery &query,
                                     const QVector<FieldMatch> &matches,
                                     const DocumentContent &content)
{
    return std::any_of(query.begin(), query.end(), [&](const SearchParser::AndQuery &alternative) {
        return matchAndQuery(alternative, matches, content);
    });
}

#include "moc_SqliteSearchIndex.cpp"
