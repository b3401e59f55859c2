/*
 * Serves files over HTTP from hashes that a test fills, by hooking into a StatefulWebService.
 * Requests under /files/ are answered here, and for other paths the hook returns false. The hashes
 * are read as each request arrives, so a change to them affects later answers.
 */
#pragma once

#include "common/StatefulWebService.h"

#include "data/Document.h"
#include "data/DocumentFile.h"

#include <QBuffer>
#include <QHash>
#include <QUrl>
#include <QUrlQuery>
#include <QVariantMap>

namespace FetcherTesting {

// Uses the program's own Document::generateHash, so fixture hashes agree with those it computes.
inline QString hashOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return Document::generateHash(&buffer);
}

// An attachment only the web service holds.
inline DocumentFile remoteOnly(const QByteArray &bytes, const QString &uuid)
{
    // The bytes only yield the hash; the file object is not given them.
    DocumentFile file(hashOf(bytes));
    file.setRemoteFileUuid(uuid);
    return file;
}

// The web service holding files by their uuid, each answered after its delay.
struct FileService
{
    FileService()
    {
        // The lambda captures this, so the object must stay at its address while the service can
        // call it.
        service.intercept = [this](const TestHttpServer::Request &request,
                                   TestHttpServer::Response *response) {
            const QByteArray path = request.path();
            if (!path.startsWith("/files/"))
                return false;
            // Cutting the 7 characters of "/files/" leaves "abc" from "/files/abc/", and nothing
            // from "/files/", which asks for the listing.
            const QString uuid = QString::fromUtf8(path.mid(7)).remove(QLatin1Char('/'));
            if (uuid.isEmpty()) {
                // The listing of a catalogue document's files.
                const QString catalogue
                        = QUrlQuery(QUrl::fromEncoded(request.target))
                                  .queryItemValue(QStringLiteral("catalog_id"));
                // The list holds one file at most; an unknown catalogue id gets status 200 with an
                // empty list.
                QVariantList listed;
                const QString file = catalogueFiles.value(catalogue);
                if (!file.isEmpty())
                    listed.append(QVariantMap {{QStringLiteral("id"), file},
                                               {QStringLiteral("filehash"),
                                                hashOf(files.value(file))}});
                *response = ApiTestEnvironment::json(200, listed);
            } else if (failing.contains(uuid)) {
                *response = ApiTestEnvironment::json(
                        404, QVariantMap {{QStringLiteral("message"), failing.value(uuid)}});
            } else if (files.contains(uuid)) {
                *response = TestHttpServer::text(200, files.value(uuid), "application/pdf");
            } else {
                *response = TestHttpServer::text(404, "no such file", "text/plain");
            }
            response->delayMs = delays.value(uuid);
            return true;
        };
    }

    // Counts listings and failed downloads too, not just files delivered.
    int fileRequests() const
    {
        int count = 0;
        for (const TestHttpServer::Request &request : service.api.server.requests())
            count += request.path().startsWith("/files/") ? 1 : 0;
        return count;
    }

    StatefulWebService service;
    QHash<QString, QByteArray> files;
    // Looked up before files, so a uuid in both gets the 404.
    QHash<QString, QString> failing; // uuid -> the server's message
    QHash<QString, QString> catalogueFiles; // catalogue document id -> file uuid
    // In milliseconds by uuid; without an entry the delay is 0.
    QHash<QString, int> delays;
};

} // namespace FetcherTesting
