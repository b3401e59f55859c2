#pragma once

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QString>

// Remembers per file hash which enrichments (table of contents, entities)
// are known to exist or not, so the details pane can show or hide their tabs
// before anything is fetched.
class EnrichmentStatusCache : public QObject
{
    Q_OBJECT

public:
    enum Status { Available = 0, NotAvailable = 1, Unknown = 2 };
    Q_ENUM(Status)

    // Bits of the entry's sets.
    enum EnrichmentType { TableOfContents = 1 };

    // A type's bits are in at most one of the two sets; in neither is Unknown.
    class Entry
    {
    public:
        void setStatus(int type, Status status);
        Status status(int type) const;
        int available() const { return m_available; }
        int notAvailable() const { return m_notAvailable; }

    private:
        int m_available = 0;
        int m_notAvailable = 0;
    };

    explicit EnrichmentStatusCache(QObject *parent = nullptr);

    Entry entry(const QString &fileHash) const { return m_entries.value(fileHash); }

public slots:
    // Answers through statusUpdate(), with an empty entry for an unknown file.
    void queryStatus(const QString &fileHash);
    void recordStatus(const QString &fileHash, int type, EnrichmentStatusCache::Status status);

signals:
    void statusUpdate(QString fileHash, EnrichmentStatusCache::Entry entry);

private:
    QHash<QString, Entry> m_entries;
};

Q_DECLARE_METATYPE(EnrichmentStatusCache::Entry)
