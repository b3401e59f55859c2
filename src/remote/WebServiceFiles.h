#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>

#include "remote/WebServiceExchange.h"

// The web service's attached files: uploads (POST "/files/", the bytes as the
// body, the document named by the "Link" header, the name by
// "Content-Disposition"), listings by "document_id", "group_id",
// "added_since" and "deleted_since" (paged by marker, dated by "Date"),
// downloads (GET "/files/<id>/") and removals. The bytes are kept once per
// content hash in the given folder.
class WebServiceFiles
{
public:
    static QByteArray filesPath() { return "/files/"; }
    static QByteArray mediaType() { return "application/vnd.corvanta-file.1+json"; }

    explicit WebServiceFiles(const QString &contentFolder);

    WebServiceAnswer answer(const WebServiceCall &call);
    // Removes the files of a document that is gone.
    void removeFilesOf(const QString &documentId);

    // Every change goes to the journal from now on; restore() takes back
    // what it was given.
    void setJournal(WebServiceJournal *journal) { m_journal = journal; }
    void restore(const QString &kind, const QString &id, const QVariant &value);

    // Whether the account holds the document, and the document's group.
    std::function<bool(const QString &documentId)> documentHeld;
    std::function<QString(const QString &documentId)> groupOf;

private:
    struct StoredFile
    {
        QVariantMap record;
        bool deleted = false;
        qint64 changedMs = 0;
    };

    WebServiceAnswer upload(const WebServiceCall &call);
    WebServiceAnswer list(const WebServiceCall &call) const;
    QString contentPath(const QString &hash) const;
    bool storeContent(const QString &hash, const QByteArray &bytes) const;
    void remove(const QString &id);
    void noteFile(const QString &id);

    QString m_contentFolder;
    QMap<QString, StoredFile> m_files;
    int m_createdCount = 0;
    qint64 m_lastChangeMs = 0;
    WebServiceJournal *m_journal = nullptr;
};
