// The page view's text search: finding the matches, marking them and
// stepping from one to the next.

#include "pdfViewer/PdfWidgetImpl.h"

#include "pdfViewer/FindPreviousNextWidget.h"
#include "pdfViewer/PdfRenderer.h"
#include "shared/log/ApplicationLog.h"

// Finds the matches of a search text and steps through them in a circle. setSearchString runs the
// search and hands the result to setSearchMatches, which picks the current match; findMatch moves
// on from there. m_searchMatches holds the last search, while m_matches holds what is being
// stepped through, which may also be the regions of selected annotations.
void PdfWidgetImpl::setSearchString(const QString &searchString)
{
    const QString trimmed = searchString.trimmed();
    // Surrounding blanks do not count: " foo " after "foo" neither searches again nor emits a
    // signal.
    if (trimmed == m_searchString)
        return;
    m_searchString = trimmed;
    QList<QList<PdfRect>> matches;
    if (!trimmed.isEmpty()) {
        LOG << "searching for '" << searchString << "' in file '" << m_fileName;
        matches = m_textSelector->findText(trimmed);
    }
    m_searchMatches = matches;
    setSearchMatches(matches, Qt::yellow, true);
    emit searchStringChanged(m_searchString);
}

void PdfWidgetImpl::setSearchMatches(const QList<QList<PdfRect>> &matches, const QColor &color,
                                     bool shown)
{
    m_matches = matches;
    m_matchColor = color;
    m_matchHighlightsShown = shown;
    if (matches.isEmpty()) {
        m_currentMatch = -1;
        searchBar()->setMatchState(-1, 0, m_searchString);
    } else {
        // Picks the first match that starts below the top of the view, or match 0 if none does.
        // With starts at 100, 900 and 1500 and the view's top at 800, it takes index 1.
        const double top = m_renderer->mapViewportToCanvas(QPoint(0, 0)).y();
        m_currentMatch = 0;
        for (int i = 0; i < matches.size(); ++i) {
            const PdfRect &first = matches.at(i).first();
            const PdfPoint origin(first.pageNumber(), first.rect().topLeft());
            if (m_renderer->mapPageToCanvas(origin).y() > top) {
                m_currentMatch = i;
                break;
            }
        }
        // When the flag is off, the view and the search bar are left alone and the caller updates
        // the bar. It is set again below for the next call.
        if (m_jumpToFirstMatch) {
            searchBar()->setMatchState(m_currentMatch, matches.size(), m_searchString);
            jumpToRectIfNotInViewport(matches.at(m_currentMatch).first());
        }
        m_jumpToFirstMatch = true;
    }
    viewport()->update();
}

void PdfWidgetImpl::updateSearchBarVisibility()
{
    searchBar()->setContentsVisible(searchBar()->matchCount() > 1
                                    || !searchBar()->query().isEmpty());
}

void PdfWidgetImpl::findMatch(FindDirection direction)
{
    const int count = m_matches.size();
    if (count == 0)
        return;
    // Wraps at both ends: of three matches, index 2 goes on to 0, and index 0 goes back to 2.
    int current = m_currentMatch + (direction == NextMatch ? 1 : -1);
    if (current < 0)
        current = count - 1;
    else if (current >= count)
        current = 0;
    m_currentMatch = current;
    searchBar()->setMatchState(current, count, m_searchString);
    jumpToRectIfNotInViewport(m_matches.at(current).first());
    viewport()->update();
}

void PdfWidgetImpl::findPreviousMatch()
{
    findMatch(PreviousMatch);
}

void PdfWidgetImpl::findNextMatch()
{
    findMatch(NextMatch);
}
