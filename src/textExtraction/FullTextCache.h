#pragma once

#include <QByteArray>
#include <QExplicitlySharedDataPointer>
#include <QString>
#include <QVector>

// The text extracted from files, page by page, in one small file per content
// key (a hexadecimal digest) under a cache directory, so a file extracted
// once is read back instead of extracted again. A file is
//   crc32 of the header block | header length H | header block | page texts
// with the block holding version 1, the key bytes, the page count and each
// page's offset from the start of the page data (integers 32-bit little
// endian).
class FullTextCache
{
public:
    // One cache file, opened for reading: its header is checked at once, its
    // pages are read on demand. Copies share the open file.
    class Entry
    {
    public:
        explicit Entry(const QString &path);
        ~Entry();
        Entry(const Entry &other);
        Entry &operator=(const Entry &other);

        bool isValid() const;
        // The key in lower-case hexadecimal.
        QString sha1() const;
        int pageCount() const;
        // A null string on failure (see error()).
        QString pageText(int page) const;
        QString error() const;
        QString path() const;

    private:
        class Data;

        void readHeader();
        int readInt(bool *ok);
        void setError(const QString &error) const;

        QExplicitlySharedDataPointer<Data> d;
    };

    explicit FullTextCache(const QString &root);

    QString entryPath(const QString &key) const;
    static QByteArray headerData(const QString &key, const QVector<QByteArray> &pages);
    // Writes the entry under a temporary name and moves it into place only
    // when complete, so a crash never leaves a valid header over missing
    // pages.
    bool insert(const QString &key, const QVector<QString> &pages);
    Entry find(const QString &key) const;
    bool remove(const QString &key);

private:
    QString m_root;
};
