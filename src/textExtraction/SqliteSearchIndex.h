#pragma once

#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteDatabase.h"
#include "shared/text/SearchParser.h"
#include "textExtraction/Snippet.h"
#include "textExtraction/SqliteFtsUtils.h"

#include <QMetaType>
#include <QObject>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class IndexTermIterator;
class SqlQueryCache;
class QThread;
class SqliteQuery;
class UpdateTimer;

// The full-text index of the library's document fields: one FTS4 row per
// document, each field value in a column of its own (in the document's field
// order), with the field names beside it, so that a match maps back to its
// field. Searches come back in pages of documents with a highlighted snippet
// per matching field. Writes are grouped into transactions by an auto-commit
// timer, which begins and commits them on a thread of the index's own: a
// commit writes (and encrypts) every page of up to a second of indexing, which
// must not hold up the thread that owns the index.
class SqliteSearchIndex : public QObject
{
    Q_OBJECT

public:
    struct Field
    {
        QString name;
        QString value;
    };

    struct IndexDocument
    {
        QString id;
        QVector<Field> fields;
    };

    // One Documents row read back: the names of its fields and their texts,
    // column by column (no texts when the search did not read them).
    struct DocumentContent
    {
        QStringList fieldNames;
        QStringList fieldTexts;
    };

    struct FieldMatch
    {
        QString field;
        QString text; // the whole text of the field
        QString snippet; // HTML; null when the search made no snippets
        QVector<Snippet::Match> matches; // in the text, for a snippet made later
    };

    struct DocumentMatch
    {
        QString id;
        QVector<FieldMatch> fieldMatches; // the fields that hold a match, in field order
        qint64 docId = 0; // the row in the index, for the snippets made later
    };

    // Without snippets a search reads which fields hold a match, not where:
    // the field matches come without text, matches and snippet.
    enum SearchMode { WithSnippets, WithoutSnippets };

    // Columns of the full-text table: no document has more indexed fields.
    static const int fieldColumns = 72;
    static const int schemaVersion = 2;

    // Hands out the documents of one search in pages. Must be deleted
    // before the index.
    class SearchIterator
    {
    public:
        ~SearchIterator();
        SearchIterator(const SearchIterator &) = delete;
        SearchIterator &operator=(const SearchIterator &) = delete;

        QVector<DocumentMatch> getResults(int maximum);
        bool isFinished() const;
        // Why the search could not run; empty when it ran.
        QString error() const { return m_error; }

    private:
        friend class SqliteSearchIndex;
        SearchIterator(SqliteQuery *query, SqliteSearchIndex *index,
                       const SearchParser::OrQuery &orQuery, SearchMode mode);

        SqliteQuery *m_query;
        SqliteSearchIndex *m_index;
        SearchParser::OrQuery m_orQuery;
        QString m_error;
        SearchMode m_mode;
    };

    // The file is encrypted with the given key (the library's own).
    SqliteSearchIndex(const QString &path, const SqlDatabaseKey &key, QObject *parent = nullptr);
    ~SqliteSearchIndex() override;

    SqliteDatabase::Pointer database() const;
    int count() const;
    void setLastIndexToken(const QByteArray &token);
    QByteArray lastIndexToken() const;
    // The caller owns the iterator.
    IndexTermIterator *createTermIterator();
    QStringList tokenize(const QString &text, SqliteFtsUtils::TokenizeResult mode) const;

    // The names (joined by spaces) and the texts of the fields a document
    // stores, in its order; empty values and unusable names are skipped.
    static void createRowContent(const IndexDocument &document, QString *fieldNames,
                                 QStringList *fieldTexts);
    // One standard-syntax MATCH per alternative that has something to
    // match. A term restricted to a field is matched in the whole content and
    // checked in its field afterwards; an exclusion restricted to a field is
    // left to that check alone.
    static QVector<SqliteFtsUtils::MatchAlternative>
    ftsSearchQuery(const SearchParser::OrQuery &query);
    static QVector<DocumentMatch> getResults(SqliteQuery *query, int maximum,
                                             const SearchParser::OrQuery &orQuery,
                                             SearchMode mode = WithSnippets);
    // From SQLite's OFFSETS, whose byte offsets count in the text of their
    // column.
    static QVector<FieldMatch> toFieldMatches(const DocumentContent &content,
                                              const QVector<int> &offsets,
                                              bool makeSnippets = true);
    // The snippet of a field match, whether or not the search made it.
    static QString fieldSnippet(const FieldMatch &match);
    static QString getFieldContent(const DocumentContent &content, const QString &field);
    static bool matchFieldQuery(const SearchParser::FieldQuery &query,
                                const QVector<FieldMatch> &matches, const DocumentContent &content);
    static bool matchAndQuery(const SearchParser::AndQuery &query,
                              const QVector<FieldMatch> &matches, const DocumentContent &content);
    static bool matchOrQuery(const SearchParser::OrQuery &query, const QVector<FieldMatch> &matches,
                             const DocumentContent &content);

public slots:
    void index(const SqliteSearchIndex::IndexDocument &document);
    // The caller owns the iterator. With docIds, only those rows are searched.
    SqliteSearchIndex::SearchIterator *search(const SearchParser::OrQuery &query,
                                              SqliteSearchIndex::SearchMode mode = WithSnippets,
                                              const QVector<qint64> &docIds = {});
    void remove(const QString &docId);
    void erase();
    void beginAutoCommit();
    void autocommit();

signals:
    void scheduleAutoCommit();

private:
    bool initIndex() const;
    // Runs a pending commit now, on the commit thread, and waits for it.
    void commitPending();

    QString m_path;
    SqlDatabaseKey m_key;
    SqliteDatabase::Pointer m_database;
    QScopedPointer<SqlQueryCache> m_queryCache;
    QThread *m_commitThread;
    UpdateTimer *m_autoCommitTimer; // lives on m_commitThread
};

Q_DECLARE_METATYPE(QVector<SqliteSearchIndex::DocumentMatch>)
