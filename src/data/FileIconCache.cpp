#include "data/FileIconCache.h"

FileIconCache::FileIconCache(QObject *parent)
    : QObject(parent)
{ }

void FileIconCache::addIcon(const QString &mimeType, const QIcon &icon)
{
    m_icons.insert(mimeType, icon);
}

QIcon FileIconCache::fetchIcon(const QString &mimeType) const
{
    return m_icons.value(mimeType);
}

bool FileIconCache::hasIcon(const QString &mimeType) const
{
    return m_icons.contains(mimeType);
}

#include "moc_FileIconCache.cpp"
