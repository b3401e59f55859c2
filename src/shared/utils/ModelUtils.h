#pragma once

#include <QList>

class QAbstractItemModel;

// Small helpers for the item models: batching row removals into runs and
// checking row and column numbers against a model.
namespace ModelUtils {

// A run of consecutive rows, both ends included.
struct RowRange
{
    int first = 0;
    int last = 0;
};

// Groups ascending row numbers into runs; callers removing the runs in turn
// shift the later ones down by the rows already removed.
QList<RowRange> contiguousRows(const QList<int> &rows);

bool isColumnValid(const QAbstractItemModel *model, int column);
bool isRowValid(const QAbstractItemModel *model, int row);

} // namespace ModelUtils
