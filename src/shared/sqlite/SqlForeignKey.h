#pragma once

#include <QString>

// A column that refers to a column of another table; the maintenance passes
// walk these to delete dependent or dangling rows.
struct SqlForeignKey
{
    QString table;
    QString column;
    QString foreignTable;
    QString foreignColumn;
};
