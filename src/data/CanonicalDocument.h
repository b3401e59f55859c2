#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include "data/Document.h"

// The web service's catalogue record of a publication, named by its catalog
// id (a uuid); an empty id stands for no record. Equal ids mean equal records.
class CanonicalDocument
{
public:
    explicit CanonicalDocument(const QString &id = QString())
        : m_id(id)
    { }

    QString id() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    QUrl catalogUrl() const { return m_catalogUrl; }
    void setCatalogUrl(const QUrl &url) { m_catalogUrl = url; }
    QUrl downloadUrl() const { return m_downloadUrl; }
    void setDownloadUrl(const QUrl &url) { m_downloadUrl = url; }
    Document::Pointer metadata() const { return m_metadata; }
    void setMetadata(const Document::Pointer &metadata) { m_metadata = metadata; }
    quint64 lastModified() const { return m_lastModified; }
    void setLastModified(quint64 lastModified) { m_lastModified = lastModified; }

    bool operator==(const CanonicalDocument &other) const { return m_id == other.m_id; }
    bool operator!=(const CanonicalDocument &other) const { return !(*this == other); }

private:
    QString m_id;
    QUrl m_catalogUrl;
    QUrl m_downloadUrl;
    Document::Pointer m_metadata;
    quint64 m_lastModified = 0;
};

Q_DECLARE_METATYPE(CanonicalDocument)
