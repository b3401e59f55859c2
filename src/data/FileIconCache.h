#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QString>

// The icons of file types, shared by every icon provider of the process; a
// type's icon is fetched once and kept until the application ends.
class FileIconCache : public QObject
{
    Q_OBJECT

public:
    explicit FileIconCache(QObject *parent = nullptr);

    void addIcon(const QString &mimeType, const QIcon &icon);
    // A null icon when the type has none yet.
    QIcon fetchIcon(const QString &mimeType) const;
    bool hasIcon(const QString &mimeType) const;

private:
    QHash<QString, QIcon> m_icons;
};
