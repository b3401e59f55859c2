#pragma once

#include <QPersistentModelIndex>
#include <QTableView>

namespace Corvanta {

// Table view base that keeps track of the cell under the mouse, so that
// delegates can paint a hovered row.
class TableView : public QTableView
{
    Q_OBJECT

public:
    explicit TableView(QWidget *parent = nullptr);
    ~TableView() override;

    // The cell under the mouse; invalid over no cell.
    QModelIndex hoveredIndex() const;

protected:
    bool viewportEvent(QEvent *event) override;

private:
    void setHoveredIndex(const QModelIndex &index);

    QPersistentModelIndex m_hoveredIndex;
};

} // namespace Corvanta
