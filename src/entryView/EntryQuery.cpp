/*
 * Collects view changes until clear(). Scroll and sort data sit in optionals, so a range starting
 * at row 0 differs from no range.
 */
#include "entryView/EntryQuery.h"

#include <QMetaType>

EntryQuery::EntryQuery()
{
    qRegisterMetaType<QList<int>>("QList<int>");
}

EntryQuery::~EntryQuery() = default;

void EntryQuery::clear()
{
    m_refreshAll = false;
    // Visible is the resting state, so a hidden view must be marked again after each clear().
    m_viewVisible = true;
    m_scrollInfo.reset();
    m_sortInfo.reset();
    m_visibleColumns.clear();
}

void EntryQuery::scrollInfo(int &startIndex, int &numRows) const
{
    if (!m_scrollInfo)
        return;
    startIndex = m_scrollInfo->first;
    numRows = m_scrollInfo->second;
}

void EntryQuery::setScrollInfo(int startIndex, int numRows)
{
    // Replaces an earlier range: (0, 20) followed by (40, 20) leaves only the latter.
    m_scrollInfo = std::make_pair(startIndex, numRows);
}

void EntryQuery::sortInfo(int &columnIndex, bool &ascending) const
{
    if (!m_sortInfo)
        return;
    columnIndex = m_sortInfo->first;
    ascending = m_sortInfo->second;
}

void EntryQuery::setSortInfo(int columnIndex, bool ascending)
{
    m_sortInfo = std::make_pair(columnIndex, ascending);
}
