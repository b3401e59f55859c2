#pragma once

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// One entry as the BibTeX writer laid it out: the head line, then one
// name = {value} per line, then a closing brace alone.
struct BibtexWrittenEntry
{
    QString type;
    QString key;
    QMap<QString, QString> fields;
};

// The entries of the writer's text, read by its layout rather than by the
// program's parser, so the test sees the raw values; lines of other shapes
// (a header) are skipped.
inline QList<BibtexWrittenEntry> bibtexWrittenEntries(const QString &text)
{
    static const QRegularExpression head(QStringLiteral("^@([^{]*)\\{(.*?),?$"));
    static const QRegularExpression field(QStringLiteral("^([^ ]+) = \\{(.*)\\},?$"));
    QList<BibtexWrittenEntry> entries;
    bool inEntry = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!inEntry) {
            const QRegularExpressionMatch match = head.match(line);
            if (match.hasMatch()) {
                entries.append({match.captured(1), match.captured(2), {}});
                inEntry = true;
            }
            continue;
        }
        if (line == QLatin1String("}")) {
            inEntry = false;
            continue;
        }
        const QRegularExpressionMatch match = field.match(line);
        if (match.hasMatch())
            entries.last().fields.insert(match.captured(1), match.captured(2));
    }
    return entries;
}
