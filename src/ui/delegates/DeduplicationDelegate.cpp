#include "ui/delegates/DeduplicationDelegate.h"

#include <QApplication>
#include <QIcon>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QTreeView>

#include "libCorvanta/MacStyle.h"
#include "shared/system/Platform.h"
#include "ui/delegates/DeduplicationItemActionDelegate.h"

DeduplicationDelegate::DeduplicationDelegate(QTreeView *view, QObject *parent)
    : RichTextDelegate(parent)
    , m_view(view)
{ }

QSize DeduplicationDelegate::sizeHint(const QStyleOptionViewItem &option,
                                      const QModelIndex &) const
{
    return QSize(option.rect.isValid() ? option.rect.width() : 1, m_height);
}

void DeduplicationDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QModelIndex first = index.sibling(index.row(), 0);
    const bool expanded = m_view->isExpanded(index) || m_view->isExpanded(first);
    const bool line = expanded
            || (index.parent().isValid()
                && (m_view->isExpanded(index.parent()) || m_view->isExpanded(first)));
    const bool selected = option.state & QStyle::State_Selected;

    paintBackground(painter, option, index, selected);
    if (line) {
        const qreal y = option.rect.bottom() + 0.5;
        painter->setPen(Qt::white);
        painter->drawLine(QPointF(option.rect.left(), y), QPointF(option.rect.right(), y));
    }

    switch (index.column()) {
    case 0:
        if (!index.parent().isValid()) {
            QStyleOptionViewItem arrowOption(option);
            arrowOption.state |= QStyle::State_Children;
            arrowOption.state.setFlag(QStyle::State_Open, m_view->isExpanded(first));
            paintArrow(painter, option.rect, arrowOption);
        }
        break;
    case 1: {
        const QPixmap pixmap = index.data(Qt::DisplayRole).value<QIcon>().pixmap(
                QSize(16, 16), QIcon::Normal, QIcon::Off);
        if (!pixmap.isNull()) {
            const int x = option.rect.left() + option.rect.width() / 2 - pixmap.width() / 2;
            const int y = option.rect.top() + m_height / 2 - pixmap.height() / 2;
            painter->drawPixmap(x, y, pixmap);
        }
        break;
    }
    case 2:
    case 3:
        RichTextDelegate::paint(painter, option, index);
        break;
    case 4:
        if (!expanded) {
            paintSimilarityBar(painter, option.rect, selected, index.data(Qt::DisplayRole).toInt());
        } else if (!index.parent().isValid()) {
            QStyleOptionButton button;
            // Where the action delegate takes the click.
            button.rect = DeduplicationItemActionDelegate::mergeButtonRect(
                                  option.rect.size(), QFontMetrics(m_view->font()))
                                  .translated(option.rect.topLeft());
            button.text = DeduplicationItemActionDelegate::mergeText();
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            button.palette = option.palette;
            button.fontMetrics = option.fontMetrics;
            m_view->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_view);
        }
        break;
    default:
        break;
    }
    painter->restore();
}

void DeduplicationDelegate::paintBackground(QPainter *painter, const QStyleOptionViewItem &option,
                                            const QModelIndex &index, bool selected) const
{
    if (selected) {
        StyledItemDelegate::drawBackground(painter, option, index);
        return;
    }
    QColor color;
    if (inSelectedCluster(index))
        color = QColor(203, 224, 244);
    else
        color = QApplication::palette().color(index.row() % 2 ? QPalette::AlternateBase
                                                              : QPalette::Base);
    painter->fillRect(option.rect, color);
}

void DeduplicationDelegate::paintArrow(QPainter *painter, const QRect &rect,
                                       const QStyleOptionViewItem &option) const
{
    const QRect moved = rect.translated(5, 0);
    switch (Platform::stylingOperatingSystem()) {
    case Platform::Mac:
        Corvanta::MacStyle::drawTreeViewBranch(painter, moved, option.state);
        break;
    case Platform::Linux: {
        // The platform style's own branch indicator, centred in the cell.
        QStyleOption branch;
        branch.rect = moved;
        branch.state = option.state | QStyle::State_Children;
        branch.palette = option.palette;
        QStyle *style = m_view ? m_view->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, painter, m_view);
        break;
    }
    default:
        paintWindowsArrow(painter, moved, option);
        break;
    }
}

