#pragma once

#include "TestHttpServer.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QVariantMap>

// The tests' stand-in of a Zotero web library (web API version 3) over
// HTTPS on 127.0.0.1, with its state in memory, written from the public
// protocol: library and object versions, "since", start/limit paging with
// Total-Results and Link, multi-object writes with scripted partial
// failures, Zotero-Write-Token, the schema routes, deleted objects, file
// authorisation, upload and registration, and file downloads redirected to
// a second host. Every answer carries Zotero-Api-Version and
// Last-Modified-Version; a wrong key gets 403. Faults are scripted on
// `api` with TestHttpServer::script and the answer helpers below.
// The same host serves the web site's OAuth 1.0a routes ("/oauth/request",
// "/oauth/authorize", "/oauth/access"), which check the client's HMAC-SHA1
// signatures and hand out this library's user id and API key.
class ZoteroWebLibrary
{
public:
    explicit ZoteroWebLibrary(const QString &apiKey = QStringLiteral("zK3yS3cretF0rT3sts99"),
                              const QString &userId = QStringLiteral("77"));
    ~ZoteroWebLibrary() = default;
    ZoteroWebLibrary(const ZoteroWebLibrary &) = delete;
    ZoteroWebLibrary &operator=(const ZoteroWebLibrary &) = delete;

    // "https://127.0.0.1:<port>" of `api` (see ZoteroApiHost).
    QString apiServer() const { return api.url(QString()).toString(); }

    // The web site's OAuth routes live on the API host here.
    QString oauthServer() const { return apiServer(); }
    // The one client the OAuth routes know.
    static QString oauthClientId() { return QStringLiteral("4f0c9a1be27d6c3058aa"); }
    static QString oauthClientSecret() { return QStringLiteral("9d27e1c4b06fa3587e12"); }

    QString apiKey() const { return m_apiKey; }
    QString userId() const { return m_userId; }
    int libraryVersion() const { return m_libraryVersion; }

    // Adds objects as if written by another client; each gets a new
    // library version. Returns the new key.
    QString addCollection(const QString &name, const QString &parentKey = QString());
    QString addItem(const QVariantMap &data);
    void deleteObject(const QString &key);
    // A file the library holds for an attachment item.
    void addFile(const QString &itemKey, const QByteArray &contents);
    // Changes as another client makes them; each gives a new version.
    void updateItem(const QString &key, const QVariantMap &changes);
    void updateCollection(const QString &key, const QVariantMap &changes);
    // An attachment of the parent item: a file the library stores
    // ("imported_file", with its MD5 and a download link), or one that lies
    // on the user's disk ("linked_file"). Returns the attachment's key.
    // A page the browser saved is stored as "imported_url".
    QString addStoredFile(const QString &parentKey, const QByteArray &contents,
                          const QString &fileName = QStringLiteral("file.pdf"),
                          const QString &linkMode = QStringLiteral("imported_file"));
    QString addLinkedFile(const QString &parentKey, const QString &path);
    // The attachment's download link points at this address instead.
    void setEnclosure(const QString &itemKey, const QUrl &url) { m_enclosures.insert(itemKey, url); }
    // Downloads of the attachment's file are answered 500 from now on, or
    // again as usual.
    void failDownloads(const QString &itemKey, bool fail = true)
    {
        if (fail)
            m_failingDownloads.insert(itemKey);
        else
            m_failingDownloads.remove(itemKey);
    }
    // The listing names no size for the attachment's file.
    void leaveSizeUnlisted(const QString &itemKey) { m_unlistedSizes.insert(itemKey); }
    // The storage host answers file downloads this much later.
    void setDownloadDelay(int ms) { m_downloadDelayMs = ms; }
    // Times the storage host sent the attachment's file.
    int downloadsOf(const QString &itemKey) const { return m_downloads.value(itemKey); }

    QMap<QString, QVariantMap> collections() const { return m_collections; }
    QMap<QString, QVariantMap> items() const { return m_items; }
    QByteArray file(const QString &itemKey) const { return m_files.value(itemKey); }

    // The next write (of collections or items) refuses the objects at these
    // indexes with the code and message given.
    void refuseInNextWrite(int index, int code, const QString &message);
    // The next write is applied (its token kept) but answered with this
    // status and "Retry-After: seconds", as when a gateway loses the answer.
    void loseNextWriteAnswer(int status, int seconds) { m_lostWriteAnswer = {status, seconds}; }
    // The next answer from the handler carries "Backoff: seconds".
    void sendBackoffOnce(int seconds) { m_backoffOnce = seconds; }

    // The schema routes answer with the item types of the published schema
    // that the export writes (ZoteroPublishedSchema) instead of the three
    // types they give by default.
    void servePublishedSchema() { m_publishedSchema = true; }

    // Answers to script on `api`.
    static TestHttpServer::Response retryAfter(int status, int seconds);
    static TestHttpServer::Response withVersion(int status, const QByteArray &version);

    TestHttpServer api {true};
    TestHttpServer storage {true}; // file storage on a second host

private:
    TestHttpServer::Response answer(const TestHttpServer::Request &request);
    TestHttpServer::Response route(const TestHttpServer::Request &request);
    TestHttpServer::Response publishedSchemaAnswer(const QString &path,
                                                   const QString &itemType) const;
    TestHttpServer::Response listing(const TestHttpServer::Request &request,
                                     const QList<QVariantMap> &objects);
    TestHttpServer::Response write(const TestHttpServer::Request &request, bool collections);
    TestHttpServer::Response fileCall(const TestHttpServer::Request &request,
                                      const QString &itemKey);
    TestHttpServer::Response storageAnswer(const TestHttpServer::Request &request);
    TestHttpServer::Response oauthAnswer(const TestHttpServer::Request &request);
    QVariantMap wrap(const QString &key, const QVariantMap &data) const;
    void update(QMap<QString, QVariantMap> &objects, const QString &key,
                const QVariantMap &changes);
    QString newKey();
    TestHttpServer::Response json(int status, const QVariant &value) const;

    QString m_apiKey;
    QString m_userId;
    int m_libraryVersion = 1;
    int m_nextKey = 0;
    int m_backoffOnce = 0;
    bool m_publishedSchema = false;
    QPair<int, int> m_lostWriteAnswer {0, 0};
    QMap<QString, QVariantMap> m_collections; // key -> data
    QMap<QString, QVariantMap> m_items; // key -> data
    QMap<QString, int> m_deleted; // key -> library version of the deletion
    QSet<QString> m_deletedCollections;
    QHash<QString, QByteArray> m_files; // item key -> bytes
    QHash<QString, QUrl> m_enclosures; // item key -> download link given instead
    QSet<QString> m_failingDownloads;
    QSet<QString> m_unlistedSizes;
    QHash<QString, int> m_downloads; // item key -> files sent
    int m_downloadDelayMs = 0;
    QHash<int, QPair<int, QString>> m_refusals; // index -> code, message
    QSet<QByteArray> m_usedWriteTokens;
    struct PendingUpload
    {
        QString itemKey;
        QByteArray md5;
        QByteArray prefix;
        QByteArray suffix;
        QByteArray received; // the file's bytes once uploaded
        bool uploaded = false;
    };
    QHash<QString, PendingUpload> m_uploads; // upload key -> upload
    struct OAuthGrant
    {
        QString secret;
        QString callback;
        QString verifier; // set once the user has allowed access
    };
    QHash<QString, OAuthGrant> m_oauthGrants; // temporary token -> grant
};

Q_DECLARE_METATYPE(TestHttpServer::Response)
