#pragma once

#include "shared/sqlite/SqliteDatabase.h"

#include <QString>
#include <QStringList>
#include <QVector>

class SqliteQuery;

// What the two full-text indexes share: the tokenizer name, SQLite's UTF-8
// byte offsets turned into QString positions, the number lists of offsets(),
// word splitting with an FTS tokenizer, and the match expressions in the
// standard query syntax of the SQLite build the program links.
class SqliteFtsUtils
{
public:
    enum TokenizeResult {
        SourceText = 0, // the words as written in the input
        Tokens = 1, // the tokens as the tokenizer produces them (folded)
    };

    // One OR alternative of a search, as SQLite's standard query syntax can
    // run it: the standard syntax has no parentheses and binds OR tighter than
    // the implicit AND, so every alternative is a MATCH of its own. A phrase
    // cannot be excluded with "-"; such exclusions are kept apart and checked
    // with a MATCH of their own.
    struct MatchAlternative
    {
        QString expression; // included terms, then "-term" exclusions
        QStringList excludedPhrases;
        int alternative = 0; // the alternative's position in the whole query

        // The MATCH text that finds the rows to drop; empty when none.
        QString exclusionExpression() const;
    };

    static const QString STANDARD_TOKENIZER;
    // The page cache of an index connection, as PRAGMA cache_size takes it
    // (negative: KiB): room for the rows a search of a large library reads.
    static const int indexCacheSize = -32768;

    static int utf8Bytes(unsigned int codePoint);
    static int utf8ToUtf16Pos(const QString &text, int bytes);
    static QVector<int> splitNumberList(const QString &text);
    // The database is not used: the words are split in a private in-memory
    // database, exactly as the FTS4 tables split them.
    static QStringList tokenizeString(SqliteDatabase::Pointer database, const QString &tokenizer,
                                      const QString &text, TokenizeResult mode);

    // One alternative from its included and excluded values (search syntax:
    // a phrase keeps its quotes, a prefix its "*"). The expression is empty
    // when nothing is included: such an alternative must not be run.
    static MatchAlternative matchAlternative(const QStringList &included,
                                             const QStringList &excluded, int alternative);
    // The alternatives of a match text in the enhanced syntax ("a NOT b OR
    // c"), as the page search receives it; alternatives with nothing to match
    // are left out.
    static QVector<MatchAlternative> parseMatchExpression(const QString &expression);

    // The statement that runs every alternative: select (with %1 for the
    // alternative's number and a MATCH on :query%1) once per alternative,
    // with exclusion (a condition on :excluded%1) added where phrases are
    // excluded, the parts joined by the compound operator ("UNION ALL").
    static QString alternativesStatement(const QVector<MatchAlternative> &alternatives,
                                         const QString &select, const QString &exclusion,
                                         const QString &compound);
    static bool bindAlternatives(SqliteQuery *query, const QVector<MatchAlternative> &alternatives);
    // Alternatives of one term or phrase each, nothing excluded, as one
    // alternative "a OR b OR c" (numbered as the first): the index reads it
    // in one pass, each row once and in docid order, where a MATCH per
    // alternative needs their union sorted. Other alternatives come back
    // as they are.
    static QVector<MatchAlternative> joinAlternatives(const QVector<MatchAlternative> &alternatives);

    // Whether the linked SQLite reads match expressions in the standard
    // syntax this program writes (checked once per process).
    static bool hasStandardQuerySyntax();
    static QString querySyntaxError();
    static QString noTermError();
};
