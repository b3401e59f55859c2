#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Tells PDFs and HTML pages from their first bytes, and MIME types from file
// name extensions.
class FileTypeDetector
{
public:
    enum FileType { Unknown = 0, Pdf = 1, Html = 2 };

    // Unknown when the file is missing or unreadable.
    FileType detectFileType(const QString &path) const;
    // Reads up to 1024 bytes from the device's position, without seeking back.
    FileType detectFileType(QIODevice *device) const;
    FileType detectFileType(const QByteArray &data) const;

    static QString suffixForFileType(FileType type);
    static QString mimeTypeFromFileExtension(const QString &fileName);
};
