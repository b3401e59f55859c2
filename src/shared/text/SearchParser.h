#pragma once

#include <QList>
#include <QString>

#include "shared/text/ParseException.h"

// Parses the search box's query language: words, quoted phrases, field
// prefixes ("author:"), exclusion with "-", OR, and optional AND. Subclasses
// say which field names exist and may reject a parsed query.
class SearchParser
{
public:
    struct FieldQuery
    {
        QString field;
        QString value;
        bool include = true;

        QString toString() const;
    };

    // Terms that must all hold.
    class AndQuery : public QList<FieldQuery>
    {
    public:
        QString toString() const;
    };

    // Alternatives, any of which may hold.
    class OrQuery : public QList<AndQuery>
    {
    public:
        QString toString() const;
    };

    SearchParser();
    virtual ~SearchParser();

    // Never throws: a failed parse gives an empty query and sets errorType().
    OrQuery parseQuery(const QString &text);

    ParseException::ErrorType errorType() const { return m_errorType; }
    QString tokenError() const { return m_tokenError; }
    // What went wrong in the last parse, for the log; empty after a success.
    QString errorMessage() const { return m_errorMessage; }

    // Makes the last word typed match as a prefix.
    void setSmartPrefixSearch(bool enabled) { m_smartPrefixSearch = enabled; }

    static QString stripQueryOperators(const QString &text);

protected:
    virtual bool isValidFieldName(const QString &name) const;
    // Runs after every successful parse; throws ParseException to reject it.
    virtual void checkQuery(const OrQuery &query);

private:
    OrQuery parseOrClauses();
    AndQuery parseAndClause();
    QList<FieldQuery> parseTerm();
    QString parseField();
    QString parseValue(bool *negated);
    QString parseWord();
    void consumeKeyword(const QString &keyword);
    QChar consumeCharacter();
    void consumeCharacter(QChar expected);
    bool tryConsumeCharacter(QChar c);
    QChar peekCharacter() const;
    void consumeSpaces();
    bool atEnd() const { return m_cursor == m_end; }

    QString m_query;
    const QChar *m_cursor = nullptr;
    const QChar *m_end = nullptr;
    ParseException::ErrorType m_errorType = ParseException::NoError;
    QString m_tokenError;
    QString m_errorMessage;
    bool m_smartPrefixSearch = false;
};
