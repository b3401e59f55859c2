#pragma once

#include <QIcon>
#include <QImageReader>
#include <QString>

// The icon of a file or resource path from a paint configuration; null when
// the path is empty or names nothing loadable, which QIcon alone does not tell.
inline QIcon delegateIcon(const QString &path)
{
    if (path.isEmpty() || !QImageReader(path).canRead())
        return QIcon();
    return QIcon(path);
}
