#pragma once

#include <QList>

#include <optional>
#include <utility>

// What an entry table's view needs from its provider: only what changed
// since the query was last cleared. Providers may hand out a subclass.
class EntryQuery
{
public:
    EntryQuery();
    EntryQuery(const EntryQuery &) = default;
    EntryQuery &operator=(const EntryQuery &) = default;
    virtual ~EntryQuery();
    // Back to "nothing changed".
    virtual void clear();

    bool shouldRefreshAll() const { return m_refreshAll; }
    void setRefreshAll(bool refreshAll) { m_refreshAll = refreshAll; }

    bool isViewVisible() const { return m_viewVisible; }
    void setViewVisible(bool visible) { m_viewVisible = visible; }

    // The readers leave their arguments untouched when the information is unset.
    bool hasScrollInfo() const { return m_scrollInfo.has_value(); }
    void scrollInfo(int &startIndex, int &numRows) const;
    void setScrollInfo(int startIndex, int numRows);

    bool hasSortInfo() const { return m_sortInfo.has_value(); }
    void sortInfo(int &columnIndex, bool &ascending) const;
    void setSortInfo(int columnIndex, bool ascending);

    // Model columns not hidden, in on-screen order; empty when unchanged.
    const QList<int> &visibleColumns() const { return m_visibleColumns; }
    void setVisibleColumns(const QList<int> &columns) { m_visibleColumns = columns; }

private:
    bool m_refreshAll = false;
    bool m_viewVisible = true;
    std::optional<std::pair<int, int>> m_scrollInfo;
    std::optional<std::pair<int, bool>> m_sortInfo;
    QList<int> m_visibleColumns;
};
