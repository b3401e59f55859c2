#pragma once

#include "old-metadata-extraction/JournalArticleMetadata.h"
#include "old-metadata-extraction/Metadata.h"

#include <QRegExp>
#include <QString>
#include <QVector>

// The last cleaning step of the rule-based extractor: candidate names,
// titles, issues and references are cleaned or dropped.
class DataFilter
{
public:
    static QVector<QString> FilterAuthorsNames(const QVector<QString> &names,
                                               const QVector<QString> &skipWords);
    // Drops names the skip expression matches in and the conjunctions
    // between names; names left without a word are dropped.
    static QVector<QString> FilterAuthorsNames(const QVector<QString> &names, QRegExp skip);

    // The cleaned title, or an empty text when it does not look like one.
    static QString FilterTitle(const QString &title);
    static QString FilterTitle(const QString &title, QRegExp junk);
    static QVector<QString> FilterTitles(const QVector<QString> &titles);

    // The issue without a trailing suffix (a year read with it), trimmed.
    static QString FilterIssue(const QString &issue, const QString &suffix);

    // References with a real title, authors and a year.
    static QVector<Metadata> FilterReferences(const QVector<Metadata> &references);
    static QVector<JournalArticleMetadata>
    FilterReferences(const QVector<JournalArticleMetadata> &references);
};
