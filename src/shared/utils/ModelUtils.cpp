/*
 * Turns row lists into runs and checks indexes against a model's top-level rows and columns; a
 * null model has no valid ones.
 */
#include "ModelUtils.h"

#include <QAbstractItemModel>

QList<ModelUtils::RowRange> ModelUtils::contiguousRows(const QList<int> &rows)
{
    QList<RowRange> ranges;
    if (rows.isEmpty())
        return ranges;
    RowRange current {rows.first(), rows.first()};
    for (int i = 1; i < rows.size(); ++i) {
        const int row = rows.at(i);
        // Rows 2, 3, 4, 7 give 2-4 and 7-7; a repeated row has difference 0 and stays in its run.
        if (row - rows.at(i - 1) > 1) {
            ranges.append(current);
            current.first = row;
        }
        current.last = row;
    }
    ranges.append(current);
    return ranges;
}

bool ModelUtils::isColumnValid(const QAbstractItemModel *model, int column)
{
    return model && column >= 0 && column < model->columnCount(QModelIndex());
}

bool ModelUtils::isRowValid(const QAbstractItemModel *model, int row)
{
    return model && row >= 0 && row < model->rowCount(QModelIndex());
}
