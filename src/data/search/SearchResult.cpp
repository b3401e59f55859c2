/*
 * Merges the hits of a search into one hash entry per document uuid and answers queries from it.
 * Hits come in through addResult or addPendingResult, which create an entry or extend it, and
 * setSnippets later fills in an entry that was left pending. Readers look up with constFind, so
 * asking for an unknown uuid never creates an entry.
 */
#include "data/search/SearchResult.h"

#include <QPair>
#include <QVector>

#include <algorithm>

void SearchResult::addResult(const QString &uuid, const QList<FieldMatch> &matches, int score)
{
    MatchInfo &info = m_results[uuid];
    // A score of 40 followed by a call with -1 stays 40, so matches can be added without touching
    // the rank.
    if (score > 0)
        info.score = score;
    info.fieldMatches += matches;
}

void SearchResult::addPendingResult(const QString &uuid, int score)
{
    MatchInfo &info = m_results[uuid];
    if (score > 0)
        info.score = score;
    info.snippetsPending = true;
}

void SearchResult::addEarlierResult(const SearchResult &earlier)
{
    for (auto it = earlier.m_results.cbegin(); it != earlier.m_results.cend(); ++it) {
        // Looked up afresh for each entry, since an insert may rehash m_results and invalidate
        // iterators into it.
        const auto later = m_results.find(it.key());
        if (later == m_results.end()) {
            m_results.insert(it.key(), it.value());
            continue;
        }
        // Starts from the earlier entry and lays the later one over it, which puts the earlier
        // matches first: matches A with score 5, then B with -1, give A, B and 5.
        MatchInfo info = it.value();
        if (later->score > 0)
            info.score = later->score;
        info.fieldMatches += later->fieldMatches;
        // Tests for null, so a snippet that is empty but set still replaces the earlier one.
        if (!later->fullTextSnippet.isNull())
            info.fullTextSnippet = later->fullTextSnippet;
        info.snippetsPending = info.snippetsPending || later->snippetsPending;
        *later = std::move(info);
    }
    // Taken whole or not at all: a single replacement of this result's own keeps out all the
    // earlier ones.
    if (m_suggestedReplacements.isEmpty())
        m_suggestedReplacements = earlier.m_suggestedReplacements;
    if (m_errorText.isNull())
        m_errorText = earlier.m_errorText;
}

int SearchResult::score(const QString &uuid) const
{
    const auto it = m_results.constFind(uuid);
    return it == m_results.cend() ? -1 : it->score;
}

QList<SearchResult::FieldMatch> SearchResult::fieldMatches(const QString &uuid) const
{
    const auto it = m_results.constFind(uuid);
    return it == m_results.cend() ? QList<FieldMatch>() : it->fieldMatches;
}

void SearchResult::setFullTextSnippet(const QString &uuid, const QString &text)
{
    // Unlike setSnippets, this creates a missing entry, which then counts as a result with score
    // -1.
    m_results[uuid].fullTextSnippet = text;
}

QString SearchResult::fullTextSnippet(const QString &uuid) const
{
    const auto it = m_results.constFind(uuid);
    return it == m_results.cend() ? QString() : it->fullTextSnippet;
}

void SearchResult::setSnippetsPending(const QString &uuid)
{
    m_results[uuid].snippetsPending = true;
}

bool SearchResult::snippetsPending(const QString &uuid) const
{
    const auto it = m_results.constFind(uuid);
    return it != m_results.cend() && it->snippetsPending;
}

void SearchResult::setSnippets(const QString &uuid, const QList<FieldMatch> &matches,
                               const QString &fullTextSnippet)
{
    // Excerpts may arrive after the document's entry was removed; find, unlike operator[], does
    // not bring it back.
    const auto it = m_results.find(uuid);
    if (it == m_results.end())
        return;
    // Replaces rather than appends, so delivering the excerpts twice does not double them.
    it->fieldMatches = matches;
    it->fullTextSnippet = fullTextSnippet;
    it->snippetsPending = false;
}

QStringList SearchResult::sortedResults() const
{
    QVector<QPair<QString, int>> entries;
    entries.reserve(m_results.size());
    for (auto it = m_results.cbegin(); it != m_results.cend(); ++it)
        entries.append(qMakePair(it.key(), it->score));
    std::sort(entries.begin(), entries.end(),
              [](const QPair<QString, int> &a, const QPair<QString, int> &b) {
                  // Must stay a strict comparison: std::sort requires that equal scores compare
                  // false both ways.
                  return a.second > b.second;
              });
    QStringList uuids;
    uuids.reserve(entries.size());
    for (const auto &entry : qAsConst(entries))
        uuids.append(entry.first);
    return uuids;
}
