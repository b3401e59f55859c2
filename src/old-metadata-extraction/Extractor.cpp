/*
 * Makes one text of several lines in two ways, both keeping the lines' order.
 */
#include "Extractor.h"

Extractor::~Extractor() = default;

QString Extractor::JoinBrokenLines(const QVector<QString> &lines)
{
    QString text;
    for (const QString &line : lines) {
        // "tidal-" and "flow" give "tidal-flow", the hyphen kept; "tidal" and "flow" give "tidal
        // flow".
        if (!text.isEmpty() && text.at(text.size() - 1).isLetterOrNumber())
            text += QLatin1Char(' ');
        text += line;
    }
    return text;
}

QString Extractor::JoinLinesSimplified(const QVector<QString> &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1Char(' ');
    return text.simplified();
}
