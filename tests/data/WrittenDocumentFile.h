#pragma once

#include "data/DocumentFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUrl>

// Writes the content to a file in the folder and returns the file as a
// document attachment, its hash the SHA-1 of the content.
inline DocumentFile writtenDocumentFile(const QDir &folder, const QString &name,
                                        const QByteArray &content)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    file.close();
    return DocumentFile(
            QString::fromLatin1(
                    QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex()),
            QUrl::fromLocalFile(path));
}
