#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "data/FilterId.h"
#include "shared/sqlite/SqliteDatabase.h"

class DataStore;
class Filter;

// The imports that reported their documents before every one of them was in
// the library, kept in the library's own file: documents wait in memory for
// the duplicate search and are filed in slices, so a crash or a quit in
// between leaves here what the next start must finish or offer again.
// Written on the store's thread; each change is committed with the store's
// transaction when one is open, at once otherwise.
class PendingImportJournal
{
public:
    struct Entry
    {
        qint64 id = 0;
        // The URL text: a local file or a web address.
        QString source;
        // The plug-in's format name.
        QString format;
        // Where the documents were going; None for the library.
        FilterId target;
        // Documents the import reported, and how many of them were filed;
        // of those, how many were folded into documents the library held.
        int total = 0;
        int filed = 0;
        int merged = 0;
        // Documents not filed because a quit stopped their duplicate check.
        int unchecked = 0;
        // Documents filed without their duplicate check, which a quit cut
        // short: none had a title the library held, but the duplicate
        // finder may still take one for a copy.
        int filedUnchecked = 0;
        // The program was quit, not killed, with the import unfinished.
        bool quit = false;
        QDateTime started;
    };

    // No journal (isValid() false) for a store without a file of its own.
    explicit PendingImportJournal(DataStore *store);

    bool isValid() const { return bool(m_database); }
    // 0 when it could not be written.
    qint64 add(const Entry &entry);
    void setProgress(qint64 id, int filed, int unchecked, int filedUnchecked, int merged = 0,
                     bool quit = false);
    void remove(qint64 id);
    QList<Entry> entries() const;

    // The stored name of a target filter, and the filter of a stored name
    // (null when it is gone).
    static FilterId targetOf(DataStore *store, Filter *filter);
    static Filter *filterOf(DataStore *store, const FilterId &target);

private:
    bool ensureTable() const;
    // The columns a table made by an earlier version lacks.
    QStringList missingColumns() const;

    SqliteDatabase::Pointer m_database;
    mutable bool m_tableMade = false;
};
