#pragma once

#include <QList>
#include <QVector>

#include "entryView/EntryColumnInfo.h"
#include "libCorvanta/TableView.h"

class EntryViewDelegate;
class QMenu;

// The table widget of the entry framework: reports which rows are visible,
// which columns are shown in which order and how the user sorts, and offers
// a columns menu on its header.
class EntryView : public Corvanta::TableView
{
    Q_OBJECT

public:
    explicit EntryView(QWidget *parent = nullptr);
    ~EntryView() override;

    // Once the model is set.
    void init();

    EntryViewDelegate *entryDelegate() const { return m_delegate; }
    QMenu *columnsMenu() const { return m_columnsMenu; }

    void setVariableRowHeight();
    void setUniformRowHeight(int height);
    void setUniformRowHeightAuto();
    // -1 unless rows have a fixed height.
    int uniformRowHeight() const;
    void setHeaderHeight(int height);
    void setHeaderHeightAuto();
    int headerHeight() const;

    void setStretchColumnsToFit(bool on);
    bool stretchColumnsToFit() const { return m_stretchColumnsToFit; }
    // Interactive columns share the width left by the others, in proportion.
    void stretchColumns(int availableWidth);
    void updateLastColumnStretch();

    int hoverRow() const;
    QVector<EntryColumnInfo> allColumnInfos() const;
    // Model columns not hidden, in on-screen order.
    QList<int> visibleColumnIndices() const;

signals:
    void scrollChanged(int startIndex, int numRows);
    void columnsChanged(const QList<int> &shownColumnIndices);
    void sortColumnChanged(int index, bool ascending);

public slots:
    void showColumnsMenu(const QPoint &point);
    void columnSelectionChanged(bool columnOn);
    void columnSortChanged(int columnIndex, Qt::SortOrder order);
    void columnNumbersChanged(int oldCount, int newCount);
    void columnPositionChanged(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void updateVisibleRows();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    bool m_stretchColumnsToFit = false;
    EntryViewDelegate *m_delegate = nullptr;
    QMenu *m_columnsMenu = nullptr;
};
