#pragma once

#include <QMetaType>
#include <QSize>
#include <QString>
#include <QVector>

// The description of one column of an entry table, as its provider gives it.
struct EntryColumnInfo
{
    enum Flag {
        ColumnResizeToContents = 0x01,
        ColumnSortable = 0x02,
        ColumnAlwaysVisible = 0x04,
        ColumnNotInMenu = 0x08,
        ColumnReadOnly = 0x10,
        ColumnDefaultSortAscending = 0x20,
        ColumnDefaultSortDescending = 0x40,
    };

    bool hasFlag(Flag flag) const { return (flags & flag) != 0; }
    // The size hint, when both its width and height are given.
    bool hasSizeHint() const { return sizeHint.width() >= 0 && sizeHint.height() >= 0; }

    QString id;
    QString title;
    // Its width is also the column's minimum width when columns stretch.
    QSize sizeHint = QSize(-1, -1);
    int flags = 0;
    QString headerDelegateName;
    QString cellDelegateName;
};

Q_DECLARE_METATYPE(EntryColumnInfo)
Q_DECLARE_METATYPE(QVector<EntryColumnInfo>)
