#pragma once

#include <QHash>
#include <QMargins>
#include <QStyledItemDelegate>

class CellDelegatePool;
class EntryCellDelegate;
class EntryDelegateCustomStyle;
class EntryDelegateFactory;
class EntryHeaderDelegate;
class EntryHeaderView;
class EntryView;
class QStyleOptionHeader;

// The item delegate of the entry view: routes painting, size hints and
// editing to the provider's cell and header delegates, keeps one pool of
// cell delegates per column, and manages row and header heights.
class EntryViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum RowHeightPolicy { VariableRowHeight = 0, UniformRowHeight = 1, UniformRowHeightAuto = 2 };
    enum HeaderHeightPolicy { FixedHeaderHeight = 0, AutoHeaderHeight = 1 };

    EntryViewDelegate(EntryView *view, QObject *parent = nullptr);
    ~EntryViewDelegate() override;

    EntryHeaderView *header() const { return m_header; }

    // Drops pools and header delegates (the delegates themselves stay alive).
    void clear();
    void setColumnDelegates(int column, const QString &headerDelegateName,
                            const QString &cellDelegateName, EntryDelegateFactory *factory);
    CellDelegatePool *cellPool(int column) const { return m_cellPools.value(column); }
    EntryHeaderDelegate *headerDelegate(int column) const
    {
        return m_headerDelegates.value(column);
    }

    void updateCellDelegates(CellDelegatePool *pool, int column, bool all);
    void updateCellDelegate(CellDelegatePool *pool, int row, int column);
    void updateAllCellDelegates(bool all);
    EntryCellDelegate *delegateForCell(const QModelIndex &index) const;

    // A negative height removes the row's custom height.
    void setRowCustomHeight(int row, int height);
    int rowCustomHeight(int row) const { return m_rowCustomHeights.value(row, -1); }
    void setRowHeightPolicy(RowHeightPolicy policy, int height = -1);
    RowHeightPolicy rowHeightPolicy() const { return m_rowHeightPolicy; }
    void setRowHeightFromDelegates() const;
    void setHeaderHeightPolicy(HeaderHeightPolicy policy, int height = -1);
    HeaderHeightPolicy headerHeightPolicy() const { return m_headerHeightPolicy; }
    void setHeaderHeightFromDelegates();
    int headerHeight() const;
    void updateAutoRowAndHeaderHeight();

    // True when a header delegate painted the section.
    bool paintHeaderSection(QPainter *painter, const QStyleOptionHeader &option, int section);

    void paintCell(QPainter *painter, const QStyleOptionViewItem &option,
                   const QMargins &margins) const;
    void paintCellBackground(QPainter *painter, const QStyleOptionViewItem &option) const;
    void paintCellContents(QPainter *painter, const QStyleOptionViewItem &option,
                           const QMargins &margins) const;
    void paintCellHelper(QStyle *style, QPainter *painter,
                         const QStyleOptionViewItem &option) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

public slots:
    // The view's visible rows; only rows that came into view are refreshed.
    void scrollChanged(int startIndex, int numRows);
    // The model's data changed: every visible cell object is refreshed.
    void dataChanged();

private:
    EntryView *m_view;
    EntryHeaderView *m_header;
    EntryDelegateCustomStyle *m_style;
    int m_firstVisibleRow = 0;
    int m_visibleRowCount = 0;
    QHash<int, CellDelegatePool *> m_cellPools;
    QHash<int, EntryHeaderDelegate *> m_headerDelegates;
    QHash<int, int> m_rowCustomHeights;
    RowHeightPolicy m_rowHeightPolicy = UniformRowHeight;
    HeaderHeightPolicy m_headerHeightPolicy = FixedHeaderHeight;
};
