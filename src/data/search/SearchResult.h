#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include "data/DocumentEnums.h"

// The answer to a search: per document uuid a score, the fields that matched
// with their highlighted excerpts and a snippet of the file text, plus
// spelling suggestions for the query and an error text.
class SearchResult
{
public:
    struct FieldMatch
    {
        DocumentEnums::Field field = DocumentEnums::NullField;
        QString text; // the index's highlighted excerpt of the field
    };

    struct MatchInfo
    {
        int score = -1;
        QList<FieldMatch> fieldMatches;
        QString fullTextSnippet;
        // The excerpts are made when the row is shown and are not there yet.
        bool snippetsPending = false;
    };

    // Creates the entry (score -1) when absent and appends the matches; a
    // positive score replaces the entry's score, others leave it.
    void addResult(const QString &uuid, const QList<FieldMatch> &matches, int score);
    // addResult without matches, then setSnippetsPending, in one lookup.
    void addPendingResult(const QString &uuid, int score);
    void removeResult(const QString &uuid) { m_results.remove(uuid); }
    // Takes in a result gathered before this one, as if this one's entries
    // had been added to it: an entry of both keeps the earlier matches
    // first, this one's positive score and snippet, and is pending when
    // either is. Cheaper than adding this one to it when it is the larger.
    void addEarlierResult(const SearchResult &earlier);
    int count() const { return m_results.size(); }
    bool contains(const QString &uuid) const { return m_results.contains(uuid); }
    // The document's entry; null when it has none.
    const MatchInfo *matchInfo(const QString &uuid) const
    {
        const auto it = m_results.constFind(uuid);
        return it == m_results.cend() ? nullptr : &it.value();
    }
    // -1 for a document without an entry.
    int score(const QString &uuid) const;
    QList<FieldMatch> fieldMatches(const QString &uuid) const;
    void setFullTextSnippet(const QString &uuid, const QString &text);
    QString fullTextSnippet(const QString &uuid) const;
    // For a search that makes excerpts only for the rows shown.
    void setSnippetsPending(const QString &uuid);
    bool snippetsPending(const QString &uuid) const;
    // The excerpts made for a row; a document without an entry gets none.
    void setSnippets(const QString &uuid, const QList<FieldMatch> &matches,
                     const QString &fullTextSnippet);
    // Every document, in no defined order.
    QStringList uuids() const { return m_results.keys(); }
    // Highest score first; documents of equal score in no defined order.
    QStringList sortedResults() const;
    QStringList results() const { return sortedResults(); }

    void setSuggestedReplacements(const QHash<QString, QString> &replacements)
    {
        m_suggestedReplacements = replacements;
    }
    QHash<QString, QString> suggestedReplacements() const { return m_suggestedReplacements; }
    void setErrorText(const QString &text) { m_errorText = text; }
    QString errorText() const { return m_errorText; }

private:
    QHash<QString, MatchInfo> m_results;
    QHash<QString, QString> m_suggestedReplacements;
    QString m_errorText;
};

Q_DECLARE_METATYPE(SearchResult)
