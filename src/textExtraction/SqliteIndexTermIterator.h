/*
 * Declares a term iterator that only moves forward: after find(), a successful next() moves to a
 * further term for currentTerm() and frequency() to report.
 */
#pragma once

#include "shared/sqlite/SqliteDatabase.h"
#include "textExtraction/IndexTermIterator.h"

#include <QString>

class SqliteQuery;

// The term iterator on an fts4aux table, using its totals over all columns.
class SqliteIndexTermIterator : public IndexTermIterator
{
public:
    SqliteIndexTermIterator(SqliteDatabase::Pointer database, const QString &table);
    ~SqliteIndexTermIterator() override;

    // The raw query pointer has one owner, so copying is off.
    SqliteIndexTermIterator(const SqliteIndexTermIterator &) = delete;
    SqliteIndexTermIterator &operator=(const SqliteIndexTermIterator &) = delete;

    void find(const QString &term) override;
    bool next() override;
    QString currentTerm() const override { return m_currentTerm; }
    int frequency() const override { return m_frequency; }

private:
    QString m_currentTerm;
    // Documents that hold the current term; 0 when none is current.
    int m_frequency = 0;
    SqliteDatabase::Pointer m_database;
    SqliteQuery *m_query;
    QString m_table;
};
