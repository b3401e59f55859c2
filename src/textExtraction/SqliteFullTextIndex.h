#pragma once

#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteDatabase.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVector>

class IndexTermIterator;
class SqliteQuery;

// The full-text index of the pages of the library's attached files: one FTS4
// row per page, and per indexed file path its id, the time it was last
// indexed and its SHA-1, so a matching page maps back to the documents that
// hold the file.
class SqliteFullTextIndex
{
public:
    struct PageMatch
    {
        int fileId = 0;
        int pageNumber = 0;
        int docId = 0;
        QString snippet; // HTML; null until addSnippetsToMatches filled it
    };

    // Hands out the pages of one search in pages of matches. Must be
    // deleted before the index.
    class SearchIterator
    {
    public:
        ~SearchIterator();
        SearchIterator(const SearchIterator &) = delete;
        SearchIterator &operator=(const SearchIterator &) = delete;

        QVector<PageMatch> getResults(int maximum);
        bool isFinished() const;
        void addSnippetsToMatches(QVector<PageMatch> *matches);
        // Why the search could not run; empty when it ran.
        QString error() const { return m_error; }

    private:
        friend class SqliteFullTextIndex;
        SearchIterator(SqliteFullTextIndex *index, SqliteQuery *query, const QString &queryText);

        SqliteFullTextIndex *m_index;
        SqliteQuery *m_query;
        QString m_queryText;
        QString m_error;
    };

    // The file is encrypted with the given key (the library's own).
    SqliteFullTextIndex(const QString &path, const SqlDatabaseKey &key);
    ~SqliteFullTextIndex();

    SqliteFullTextIndex(const SqliteFullTextIndex &) = delete;
    SqliteFullTextIndex &operator=(const SqliteFullTextIndex &) = delete;

    SqliteDatabase::Pointer database();
    int fileId(const QString &path);
    QString path(int fileId);
    unsigned int fileTimestamp(int fileId);
    void updateTimestamp(int fileId, unsigned int timestamp);
    QString fileSha1(int fileId);
    // fileSha1 of every file, in one statement.
    QHash<int, QString> fileSha1s();
    void updateSha1(int fileId, const QString &sha1);
    void clearPages(int fileId);
    void removePath(int fileId);
    void indexPage(int fileId, int pageNumber, const QString &text);
    // The expression in the full-text syntax of the search ("heart NOT
    // mouse* OR lung"); the caller owns the iterator.
    SearchIterator *searchPages(const QString &expression);
    IndexTermIterator *createTermIterator();
    void erase();
    QList<int> fileIds();

    static QVector<PageMatch> getResults(SqliteQuery *query, int maximum);
    // Sets each match's docId to the row its file and page number have now;
    // 0 for a page the file no longer has.
    void findPageRows(QVector<PageMatch> *matches);
    void addSnippetsToMatches(const QString &expression, QVector<PageMatch> *matches);
    static QString createSnippet(const QString &text, const QVector<int> &offsets);

private:
    QString m_path;
    SqlDatabaseKey m_key;
    SqliteDatabase::Pointer m_database;
};

Q_DECLARE_METATYPE(QVector<SqliteFullTextIndex::PageMatch>)
