#pragma once

#include <QByteArray>
#include <QDir>
#include <QObject>
#include <QString>

#include "data/Document.h"

class Settings;

// The file organiser: its settings and the naming of files by a document's
// metadata. Here so far: the rename pattern, its expansion, and the writing
// of files that the sync downloads.
class Organizer : public QObject
{
    Q_OBJECT

public:
    Organizer(Settings *settings, QObject *parent = nullptr);

    // The pattern that names renamed and downloaded files.
    QString renameFileFormat() const;
    void setRenameFileFormat(const QString &format);

    // Writes the bytes under the rename pattern; see saveDownloadedFileWithFormat.
    QString saveDownloadedFile(const Document::Pointer &document, const QByteArray &data,
                               const QDir &directory, const QString &extension);
    // Writes the bytes to a new file "<directory>/<name>.<extension>", never
    // over an existing one (a taken name gets a number), and returns its
    // path; empty when the file could not be written whole.
    static QString saveDownloadedFileWithFormat(const Document::Pointer &document,
                                                const QByteArray &data, const QDir &directory,
                                                const QString &extension, const QString &format);

    // Moves the finished download at sourcePath to a new file named as
    // saveDownloadedFileWithFormat does; empty when it could not be moved.
    QString moveDownloadedFile(const Document::Pointer &document, const QString &sourcePath,
                               const QDir &directory, const QString &extension);
    static QString moveDownloadedFileWithFormat(const Document::Pointer &document,
                                                const QString &sourcePath, const QDir &directory,
                                                const QString &extension, const QString &format);

    // The pattern's segments with "%a", "%y", "%t" and "%p" filled in from
    // the document, each segment made safe as a file name.
    static QString parseName(const Document::Pointer &document, const QString &pattern);
    static QString parseFileName(const Document::Pointer &document, const QString &pattern);
    static QString parseFolderName(const Document::Pointer &document, const QString &pattern);
    // The text of one placeholder; "Unknown" when empty.
    static QString fieldText(const Document::Pointer &document, QString placeholder);

private:
    // A free path for a downloaded file named by the pattern.
    static QString freeDownloadPath(const Document::Pointer &document, const QDir &directory,
                                    const QString &extension, const QString &format);

    Settings *m_settings;
};
