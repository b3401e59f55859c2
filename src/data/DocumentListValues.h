#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include <algorithm>

// How a record keeps its list fields: tags and keywords sorted, each once;
// links each once, in their order. The record's setters apply it, and so do
// readers that give a new record its lists together with its other values.
namespace DocumentListValues {

inline QStringList sortedTagsWithoutDuplicates(QStringList list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

inline QList<QUrl> urlsWithoutDuplicates(const QList<QUrl> &urls)
{
    QList<QUrl> unique;
    for (const QUrl &url : urls) {
        if (!unique.contains(url))
            unique.append(url);
    }
    return unique;
}

} // namespace DocumentListValues