void DeduplicationDelegate::paintWindowsArrow(QPainter *painter, const QRect &rect,
                                              const QStyleOptionViewItem &option) const
{
    const QPointF origin(rect.left() + 0.5, rect.top() + (m_height / 2 - 4) + 0.5);
    QPolygonF triangle;
    painter->save();
    if (option.state & QStyle::State_Open) {
        painter->setPen(QColor(33, 35, 38));
        painter->setBrush(QColor(88, 88, 88));
        triangle << QPointF(0, 5) << QPointF(5, 5) << QPointF(5, 0);
    } else {
        painter->setPen(QColor(165, 165, 165));
        painter->setBrush(Qt::NoBrush);
        triangle << QPointF(0, 0) << QPointF(0, 8) << QPointF(4, 4);
    }
    painter->drawPolygon(triangle.translated(origin), Qt::OddEvenFill);
    painter->restore();
}

void DeduplicationDelegate::paintSimilarityBar(QPainter *painter, const QRect &rect, bool selected,
                                               int value) const
{
    const QRectF frame(rect.left() + 5.5f, rect.top() + (rect.height() / 2 - 5) + 0.5f, 62, 11);
    drawRoundedRectWithFilling(painter, frame, 5, 5,
                               selected ? QColor(65, 136, 198) : QColor(191, 202, 213), Qt::white);
    if (value == 0)
        return;
    const QRectF bar(frame.left() + 2, frame.top() + 2, value * 58 / 100, 7);
    drawRoundedRectWithFilling(painter, bar, 4, 4, QColor(156, 170, 178), QColor(156, 170, 178));
}

void DeduplicationDelegate::drawRoundedRectWithFilling(QPainter *painter, const QRectF &rect,
                                                       double xRadius, double yRadius,
                                                       const QColor &pen, const QColor &fill)
{
    painter->save();
    QPainterPath path;
    path.addRoundedRect(rect, xRadius, yRadius, Qt::AbsoluteSize);
    painter->setPen(fill);
    painter->fillPath(path, QBrush(fill));
    painter->setPen(pen);
    painter->drawPath(path);
    painter->restore();
}

bool DeduplicationDelegate::inSelectedCluster(const QModelIndex &index) const
{
    const QItemSelectionModel *selection = m_view ? m_view->selectionModel() : nullptr;
    const QModelIndexList selected = selection ? selection->selectedIndexes() : QModelIndexList();
    if (selected.isEmpty())
        return false;
    if (selected.contains(index))
        return true;
    for (const QModelIndex &item : selected) {
        if (item.parent().isValid() && getModelIndexListFromRow(item.parent().row()).contains(index))
            return true;
    }
    if (index.parent().isValid()) {
        const QModelIndex &first = selected.first();
        return isIndex1RelationFromIndex2(index, first, Sibling)
                || isIndex1RelationFromIndex2(index, first, Child);
    }
    return false;
}

QModelIndexList DeduplicationDelegate::getModelIndexListFromRow(int row) const
{
    QModelIndexList cells;
    const QAbstractItemModel *model = m_view ? m_view->model() : nullptr;
    if (!model)
        return cells;
    for (int column = 0;; ++column) {
        const QModelIndex cell = model->index(row, column);
        if (!cell.isValid())
            break;
        cells.append(cell);
    }
    return cells;
}

bool DeduplicationDelegate::isIndex1RelationFromIndex2(const QModelIndex &index1,
                                                       const QModelIndex &index2,
                                                       RelationShip relation) const
{
    const QAbstractItemModel *model = m_view ? m_view->model() : nullptr;
    if (!model || (relation != Sibling && relation != Child))
        return false;
    const int columns = numberOfColumns();
    for (int column = 0; column < columns; ++column) {
        for (int row = 0;; ++row) {
            QModelIndex candidate;
            if (relation == Sibling)
                candidate = index2.sibling(row, column);
            else
                candidate = model->index(row, column, index2);
            if (!candidate.isValid())
                break;
            if (candidate == index1)
                return true;
        }
    }
    return false;
}

int DeduplicationDelegate::numberOfColumns() const
{
    const QAbstractItemModel *model = m_view ? m_view->model() : nullptr;
    return model ? model->columnCount() : 0;
}

#include "moc_DeduplicationDelegate.cpp"
