#pragma once

#include "shared/text/SafeTextDocument.h"

#include <QPair>
#include <QString>
#include <QVector>

// Notes within the length limit whose lines are long and hard to break: a
// text layout that wraps them looks for a break again and again along the
// line.
inline QVector<QPair<QString, QString>> longLineNotes()
{
    const int room = SafeTextDocument::MaxHtmlLength;
    const auto filled = [room](const QString &unit, const QString &head = QString()) {
        return head + unit.repeated((room - head.size()) / unit.size());
    };
    QString nested = QStringLiteral("<div>").repeated(60);
    nested += QStringLiteral("<i>x</i>").repeated((room - 40000 - nested.size()) / 8);
    return {
            {QStringLiteral("a word of 11,000 italic runs in 60 divisions"), nested},
            {QStringLiteral("one word the length of the limit"), filled(QStringLiteral("x"))},
            {QStringLiteral("one word of bold and italic runs"),
             filled(QStringLiteral("<b>x</b><i>y</i>"))},
            {QStringLiteral("a line of ideographs"), filled(QString::fromUtf8("漢字"))},
            {QStringLiteral("a long address"),
             filled(QStringLiteral("segment/"), QStringLiteral("https://example.org/"))},
            {QStringLiteral("words of 2,000 letters"),
             filled(QStringLiteral("y").repeated(2000) + QLatin1Char(' '))},
            {QStringLiteral("lines of 1,000 letters"),
             filled(QStringLiteral("z").repeated(1000) + QStringLiteral("<br/>"))},
    };
}
