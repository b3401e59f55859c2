#pragma once

#include <QPair>
#include <QString>
#include <QVector>

// Notes of tables nested in tables: the layout lays each table's cells out
// again for every table around it, so its time doubles with each level (21
// levels did not come back in minutes), and grows with all a nested table
// holds.
inline QString nestedTableNote(int levels, const QString &inner = QStringLiteral("x"))
{
    return QStringLiteral("<table><tr><td>").repeated(levels) + inner
            + QStringLiteral("</td></tr></table>").repeated(levels);
}

inline QVector<QPair<QString, QString>> nestedTableNotes()
{
    QString rows;
    for (int i = 0; i < 1000; ++i)
        rows += QStringLiteral("<tr><td>a</td><td>b</td></tr>");
    return {
            {QStringLiteral("21 nested tables"), nestedTableNote(21)},
            {QStringLiteral("100 nested tables"), nestedTableNote(100)},
            {QStringLiteral("1,000 nested tables"), nestedTableNote(1000)},
            {QStringLiteral("8 nested tables around 20,000 characters"),
             nestedTableNote(8, QStringLiteral("word ").repeated(4000))},
            {QStringLiteral("4 nested tables around a table of 1,000 rows"),
             nestedTableNote(4, QStringLiteral("<table>") + rows + QStringLiteral("</table>"))},
    };
}
